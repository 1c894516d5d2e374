// The view's draw-order stack, element info, type names and levels, the five
// order commands with undo, and the selection helpers.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "LmnScene.h"
#include "app/Host.h"
#include "lmn/DrawOrderUtils.h"

namespace {

using namespace Lmn::DrawOrderUtils;
using kxvtest::Guids;
using kxvtest::GuidsOf;
using kxvtest::Put;

// f (fill), a–e (walls, in creation order) and t (text): top first t e d c b a f.
struct OrderScene {
    // The members are initialised in the order they are declared, so this order is also the order
    // of creation. The fill comes first and ends up at the bottom, the text comes last and on top.
    // Reordering the members would change the stack that the tests below spell out.
    API_Guid f = Put(API_HatchID);
    API_Guid a = Put(API_WallID), b = Put(API_WallID), c = Put(API_WallID), d = Put(API_WallID), e = Put(API_WallID);
    API_Guid t = Put(API_TextID);
};

// The host holds seven elements here and four of them belong in the stack. The test creates them
// out of stack order, so the expected list depends on the draw order and the filter, and not on a
// copy of the creation order.
TEST(DrawOrder, StackListsTheCurrentViewTopFirstWithTheHostsFilter)
{
    const API_Guid fill = Put(API_HatchID);
    const API_Guid wall = Put(API_WallID);
    HostApp::ElementSpec spec;
    spec.type = API_TextID;
    spec.passesFilter = false;
    const API_Guid unlisted = HostApp::AddElement(spec);
    const API_Guid text = Put(API_TextID);
    // The spec is reused, so the object still carries passesFilter = false from the text above.
    // Each later change builds on the fields already set.
    spec.type = API_ObjectID;
    HostApp::AddElement(spec);  // an object the filter leaves out
    spec.type = API_WallID;
    spec.passesFilter = false;  // asked of texts and objects only
    const API_Guid filteredWall = HostApp::AddElement(spec);
    spec.story = 1;
    HostApp::AddElement(spec);  // another story's plan

    const auto stack = GetStack();
    // The text stands above filteredWall although that wall was created after it, so the order of
    // creation does not decide between these two types. Between the two walls the later one is on
    // top.
    EXPECT_EQ(GuidsOf(stack), (std::vector<API_Guid>{text, filteredWall, wall, fill}));
    // Positions count from 1 at the top, so the row at index i has position i + 1.
    EXPECT_EQ(kxvtest::PositionsOf(stack), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(stack[0].typeName, GS::UniString("Text"));
    EXPECT_EQ(stack[3].typeName, GS::UniString("Fill"));
    EXPECT_FALSE(stack[0].hasElevation);
    EXPECT_EQ(HostApp::LastDrawOrderFilter(), 0x3406u);
    (void)unlisted;
}

// A view without a stack and a host call that fails both end in a short or empty list instead of
// an error. The test also shows that a failed read leaves nothing behind for the next read.
TEST(DrawOrder, EmptyOrUnreadableViewGivesAnEmptyStack)
{
    const API_Guid wall = Put(API_WallID);
    HostApp::OpenWindow(APIWind_3DModelID);
    EXPECT_TRUE(GetStack().IsEmpty());
    // The element can still be looked up while the 3D window is in front, so the info is valid.
    // Position 0 and count 0 say that the view has no stack to place it in.
    const ElementInfo info = GetInfo(wall);
    EXPECT_TRUE(info.valid);
    EXPECT_EQ(info.position, 0);
    EXPECT_EQ(info.count, 0);
    EXPECT_TRUE(ComputeAbove(Guids({wall})).IsEmpty());
    EXPECT_TRUE(ComputeBelow(Guids({wall})).IsEmpty());

    HostApp::OpenFloorPlan();
    // The failure set here is used up by one call: the first GetStack comes back empty and the
    // next one lists the single wall again.
    HostApp::FailCall("ACAPI_DrawOrder_DrawOrderInit", APIERR_GENERAL);
    EXPECT_TRUE(GetStack().IsEmpty());
    EXPECT_EQ(GetStack().GetSize(), 1u);
    // A walk that breaks off keeps what it read so far, and the walk is closed.
    Put(API_WallID);
    // The view now holds two walls. One row in the result means that the first step of the walk
    // succeeded and the second failed, and the read after it sees both rows again.
    HostApp::FailCall("ACAPI_DrawOrder_DrawOrderGetNext", APIERR_GENERAL, {"", 1, 1});
    EXPECT_EQ(GetStack().GetSize(), 1u);
    EXPECT_EQ(GetStack().GetSize(), 2u);
}

// GetInfo combines data of the element itself with its place in the current view's stack. The four
// cases are the top row, the bottom row, an element of another story and a GUID that no element
// has.
TEST(DrawOrder, InfoGivesPositionCountIndexAndName)
{
    OrderScene s;
    HostApp::ElementSpec upstairs;
    upstairs.type = API_SlabID;
    upstairs.story = 1;
    upstairs.drwIndex = 11;
    const API_Guid up = HostApp::AddElement(upstairs);

    const ElementInfo top = GetInfo(s.t);
    EXPECT_TRUE(top.valid);
    EXPECT_EQ(top.position, 1);
    EXPECT_EQ(top.count, 7);
    EXPECT_EQ(top.typeName, GS::UniString("Text"));
    const ElementInfo bottom = GetInfo(s.f);
    EXPECT_EQ(bottom.position, 7);
    EXPECT_EQ(bottom.drawIndex, 13);

    // The slab on story 1 is known to the host but is not in this view. It keeps its own draw
    // index of 11 and gets position 0, while the count is still the 7 elements of the view.
    const ElementInfo other = GetInfo(up);
    EXPECT_TRUE(other.valid);
    EXPECT_EQ(other.position, 0);
    EXPECT_EQ(other.count, 7);
    EXPECT_EQ(other.drawIndex, 11);

    // A GUID without an element gives an info that is not valid, with position 0 and an empty type
    // name, so a caller has to look at valid before it uses the rest.
    const ElementInfo unknown = GetInfo(HostApp::NumberedGuid(9999));
    EXPECT_FALSE(unknown.valid);
    EXPECT_EQ(unknown.position, 0);
    EXPECT_TRUE(unknown.typeName.IsEmpty());
}

// Names come from a fixed table first and from the host for the remaining types, where the answer
// is kept per type. The call counter tells the two sources apart, so the order of the checks
// matters: the count runs on through the whole test.
TEST(DrawOrder, TypeNamesFromTheTableThenTheHostOnceEach)
{
    const std::pair<API_ElemTypeID, const char*> rows[] = {
        {API_WallID, "Wall"},
        {API_ColumnID, "Column"},
        {API_BeamID, "Beam"},
        {API_WindowID, "Window"},
        {API_DoorID, "Door"},
        {API_ObjectID, "Object"},
        {API_LampID, "Lamp"},
        {API_SlabID, "Slab"},
        {API_RoofID, "Roof"},
        {API_MeshID, "Mesh"},
        {API_DimensionID, "Dimension"},
        {API_RadialDimensionID, "Radial Dimension"},
        {API_LevelDimensionID, "Level Dimension"},
        {API_AngleDimensionID, "Angle Dimension"},
        {API_TextID, "Text"},
        {API_LabelID, "Label"},
        {API_ZoneID, "Zone"},
        {API_HatchID, "Fill"},
        {API_LineID, "Line"},
        {API_PolyLineID, "Polyline"},
        {API_ArcID, "Arc"},
        {API_CircleID, "Circle"},
        {API_SplineID, "Spline"},
        {API_HotspotID, "Hotspot"},
        {API_CutPlaneID, "Section"},
        {API_CameraID, "Camera"},
        {API_PictureID, "Picture"},
        {API_DetailID, "Detail"},
        {API_ElevationID, "Elevation"},
        {API_InteriorElevationID, "Interior Elevation"},
        {API_WorksheetID, "Worksheet"},
        {API_CurtainWallID, "Curtain Wall"},
        {API_ShellID, "Shell"},
        {API_MorphID, "Morph"},
        {API_ChangeMarkerID, "Change Marker"},
        {API_StairID, "Stair"},
        {API_RailingID, "Railing"},
        {API_OpeningID, "Opening"},
    };
    // A row lost from the table above would otherwise go unnoticed, since the loop checks just the
    // rows it finds.
    EXPECT_EQ(std::size(rows), 38u);
    for (const auto& [id, name] : rows)
        EXPECT_EQ(ElemTypeName(API_ElemType(id)).ToUtf8(), name) << id;
    // The count is still 0 after 38 names, so the table answered each of them without the host.
    EXPECT_EQ(HostApp::CallCount("ACAPI_Element_GetElemTypeName"), 0);

    using HostApp::MepKind;
    using HostApp::MepSystem;
    EXPECT_EQ(ElemTypeName(HostApp::MepType(MepSystem::Ventilation, MepKind::Route)), GS::UniString("Duct"));
    EXPECT_EQ(ElemTypeName(HostApp::MepType(MepSystem::Piping, MepKind::Route)), GS::UniString("Pipe"));
    EXPECT_EQ(ElemTypeName(HostApp::MepType(MepSystem::CableCarrier, MepKind::Route)), GS::UniString("Cable Carrier"));
    EXPECT_EQ(HostApp::CallCount("ACAPI_Element_GetElemTypeName"), 0);

    // Other MEP types go to the host; what it cannot name is "Element".
    const API_ElemType terminal = HostApp::MepType(MepSystem::Ventilation, MepKind::Terminal);
    // The name has to be set before the first lookup of this type, because the answer of that
    // lookup is kept.
    HostApp::SetElemTypeName(terminal, "Air Terminal");
    EXPECT_EQ(ElemTypeName(terminal), GS::UniString("Air Terminal"));
    EXPECT_EQ(ElemTypeName(HostApp::MepType(MepSystem::Piping, MepKind::Equipment)), GS::UniString("Pipe Equipment"));
    const API_ElemType bare = HostApp::MepType(MepSystem::None, MepKind::Other);
    EXPECT_EQ(ElemTypeName(bare), GS::UniString("Element"));
    // The second lookup of the same type checks that the fallback is kept as well: it must not ask
    // the host again for a type it could not name.
    EXPECT_EQ(ElemTypeName(bare), GS::UniString("Element"));
    // An empty name from the host counts as no name, so the result is the same fallback as for a
    // type the host cannot name at all.
    HostApp::SetElemTypeName(API_ElemType(API_GroupID), "");
    EXPECT_EQ(ElemTypeName(API_ElemType(API_GroupID)), GS::UniString("Element"));
    // Four types reached the host: the terminal, the pipe equipment, the bare MEP type and the
    // group. The repeated lookup of the bare type added no call.
    EXPECT_EQ(HostApp::CallCount("ACAPI_Element_GetElemTypeName"), 4);
    // Variation and class are part of the key.
    API_ElemType other = terminal;
    // One changed byte of the class ID makes this a different key although type and variation are
    // those of the terminal, so the host is asked a fifth time.
    other.classID.node[5] = 1;
    ElemTypeName(other);
    EXPECT_EQ(HostApp::CallCount("ACAPI_Element_GetElemTypeName"), 5);
}

TEST(DrawOrder, StackLevelFromTheDrawingOrderIndex)
{
    // Indexes 1 to 14 map to 15 minus the index: 1 gives level 14, 7 gives 8 and 14 gives 1.
    // Values outside that range, such as 0, 15 and -3, give 0, which stands for no level.
    const std::pair<Int32, int> rows[] = {{1, 14}, {7, 8}, {14, 1}, {0, 0}, {15, 0}, {-3, 0}};
    for (const auto& [index, level] : rows) {
        const API_Guid g = Put(API_WallID);
        HostApp::SetDrawIndex(g, index);
        EXPECT_EQ(StackLevel(g), level) << index;
    }
    const API_Guid g = Put(API_WallID, 3);
    HostApp::FailCall("ACAPI_Element_GetHeader", APIERR_GENERAL);
    // A header that cannot be read gives level 0. The failure is not remembered, so the next call
    // reads index 3 and returns 15 - 3 = 12.
    EXPECT_EQ(StackLevel(g), 0);
    EXPECT_EQ(StackLevel(g), 12);
}

// Each row runs one command on a single element, compares the whole stack as a string of letters
// and then undoes the step. Every row can therefore start from the same order, and one undo must
// bring back all that the command changed.
TEST(DrawOrder, OrderCommandsReorderTheViewAsOneUndoStepEach)
{
    struct Row {
        GSErrCode (*command)(const GS::Array<API_Guid>&);
        const char* undoName;
        char moved;
        const char* after;
    };
    // Bring Forward lifts b over c, d and e but leaves it below the text, while Bring to Front
    // takes it over the text too. In the same way Send Backward drops d below a but keeps it above
    // the fill, and Send to Back puts it under the fill.
    const Row rows[] = {
        {BringToFront, "Bring to Front", 'b', "btedcaf"},
        {SendToBack, "Send to Back", 'd', "tecbafd"},
        {BringForward, "Bring Forward", 'b', "tbedcaf"},
        {SendBackward, "Send Backward", 'd', "tecbadf"},
    };
    OrderScene s;
    const std::map<char, API_Guid> byName = {{'f', s.f}, {'a', s.a}, {'b', s.b}, {'c', s.c},
                                             {'d', s.d}, {'e', s.e}, {'t', s.t}};
    // The letters are read from a fresh GetStack on each call, top first, so the string shows what
    // the host holds now and not a stored copy.
    auto order = [&] {
        std::string out;
        for (const API_Guid& g : GuidsOf(GetStack()))
            for (const auto& [name, guid] : byName)
                if (guid == g)
                    out += name;
        return out;
    };
    ASSERT_EQ(order(), "tedcbaf");
    for (const Row& row : rows) {
        EXPECT_EQ(row.command(Guids({byName.at(row.moved)})), NoError);
        EXPECT_EQ(order(), row.after) << row.undoName;
        ASSERT_FALSE(HostApp::UndoSteps().empty());
        EXPECT_EQ(HostApp::UndoSteps().back(), row.undoName);
        // Without this undo the next row would start from a changed stack and its expected string
        // would not fit.
        EXPECT_TRUE(HostApp::Undo());
        EXPECT_EQ(order(), "tedcbaf") << row.undoName;
    }
    BringToFront(Guids({s.b}));
    // The reset is given just the element that was moved. That is enough to bring the stack back
    // to its starting order, since nothing else had been moved.
    EXPECT_EQ(ResetOrder(Guids({s.b})), NoError);
    EXPECT_EQ(order(), "tedcbaf");
    EXPECT_EQ(HostApp::UndoSteps().back(), "Reset Default Order");

    // Several elements keep their order among themselves.
    SendToBack(Guids({s.e, s.a}));
    // The wall e was above a before the command and still is, now with both of them under the
    // fill.
    EXPECT_EQ(order(), "tdcbfea");

    // An empty list is accepted without an error but must not write to the undo log, or the user
    // would get an undo step that changes nothing.
    const std::size_t steps = HostApp::UndoLog().size();
    EXPECT_EQ(BringToFront(GS::Array<API_Guid>()), NoError);
    EXPECT_EQ(HostApp::UndoLog().size(), steps);
}

// ReadStackIfChanged compares a list shown earlier with the host's stack and fills the second
// array when they differ. The test covers a change in order alone, a change in number and a view
// that has no stack.
TEST(DrawOrder, StackIsReadAgainOnlyWhenItsOrderChanged)
{
    OrderScene s;
    const auto shown = GetStack();
    GS::Array<StackItem> fresh;
    // Nothing has changed yet, so the call returns false and leaves the output array empty.
    EXPECT_FALSE(ReadStackIfChanged(shown, fresh));
    EXPECT_TRUE(fresh.IsEmpty());

    struct Row {
        const char* what;
        std::function<void()> change;
    };
    // The changes add up from row to row while shown stays the first list. The first change keeps
    // the number of rows at 7, so comparing the counts alone would miss it.
    const Row rows[] = {
        {"reordered", [&] { BringToFront(Guids({s.b})); }},
        {"one more", [&] { Put(API_WallID); }},
        {"another view", [&] { HostApp::OpenWindow(APIWind_3DModelID); }},
    };
    for (const Row& row : rows) {
        row.change();
        const auto now = GetStack();
        // The same output array serves all rows, so from the second one on it holds older
        // contents. They have to be replaced, down to an empty list once the 3D window is open.
        ASSERT_TRUE(ReadStackIfChanged(shown, fresh)) << row.what;
        EXPECT_EQ(GuidsOf(fresh), GuidsOf(now)) << row.what;
        EXPECT_EQ(kxvtest::PositionsOf(fresh), kxvtest::PositionsOf(now)) << row.what;
        for (USize i = 0; i < fresh.GetSize(); ++i)
            EXPECT_EQ(fresh[i].typeName, now[i].typeName) << row.what;
        EXPECT_FALSE(ReadStackIfChanged(now, fresh)) << row.what;
    }
}

TEST(DrawOrder, EveryRowOfAMixedStackHasItsOwnTypeName)
{
    // One draw level: the order is the order of creation, types alternating.
    for (const API_ElemTypeID type : {API_WallID, API_TextID, API_TextID, API_WallID, API_HatchID})
        Put(type, 7);
    std::vector<std::string> names;
    for (const StackItem& item : GetStack())
        names.push_back(item.typeName.ToUtf8());
    // The names are those of the creation order read backwards. The two equal neighbours in the
    // middle and the changes around them would show a name carried over from the row before.
    EXPECT_EQ(names, (std::vector<std::string>{"Fill", "Wall", "Text", "Text", "Wall"}));
}

TEST(DrawOrder, OrderCommandFailureIsReturnedAndChangesNothing)
{
    OrderScene s;
    const auto before = GuidsOf(GetStack());
    // The call that reorders the elements is made to fail. The command has to hand that error
    // back, leave the stack alone and leave no undo step.
    HostApp::FailCall("ACAPI_Grouping_Tool", APIERR_NOTEDITABLE);
    EXPECT_EQ(BringToFront(Guids({s.a})), APIERR_NOTEDITABLE);
    EXPECT_EQ(GuidsOf(GetStack()), before);
    EXPECT_TRUE(HostApp::UndoSteps().empty());
}

TEST(DrawOrder, GroupedElementsMoveTogether)
{
    OrderScene s;
    HostApp::ElementSpec spec;
    spec.type = API_WallID;
    spec.group = 7;
    const API_Guid g1 = HostApp::AddElement(spec);
    const API_Guid g2 = HostApp::AddElement(spec);
    // Just g2 is passed, yet g1 goes along because both are in group 7. Of the 9 elements they
    // take the last two places, with g2 still above g1.
    SendToBack(Guids({g2}));
    const auto stack = GuidsOf(GetStack());
    ASSERT_EQ(stack.size(), 9u);
    EXPECT_EQ(stack[7], g2);
    EXPECT_EQ(stack[8], g1);
}

// Above means over the topmost selected element and below means under the lowest one. For a and e,
// at positions 6 and 2, that leaves t above and f below, while d, c and b lie between them and
// belong to neither list.
TEST(DrawOrder, AboveBelowAndPositionsOfTheSelection)
{
    OrderScene s;  // top first: t e d c b a f
    const auto stack = GetStack();
    struct Row {
        std::vector<API_Guid> selected;
        int minPos, maxPos;
        std::vector<API_Guid> above, below;
    };
    // No element has this GUID. A selection that is not in the stack gives the range 0 to 0 and
    // two empty lists, just like an empty selection.
    const API_Guid stranger = HostApp::NumberedGuid(4242);
    const Row rows[] = {
        {{s.c}, 4, 4, {s.t, s.e, s.d}, {s.b, s.a, s.f}},
        {{s.a, s.e}, 2, 6, {s.t}, {s.f}},
        {{s.t}, 1, 1, {}, {s.e, s.d, s.c, s.b, s.a, s.f}},
        {{s.f, s.b}, 5, 7, {s.t, s.e, s.d, s.c}, {}},
        {{stranger}, 0, 0, {}, {}},
        {{}, 0, 0, {}, {}},
    };
    for (const Row& row : rows) {
        // The -1 shows that the function writes both outputs itself, including the 0 for a
        // selection without a position.
        int lo = -1, hi = -1;
        GetSelectionMinMaxPos(stack, Guids(row.selected), lo, hi);
        EXPECT_EQ(lo, row.minPos);
        EXPECT_EQ(hi, row.maxPos);
        const auto above = ComputeAbove(Guids(row.selected));
        EXPECT_EQ(std::vector<API_Guid>(above.begin(), above.end()), row.above);
        const auto below = ComputeBelow(Guids(row.selected));
        EXPECT_EQ(std::vector<API_Guid>(below.begin(), below.end()), row.below);
    }
    int lo = -1, hi = -1;
    GetSelectionMinMaxPos(GS::Array<StackItem>(), Guids({s.c}), lo, hi);
    EXPECT_EQ(lo + hi, 0);
}

TEST(DrawOrder, SelectOnlyReplacesTheSelectionAndSkipsUnknownElements)
{
    OrderScene s;
    HostApp::SelectElements({s.a, s.b});
    const int notices = HostApp::SelectionNotices();
    // The failure is tied to the GUID of d, so adding d is refused while c and e go through.
    // Together with the unknown GUID that makes two elements to skip, and the result is still
    // NoError.
    HostApp::FailCall("ACAPI_Selection_SetSelectedElementNeig", APIERR_BADID, {APIGuidToString(s.d).ToUtf8()});
    EXPECT_EQ(SelectOnly(Guids({s.c, s.d, HostApp::NumberedGuid(777), s.e})), NoError);
    EXPECT_EQ(HostApp::Selection(), (std::vector<API_Guid>{s.c, s.e}));
    EXPECT_GT(HostApp::SelectionNotices(), notices);

    // An empty list is a valid request and clears the selection, unlike the order commands, which
    // do nothing with one.
    EXPECT_EQ(SelectOnly(GS::Array<API_Guid>()), NoError);
    EXPECT_TRUE(HostApp::Selection().empty());

    // A failure of the select call itself is returned to the caller, whereas elements that cannot
    // be added are passed over without an error.
    HostApp::FailCall("ACAPI_Selection_Select", APIERR_GENERAL);
    EXPECT_EQ(SelectOnly(Guids({s.c})), APIERR_GENERAL);
    // When no element of the list exists, the old selection is still dropped and the call reports
    // success.
    EXPECT_EQ(SelectOnly(Guids({HostApp::NumberedGuid(777)})), NoError);
    EXPECT_TRUE(HostApp::Selection().empty());
}

}  // namespace
