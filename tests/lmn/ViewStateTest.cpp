// The View State controls: cut plane height, structure display, renovation
// filter, layer combination and move to layer, and working-unit lengths.
#include <gtest/gtest.h>

#include "LmnScene.h"
#include "app/Host.h"
#include "dg/DG.h"
#include "gs/ResModule.h"
#include "lmn/CutPlaneControl.h"
#include "lmn/DrawOrderUtils.h"
#include "lmn/LayerActions.h"
#include "lmn/ViewStatePopups.h"
#include "lmn/WorkingLength.h"

namespace {

using namespace Lmn;

// Checks controls that mirror settings of the host against HostApp, a scripted host whose state is
// set through static calls. A test puts the host in a known state, builds Controls, pulls that
// state in with RefreshFromAC, changes a field or popup as a user would, and pushes it back with
// one of the Apply calls. It then compares both sides: what the control shows and what the host
// now holds, including rebuild counts, journal lines and undo steps. FailCall makes a named host
// call return an error, so the failure paths run through the same controls.
GSResModule LmnModule() { return RS::OpenModule(std::string(KXV_TEST_DATA_DIR) + "/lmn"); }

// The five controls on a panel of their own, as the page holds them.
struct Controls {
    // Must stay the first member: members are built in declaration order, and every control below
    // takes the panel in its constructor. Destruction runs the other way, so the panel also goes
    // last.
    DG::ModalDialog panel{LmnModule(), 110, LmnModule()};
    CutPlaneControl cut{panel, 17};
    StructureDisplayPopup structure{panel, 20};
    RenovationQuickSwitch renovation{panel, 23};
    LayerCombQuickSwitch combinations{panel, 26};
    LayerActions layers{panel, 29};
};

std::vector<std::string> Items(DG::PopUp& popUp)
{
    std::vector<std::string> out;
    // DG numbers popup items from 1, so the loop includes the count itself. An empty popup gives
    // an empty vector.
    for (short i = 1; i <= popUp.GetItemCount(); ++i)
        out.push_back(popUp.GetItemText(i).ToUtf8());
    return out;
}

int JournalCount(const std::string& prefix)
{
    int n = 0;
    // Counts the lines that start with the prefix: rfind with position 0 can match only at the
    // very start, so a call's name is found whatever follows it on the line.
    for (const std::string& line : HostApp::Journal())
        n += line.rfind(prefix, 0) == 0;
    return n;
}

TEST(WorkingLength, HostUnitsWithAndWithoutTheUnit)
{
    struct Row {
        API_LengthTypeID unit;
        Int16 decimals;
        const char* withUnit;
        const char* bare;
    };
    // The input is in metres. Feet and inches read the same in both columns because their marks
    // are part of the number: 1.25 m is about 49.21 in, or 4 ft 1.21 in, shown as 4'-1 1/4".
    const Row rows[] = {
        {API_MeterLength, 3, "1.250 m", "1.250"},
        {API_CentimeterLength, 1, "125.0 cm", "125.0"},
        {API_MillimeterLength, 0, "1250 mm", "1250"},
        {API_FootFracInchLength, 3, "4'-1 1/4\"", "4'-1 1/4\""},
    };
    for (const Row& row : rows) {
        HostApp::SetWorkingUnits({row.unit, row.decimals});
        EXPECT_EQ(WorkingLengthText(1.25, true).ToUtf8(), row.withUnit);
        EXPECT_EQ(WorkingLengthText(1.25, false).ToUtf8(), row.bare);
    }
    // When the host can't convert the value the text comes back empty, with no half-built number
    // or lone unit.
    HostApp::FailCall("ACAPI_Conversion_GetConvertedUnitValue", APIERR_GENERAL);
    EXPECT_TRUE(WorkingLengthText(1.25, true).IsEmpty());
}

TEST(CutPlane, RefreshTellsWhenTheBarTextChanges)
{
    Controls c;
    HostApp::SetCutPlaneHeight(1.1);
    // The result says whether the bar text changed, here to "1.10 m". The same call repeated below
    // finds the same text and returns false.
    EXPECT_TRUE(c.cut.RefreshFromAC(false));
    EXPECT_EQ(c.cut.LastText().ToUtf8(), "1.10 m");
    EXPECT_DOUBLE_EQ(c.cut.Field().GetValue(), 1.1);
    EXPECT_TRUE(c.cut.Field().IsEnabled());
    EXPECT_FALSE(c.cut.RefreshFromAC(false));

    // Same height, the user typed into the field: only `force` puts it back.
    c.cut.Field().SetValue(2.0);
    EXPECT_FALSE(c.cut.RefreshFromAC(false));
    EXPECT_DOUBLE_EQ(c.cut.Field().GetValue(), 2.0);
    // Forcing rewrites the field from 2.0 to 1.1, yet the result is still false: it follows the
    // text, which stayed "1.10 m", and not the field.
    EXPECT_FALSE(c.cut.RefreshFromAC(true));
    EXPECT_DOUBLE_EQ(c.cut.Field().GetValue(), 1.1);

    // The height stays at 1.1 m, but a new unit alone changes the text, so this counts as a
    // change.
    HostApp::SetWorkingUnits({API_CentimeterLength, 0});
    EXPECT_TRUE(c.cut.RefreshFromAC(false));
    EXPECT_EQ(c.cut.LastText().ToUtf8(), "110 cm");

    // The failure covers two reads. The first empties the text and disables the field, which is a
    // change; the second finds it already empty and returns false; the third read succeeds and
    // enables the field again.
    HostApp::FailCall("ACAPI_ProjectSetting_GetPreferences", APIERR_GENERAL, {"", 0, 2});
    EXPECT_TRUE(c.cut.RefreshFromAC(false));
    EXPECT_TRUE(c.cut.LastText().IsEmpty());
    EXPECT_FALSE(c.cut.Field().IsEnabled());
    EXPECT_FALSE(c.cut.RefreshFromAC(false));
    EXPECT_TRUE(c.cut.RefreshFromAC(false));
    EXPECT_TRUE(c.cut.Field().IsEnabled());
}

TEST(CutPlane, ApplyWritesRebuildsOrReportsTheHostsRefusal)
{
    // The next story starts at 3.2 m, which is the limit the host applies to the cut plane further
    // down.
    HostApp::SetStories({{0, 0.0, "Ground"}, {1, 3.2, "First"}}, 0);
    Controls c;
    c.cut.RefreshFromAC(true);

    // Half a micrometre off the current 1.1 m counts as no change, so nothing is written and no
    // rebuild is spent on it.
    c.cut.Field().SetValue(1.1 + 5e-7);
    EXPECT_EQ(c.cut.ApplyCurrentValue(), NoError);
    EXPECT_EQ(JournalCount("ACAPI_ProjectSetting_SetPreferences"), 0);
    EXPECT_EQ(HostApp::RebuildCount(), 0);

    c.cut.Field().SetValue(1.5);
    EXPECT_EQ(c.cut.ApplyCurrentValue(), NoError);
    EXPECT_DOUBLE_EQ(HostApp::CutPlaneHeight(), 1.5);
    EXPECT_EQ(HostApp::RebuildCount(), 1);
    EXPECT_EQ(c.cut.LastText().ToUtf8(), "1.50 m");

    // Above the story's height the host keeps its own limit.
    c.cut.Field().SetValue(5.0);
    // Asked for 5.0, the host ends at 3.2. Apply reports that as a refusal, shows the host's
    // height in place of the typed one, and doesn't rebuild.
    EXPECT_EQ(c.cut.ApplyCurrentValue(), APIERR_REFUSEDPAR);
    EXPECT_EQ(APIERR_REFUSEDPAR, -2130312311);
    EXPECT_DOUBLE_EQ(c.cut.Field().GetValue(), 3.2);
    EXPECT_EQ(HostApp::RebuildCount(), 1);

    // A failed write hands the host's own error to the caller and puts the field back to 3.2, so
    // the panel never keeps a height the host didn't take.
    HostApp::FailCall("ACAPI_ProjectSetting_SetPreferences", APIERR_NOTEDITABLE);
    c.cut.Field().SetValue(2.0);
    EXPECT_EQ(c.cut.ApplyCurrentValue(), APIERR_NOTEDITABLE);
    EXPECT_DOUBLE_EQ(c.cut.Field().GetValue(), 3.2);

    // A failed read of the preferences ends the same way, with its error returned and the typed
    // 2.0 dropped.
    HostApp::FailCall("ACAPI_ProjectSetting_GetPreferences", APIERR_GENERAL);
    c.cut.Field().SetValue(2.0);
    EXPECT_EQ(c.cut.ApplyCurrentValue(), APIERR_GENERAL);
    EXPECT_DOUBLE_EQ(c.cut.Field().GetValue(), 3.2);

    // Accepted, but a section shows: nothing to rebuild.
    HostApp::OpenWindow(APIWind_SectionID);
    c.cut.Field().SetValue(0.9);
    EXPECT_EQ(c.cut.ApplyCurrentValue(), NoError);
    EXPECT_EQ(HostApp::RebuildCount(), 1);
}

TEST(StructureDisplay, ItemsFollowTheHostsModes)
{
    Controls c;
    EXPECT_EQ(Items(c.structure.PopUp()), (std::vector<std::string>{"Entire Model", "Without Finishes", "Core Only",
                                                                    "Core of Load-Bearing Elements Only"}));
    // Pairs of host mode and popup item. Modes 1 and 2 swap places in the list, so mode plus one
    // is not the item: mode 1 is "Core Only", item 3, and mode 2 is item 2.
    const std::pair<Int32, short> rows[] = {{0, 1}, {1, 3}, {2, 2}, {3, 4}};
    for (const auto& [mode, item] : rows) {
        HostApp::SetStructureDisplay(mode);
        c.structure.RefreshFromAC();
        EXPECT_EQ(c.structure.PopUp().GetSelectedItem(), item) << mode;
    }
    // A mode outside the table leaves the selection where the last row put it, on item 4.
    HostApp::SetStructureDisplay(7);
    c.structure.RefreshFromAC();
    EXPECT_EQ(c.structure.PopUp().GetSelectedItem(), 4);
    // Mode 0 would select item 1. Staying on 4 shows that a failed read doesn't touch the
    // selection.
    HostApp::SetStructureDisplay(0);
    HostApp::FailCall("ACAPI_Navigator_GetStructureDisplay", APIERR_GENERAL);
    c.structure.RefreshFromAC();
    EXPECT_EQ(c.structure.PopUp().GetSelectedItem(), 4);

    // The mapping also has to work backwards: item 3 must write mode 1.
    c.structure.PopUp().SelectItem(3);
    c.structure.ApplyCurrentSelection();
    EXPECT_EQ(HostApp::StructureDisplay(), 1);
    EXPECT_EQ(c.structure.PopUp().GetSelectedItem(), 3);
}

TEST(Renovation, FiltersInHostOrderFirstMatchSelected)
{
    const API_Guid a = APIGuidFromString("11111111-0000-4000-8000-000000000001");
    const API_Guid b = APIGuidFromString("11111111-0000-4000-8000-000000000002");
    // Both guids appear twice under different names. The names are looked up by guid and the first
    // match wins, so the third item reads "02 New" and the fourth "01 Existing".
    HostApp::SetRenovationFilters({{a, "01 Existing"}, {b, "02 New"}, {b, "02 New again"}, {a, "", false}}, b);
    Controls c;
    c.renovation.RefreshFromAC();
    EXPECT_EQ(Items(c.renovation.PopUp()),
              (std::vector<std::string>{"01 Existing", "02 New", "02 New", "01 Existing"}));
    EXPECT_EQ(c.renovation.PopUp().GetSelectedItem(), 2);

    c.renovation.PopUp().SelectItem(1);
    EXPECT_EQ(c.renovation.ApplyCurrentSelection(), NoError);
    EXPECT_EQ(HostApp::ActualRenovationFilter(), a);

    // One name that can't be read gets a placeholder; the filter keeps its place in the list.
    HostApp::FailCall("ACAPI_Renovation_GetRenovationFilterName", APIERR_GENERAL);
    c.renovation.RefreshFromAC();
    EXPECT_EQ(Items(c.renovation.PopUp())[0], "(unnamed filter)");

    HostApp::FailCall("ACAPI_Renovation_GetRenovationFilters", APIERR_GENERAL);
    c.renovation.RefreshFromAC();
    EXPECT_EQ(c.renovation.PopUp().GetItemCount(), 0);
    // With an empty popup there is nothing to apply. That is no error, and the host keeps filter
    // a.
    EXPECT_EQ(c.renovation.ApplyCurrentSelection(), NoError);
    EXPECT_EQ(HostApp::ActualRenovationFilter(), a);
}

TEST(LayerCombinations, NamesCurrentAndSwitchHidesLayers)
{
    HostApp::SetLayer(2, "Walls");
    // The second combination hides layer 2. The indices jump from 2 to 5, so a popup position
    // can't serve as a host index.
    HostApp::SetLayerCombinations({{1, "All", true, {}}, {2, "No Walls", false, {2}}, {5, "", true, {}}}, 1);
    // The wall goes on layer 2 and the slab on layer 1. Switching to "No Walls" therefore takes
    // the draw order stack from two elements to one.
    kxvtest::Put(API_WallID, 0, 2);
    kxvtest::Put(API_SlabID, 0, 1);
    Controls c;
    c.combinations.RefreshFromAC();
    EXPECT_EQ(Items(c.combinations.PopUp()), (std::vector<std::string>{"All", "No Walls", "(unnamed)"}));
    EXPECT_EQ(c.combinations.PopUp().GetSelectedItem(), 1);
    EXPECT_EQ(Lmn::DrawOrderUtils::GetStack().GetSize(), 2u);

    c.combinations.PopUp().SelectItem(2);
    EXPECT_EQ(c.combinations.ApplyCurrentSelection(), NoError);
    EXPECT_EQ(HostApp::CurrentLayerCombination(), 2);
    EXPECT_EQ(Lmn::DrawOrderUtils::GetStack().GetSize(), 1u);
    c.combinations.RefreshFromAC();
    EXPECT_EQ(c.combinations.PopUp().GetSelectedItem(), 2);

    // The combinations change in the host: read again, each item applies its own.
    HostApp::SetLayerCombinations({{1, "All", true, {}}, {5, "Five", true, {}}}, 1);
    c.combinations.RefreshFromAC();
    c.combinations.PopUp().SelectItem(2);
    EXPECT_EQ(c.combinations.ApplyCurrentSelection(), NoError);
    EXPECT_EQ(HostApp::CurrentLayerCombination(), 5);

    HostApp::FailCall("ACAPI_Navigator_ChangeCurrLayerComb", APIERR_NOACCESSRIGHT);
    c.combinations.PopUp().SelectItem(1);
    EXPECT_EQ(c.combinations.ApplyCurrentSelection(), APIERR_NOACCESSRIGHT);
}

TEST(MoveToLayer, OneUndoStepThatSkipsUnreadableElements)
{
    // No layer 2 is set up, and the popup opens with a prompt line, so the items from the second
    // on stand for layers 1, 3 and 4.
    HostApp::SetLayer(1, "Archicad Layer");
    HostApp::SetLayer(3, "Furniture");
    HostApp::SetLayer(4, "");
    HostApp::SetLayerPlainNameOnly(3, true);
    const API_Guid a = kxvtest::Put(API_ObjectID), b = kxvtest::Put(API_ObjectID), d = kxvtest::Put(API_ObjectID);
    Controls c;
    c.layers.RefreshFromAC();
    EXPECT_EQ(Items(c.layers.PopUp()), (std::vector<std::string>{"\u2014 pick a layer \u2014", "Archicad Layer",
                                                                 "Furniture", "(unnamed layer)"}));
    EXPECT_EQ(c.layers.PopUp().GetSelectedItem(), 1);

    // Two cases that must not open an undo step: the prompt line still selected, and a layer
    // picked with no elements.
    c.layers.ApplyToSelection(kxvtest::Guids({a}));
    c.layers.PopUp().SelectItem(3);
    c.layers.ApplyToSelection(GS::Array<API_Guid>());
    EXPECT_TRUE(HostApp::UndoLog().empty());

    // The failure is tied to b's guid. b is skipped and stays on layer 1, while a and d still move
    // within the one undo step; afterwards the popup returns to its prompt line.
    HostApp::FailCall("ACAPI_Element_Get", APIERR_BADID, {APIGuidToString(b).ToUtf8()});
    c.layers.ApplyToSelection(kxvtest::Guids({a, b, d}));
    EXPECT_EQ(HostApp::UndoSteps(), (std::vector<std::string>{"Move to Layer"}));
    EXPECT_EQ(HostApp::ElementHead(a)->layer, 3);
    EXPECT_EQ(HostApp::ElementHead(b)->layer, 1);
    EXPECT_EQ(HostApp::ElementHead(d)->layer, 3);
    EXPECT_EQ(c.layers.PopUp().GetSelectedItem(), 1);

    EXPECT_TRUE(HostApp::Undo());
    EXPECT_EQ(HostApp::ElementHead(a)->layer, 1);
    EXPECT_EQ(HostApp::ElementHead(d)->layer, 1);

    // If the layers can't be read, just the prompt line remains, so there is no old layer left to
    // pick.
    HostApp::FailCall("ACAPI_Attribute_GetAttributesByType", APIERR_GENERAL);
    c.layers.RefreshFromAC();
    EXPECT_EQ(c.layers.PopUp().GetItemCount(), 1);
}

}  // namespace
