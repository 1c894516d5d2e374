#include "DialogRun.h"

#include <gtest/gtest.h>

#include "app/Host.h"

namespace kxvtest {

void BootForDialog()
{
    HostApp::Config config;
    config.resourcesDir = KXV_RESOURCES_DIR;
    HostApp::Boot(HostApp::AddOnEntries{}, config);
}

std::string DialogSurvey(const std::string& name) { return std::string(KXV_TEST_DATA_DIR) + "/trv/dialog/" + name; }

Trv::TerrivoDialog& LiveDialog()
{
    auto* dialog =
        DG::Host::ModalStack().empty() ? nullptr : dynamic_cast<Trv::TerrivoDialog*>(DG::Host::ModalStack().back());
    if (dialog == nullptr)
        throw std::runtime_error("no import dialog runs");
    return *dialog;
}

DG::Host::Action Check(std::function<void(Trv::TerrivoDialog&)> check)
{
    return DG::Host::Call([check] { check(LiveDialog()); });
}

bool RunDialog(Trv::Store& store, const std::string& path, std::vector<DG::Host::Action> steps)
{
    DG::Host::Script(std::move(steps));
    Trv::TerrivoDialog dialog(store, path);
    EXPECT_TRUE(dialog.IsValid()) << dialog.LoadError();
    const bool accepted = dialog.Invoke();
    EXPECT_EQ(DG::Host::ScriptLeft(), 0u);
    DG::Host::ClearScript();
    return accepted;
}

std::string MessageOf(const Trv::TerrivoDialog& dialog) { return dialog.Message().ToUtf8(); }

std::string ItemText(Trv::TerrivoDialog& dialog, short item)
{
    const DG::Detail::ItemState* s = dialog.FindItem(item);
    return s != nullptr ? s->text.ToUtf8() : std::string();
}

bool ItemEnabled(Trv::TerrivoDialog& dialog, short item)
{
    const DG::Detail::ItemState* s = dialog.FindItem(item);
    return s != nullptr && s->enabled;
}

bool ItemVisible(Trv::TerrivoDialog& dialog, short item)
{
    const DG::Detail::ItemState* s = dialog.FindItem(item);
    return s != nullptr && s->visible;
}

bool ItemChecked(Trv::TerrivoDialog& dialog, short item)
{
    const DG::Detail::ItemState* s = dialog.FindItem(item);
    return s != nullptr && s->checked;
}

std::string Cell(Trv::TerrivoDialog& dialog, short row, short field)
{
    return DG::ListBox(dialog, Trv::TerrivoDialog::kLayerList).GetTabItemText(row, field).ToUtf8();
}

std::vector<std::string> ListedNames(Trv::TerrivoDialog& dialog)
{
    std::vector<std::string> names;
    const short rows = DG::ListBox(dialog, Trv::TerrivoDialog::kLayerList).GetItemCount();
    for (short r = 1; r <= rows; ++r)
        names.push_back(Cell(dialog, r, 3));
    return names;
}

}  // namespace kxvtest
