/*
 * Builds panels from JSON dialog resources and keeps the list of those alive. The constructor
 * registers the panel, reads its description and turns it into numbered item states; the
 * destructor takes the panel off the list. Item objects depend on that list, through IsAlive, to
 * learn whether their panel still exists, and on FindItem to reach their state. A panel whose
 * resource cannot be used stays registered but is not marked valid, and it keeps an error text.
 */
#include "dg/DGPanel.h"

#include "dg/DGHost.h"

#include <rapidjson/document.h>

#include <cstring>

namespace DG {

namespace {

// A static inside a function is built on first use, so the list is ready even for a panel created
// during static initialisation elsewhere.
std::vector<Panel*>& Registry()
{
    static std::vector<Panel*> panels;
    return panels;
}

short gLastId = 0;  // dialog ids count up from 1 and are not reused

struct KindName {
    const char* name;
    ItemKind kind;
};

// The kinds a resource may name. Two names lead to RealEdit, so a lengthEdit cannot be told from a
// realEdit after loading. A new kind must be entered here or dialogs that use it fail to load.
constexpr KindName kKindNames[] = {
    {"button", ItemKind::Button},       {"iconButton", ItemKind::IconButton}, {"pushCheck", ItemKind::PushCheck},
    {"checkBox", ItemKind::CheckBox},   {"pushRadio", ItemKind::PushRadio},   {"radioButton", ItemKind::RadioButton},
    {"textEdit", ItemKind::TextEdit},   {"realEdit", ItemKind::RealEdit},     {"lengthEdit", ItemKind::RealEdit},
    {"leftText", ItemKind::LeftText},   {"centerText", ItemKind::CenterText}, {"rightText", ItemKind::RightText},
    {"userItem", ItemKind::UserItem},   {"listBox", ItemKind::ListBox},       {"popUp", ItemKind::PopUp},
    {"slider", ItemKind::Slider},       {"tabControl", ItemKind::TabControl}, {"icon", ItemKind::IconItem},
    {"separator", ItemKind::Separator}, {"groupBox", ItemKind::GroupBox},
};

// The match is exact and case-sensitive; an unknown name gives no kind, which the constructor
// treats as an error.
std::optional<ItemKind> KindFromName(const char* name)
{
    for (const KindName& k : kKindNames) {
        if (std::strcmp(k.name, name) == 0)
            return k.kind;
    }
    return std::nullopt;
}

// A missing member and one of the wrong type are treated alike: 3.5 or a string gives the
// fallback. The value must fit a short, as it is narrowed without a check, and v must be a JSON
// object.
short IntMember(const rapidjson::Value& v, const char* key, short fallback)
{
    auto it = v.FindMember(key);
    return it != v.MemberEnd() && it->value.IsInt() ? static_cast<short>(it->value.GetInt()) : fallback;
}

// Takes whole numbers as well as fractions, so 5 and 5.0 read the same.
double NumberMember(const rapidjson::Value& v, const char* key, double fallback)
{
    auto it = v.FindMember(key);
    return it != v.MemberEnd() && it->value.IsNumber() ? it->value.GetDouble() : fallback;
}

// Only true and false count; a 1 in the resource gives the fallback.
bool BoolMember(const rapidjson::Value& v, const char* key, bool fallback)
{
    auto it = v.FindMember(key);
    return it != v.MemberEnd() && it->value.IsBool() ? it->value.GetBool() : fallback;
}

std::string TextMember(const rapidjson::Value& v, const char* key)
{
    auto it = v.FindMember(key);
    // The length is passed along so that a text with an embedded null character is not cut short.
    return it != v.MemberEnd() && it->value.IsString() ? std::string(it->value.GetString(), it->value.GetStringLength())
                                                       : std::string();
}

}  // namespace

// On failure the constructor records the error and returns early instead of throwing, so the
// object exists either way and valid_ stays unset. The shift is added to the position of the
// items, not to their size.
Panel::Panel(Detail::PanelKind kind, GSResModule module, GSResID resId, GSResModule iconModule, short shiftX,
             short shiftY)
    : kind_(kind),
      module_(module),
      resId_(resId),
      iconModule_(iconModule)
{
    Host::CheckMainThread("DG::Panel");
    id_ = ++gLastId;
    // Done before loading, so a panel that fails to load still has an id and counts as alive.
    Registry().push_back(this);

    const std::string name = "dialogs/" + std::to_string(resId) + ".json";
    std::string json;
    if (!RS::ReadResourceFile(module, name, &json)) {
        loadError_ = "The dialog resource " + std::to_string(resId) + " is missing.";
        Host::RecordError(loadError_);
        return;
    }
    rapidjson::Document doc;
    doc.Parse(json.c_str(), json.size());
    // Parsing and the object test come first because members can be looked up only in a JSON
    // object.
    if (doc.HasParseError() || !doc.IsObject() || !doc.HasMember("items") || !doc["items"].IsArray()) {
        loadError_ = "The dialog resource " + std::to_string(resId) + " is not a valid dialog description.";
        Host::RecordError(loadError_);
        return;
    }
    title_ = GS::UniString(TextMember(doc, "title"));
    designWidth_ = IntMember(doc, "width", 0);
    designHeight_ = IntMember(doc, "height", 0);
    // Without a minimum of its own the dialog cannot be smaller than its design size.
    minWidth_ = IntMember(doc, "minWidth", designWidth_);
    minHeight_ = IntMember(doc, "minHeight", designHeight_);
    const std::string grow = TextMember(doc, "grow");
    // Horizontal is 1, vertical 2 and both 3; a missing or unknown word means that the dialog does
    // not grow.
    grow_ = grow == "horizontal" ? 1 : grow == "vertical" ? 2 : grow == "both" ? 3 : 0;

    // Items must be listed in order as 1, 2, 3 and so on. A list that runs 1, 3 fails at the
    // second entry, where 2 is expected.
    short expected = 1;
    for (const auto& v : doc["items"].GetArray()) {
        const short number = v.IsObject() ? IntMember(v, "item", 0) : 0;
        const std::string kindName = v.IsObject() ? TextMember(v, "kind") : std::string();
        const auto itemKind = KindFromName(kindName.c_str());
        auto rect = v.IsObject() ? v.FindMember("rect") : v.MemberEnd();
        const bool rectOk = v.IsObject() && rect != v.MemberEnd() && rect->value.IsArray() && rect->value.Size() == 4 &&
                            rect->value[0].IsInt() && rect->value[1].IsInt() && rect->value[2].IsInt() &&
                            rect->value[3].IsInt();
        // One bad item fails the whole dialog, and those already read are dropped, so no
        // half-filled panel remains. The message names the expected number, since the one in the
        // resource may be missing or wrong.
        if (number != expected || !itemKind || !rectOk) {
            loadError_ =
                "Item " + std::to_string(expected) + " of dialog resource " + std::to_string(resId) + " is not valid.";
            Host::RecordError(loadError_);
            items_.clear();
            return;
        }
        Detail::ItemState s;
        s.number = number;
        s.kind = *itemKind;
        // The resource gives left, top, width and height, while Rect takes edges. With a shift of
        // (5, 0), the entry 10, 20, 80, 15 becomes left 15, top 20, right 95 and bottom 35.
        const short l = static_cast<short>(rect->value[0].GetInt() + shiftX);
        const short t = static_cast<short>(rect->value[1].GetInt() + shiftY);
        s.rect = Rect(l, t, static_cast<short>(l + rect->value[2].GetInt()),
                      static_cast<short>(t + rect->value[3].GetInt()));
        s.text = GS::UniString(TextMember(v, "text"));
        s.icon = IntMember(v, "icon", 0);
        s.group = IntMember(v, "group", 0);
        s.min = NumberMember(v, "min", 0.0);
        // A slider without a maximum gets the range up to 100; other kinds get 0.
        s.max = NumberMember(v, "max", s.kind == ItemKind::Slider ? 100.0 : 0.0);
        s.value = NumberMember(v, "value", 0.0);
        s.checked = BoolMember(v, "checked", false);
        s.enabled = BoolMember(v, "enabled", true);
        s.visible = BoolMember(v, "visible", true);
        s.small = BoolMember(v, "small", false);
        s.vCenter = BoolMember(v, "vCenter", false);
        items_[number] = std::move(s);
        ++expected;
    }
    // Reached only when all items were accepted.
    valid_ = true;
}

// Leaving the list is what makes IsAlive false for item objects that outlive the panel; their
// calls then have no effect.
Panel::~Panel()
{
    auto& panels = Registry();
    panels.erase(std::remove(panels.begin(), panels.end(), this), panels.end());
}

// Attaching the same observer again changes nothing, so one Detach is enough to remove it.
// Observers are held by address and not owned.
void Panel::Attach(PanelObserver& observer)
{
    if (std::find(panelObservers_.begin(), panelObservers_.end(), &observer) == panelObservers_.end())
        panelObservers_.push_back(&observer);
}

void Panel::Detach(PanelObserver& observer)
{
    panelObservers_.erase(std::remove(panelObservers_.begin(), panelObservers_.end(), &observer),
                          panelObservers_.end());
}

// The counter only goes up, so the id of an unregistered hot key is not given out again soon. The
// same key may be registered twice and then has two ids.
short Panel::RegisterHotKey(Key::Code key, Key::Modifier modifiers)
{
    const short id = nextHotKey_++;
    hotKeys_.push_back(Detail::HotKey{id, key.GetValue(), modifiers});
    return id;
}

void Panel::UnregisterHotKey(short id)
{
    hotKeys_.erase(std::remove_if(hotKeys_.begin(), hotKeys_.end(),
                                  [id](const Detail::HotKey& k) { return k.id == id; }),
                   hotKeys_.end());
}

// A single flag for the whole panel and not a count: one EnableItems undoes any number of calls.
// The items' own enabled flags are kept.
void Panel::DisableItems() { itemsDisabled_ = true; }

void Panel::EnableItems() { itemsDisabled_ = false; }

// Uses find because the index operator would create an item for an unknown number.
Detail::ItemState* Panel::FindItem(short number)
{
    auto it = items_.find(number);
    return it == items_.end() ? nullptr : &it->second;
}

const Detail::ItemState* Panel::FindItem(short number) const
{
    auto it = items_.find(number);
    return it == items_.end() ? nullptr : &it->second;
}

// The number is one above the highest in use: after items 1 to 12 the new one is 13. If 13 is
// removed, the next addition gets 13 again, and an item object still bound to that number then
// refers to the new item.
short Panel::AddDynamicItem(ItemKind kind, const Rect& rect)
{
    const short number = static_cast<short>(items_.empty() ? 1 : items_.rbegin()->first + 1);
    Detail::ItemState s;
    s.number = number;
    s.kind = kind;
    s.rect = rect;
    s.dynamic = true;
    items_[number] = std::move(s);
    return number;
}

// Items loaded from the resource are refused, as only those added at run time carry the dynamic
// mark.
void Panel::RemoveDynamicItem(short number)
{
    auto it = items_.find(number);
    if (it != items_.end() && it->second.dynamic)
        items_.erase(it);
}

namespace Detail {

// Refers to the list itself, in order of creation. Creating or destroying a panel while going
// through it invalidates the iteration, so copy it first if that can happen.
const std::vector<Panel*>& LivePanels() { return Registry(); }

// Compares addresses only and does not follow the pointer, so it can be asked about a panel that
// has already been destroyed.
bool IsAlive(const Panel* panel)
{
    const auto& panels = Registry();
    return std::find(panels.begin(), panels.end(), panel) != panels.end();
}

// Also finds panels that failed to load; null means that no live panel has this id.
Panel* PanelById(short id)
{
    for (Panel* p : Registry()) {
        if (p->GetId() == id)
            return p;
    }
    return nullptr;
}

}  // namespace Detail

}  // namespace DG
