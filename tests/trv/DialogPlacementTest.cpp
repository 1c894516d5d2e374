// The placement group as a user reads it: the note under the X, Y and Z
// fields for each placement, distance and Project North, the read-outs, and
// the section bar's subtitle.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "DialogRun.h"
#include "GeoScenario.h"
#include "app/Host.h"
#include "gfx/Raster.h"
#include "support/TempDir.h"

namespace {

using namespace kxvtest;
namespace Host = DG::Host;
using Dialog = Trv::TerrivoDialog;

// The fixture writes a small survey at the origin: a rectangle of 30 by 20 m with heights from 10
// to 13. It lies well within 100 km, so the tests that need the distant case load the hillside
// instead.
class DialogPlacement : public testing::Test {
protected:
    void SetUp() override
    {
        BootForDialog();
        // A failed write is fatal here, and the framework then skips the test body, so no test
        // runs against a missing file.
        ASSERT_TRUE(WriteFile(near, DxfSurvey(DxfPoint("P", 0, 0, 10) + DxfPoint("P", 30, 0, 11) +
                                              DxfPoint("P", 30, 20, 12) + DxfPoint("P", 0, 20, 13))));
    }
    // `dir` must stay above `near`: members are initialised in the order they are declared, and
    // the path is built from the directory.
    TempDir dir;
    std::string near = dir / "near.dxf";
};

TEST_F(DialogPlacement, TheNoteSaysWhereTheSurveyGoesAndHowItTurns)
{
    // The turn in each note is the difference between Project North and 90°: 0° gives 90°
    // clockwise, 30° gives 60° clockwise, 100° gives 10° counterclockwise. The quoted distance
    // follows the larger coordinate. The hillside lies about 2600 km east and 1200 km north;
    // turned 60° clockwise its X becomes 2600 · 0.5 + 1200 · 0.866, about 2339 km.
    const struct {
        const char* name;
        bool far;  // the hillside 2600 km out, else a survey at the origin
        double north;
        short radio;
        std::string note;
        // An empty text means that the case does not check the field, as with the turned hillside,
        // not that the field must be empty.
        std::string x;  // the X field's text
    } cases[] = {
        {"near", false, 90, Dialog::kAutomatic, "The survey is within 100 km of the origin and is used as it is.", "0"},
        {"near, east up", false, 0, Dialog::kAutomatic,
         "Within 100 km of the origin: used as it is, but turned 90\u00b0 clockwise to Project North 0\u00b0.", "0"},
        {"near, west up", false, 180, Dialog::kAutomatic,
         "Within 100 km of the origin: used as it is, but turned 90\u00b0 counterclockwise to Project North "
         "180\u00b0.",
         "0"},
        {"far", true, 90, Dialog::kAutomatic,
         "The survey is about 2600 km from the origin, so it is moved next to it (values above).", "-2600034.439"},
        {"far, turned", true, 30, Dialog::kAutomatic,
         "About 2339 km from the origin: moved next to it (values above), turned 60\u00b0 clockwise to Project North "
         "30\u00b0.",
         ""},
        {"offset", false, 90, Dialog::kOffset,
         "Meters, whatever the working unit. Enter the real-world reference point with a minus sign.", "0"},
        {"offset, turned", false, 100, Dialog::kOffset,
         "Meters, with a minus sign. The survey is then turned 10\u00b0 counterclockwise to Project North 100\u00b0.",
         "0"},
        {"Survey Point", false, 90, Dialog::kSurveyPoint,
         "The Survey Point\u2019s Easting, Northing and Elevation. Project North 90\u00b0, so the survey isn\u2019t "
         "turned.",
         "12.000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The Survey Point gets odd values, so the 12.000 expected for its own placement cannot be
        // mistaken for the 0 that the other placements show for a survey left where it is.
        kxvtest::SetFrame(c.north, 12, -3.5, 0.25);
        std::string note, x, bar;
        Trv::Store store;
        RunDialog(store, c.far ? DialogSurvey("hill.dxf") : near, {Host::Click(c.radio), Check([&](Dialog& d) {
                                                                       note = ItemText(d, Dialog::kPlacementNote);
                                                                       x = ItemText(d, Dialog::kOffsetX);
                                                                       bar = DrawnTexts(d, Dialog::kPlacementBar).at(0);
                                                                   })});
        EXPECT_EQ(note, c.note);
        if (!c.x.empty()) {
            EXPECT_EQ(x, c.x);
        }
        // Only the Survey Point placement keeps the Survey Point. The other two set it, and the
        // subtitle must say so for both.
        EXPECT_EQ(bar, c.radio == Dialog::kSurveyPoint ? "Keeps the Survey Point" : "Sets the Survey Point");
    }
}

TEST_F(DialogPlacement, SurveyPointPlacementAtATurnedProjectNorthNamesTheTurn)
{
    // One case lies on each side of 90°: 120 − 90 gives 30° counterclockwise, 90 − 45 gives 45°
    // clockwise.
    for (const auto& [north, tail] : {std::pair<double, std::string>{120, " 30\u00b0 counterclockwise."},
                                      std::pair<double, std::string>{45, " 45\u00b0 clockwise."}}) {
        kxvtest::SetFrame(north, 0, 0, 0);
        std::string note;
        Trv::Store store;
        RunDialog(store, near, {Host::Click(Dialog::kSurveyPoint), Check([&](Dialog& d) {
                                    note = ItemText(d, Dialog::kPlacementNote);
                                })});
        const std::string end = ": the survey is turned" + tail;
        // The note must be at least as long as the ending. Otherwise the unsigned subtraction
        // below would wrap round and `substr` would throw instead of reporting the note.
        ASSERT_GE(note.size(), end.size()) << note;
        EXPECT_EQ(note.substr(note.size() - end.size()), end) << note;
    }
}

TEST_F(DialogPlacement, TwoPointsReadOutNothingAndThreeReadOutZero)
{
    // Two points span no triangle, so there is no terrain to place: the note falls back to the one
    // shown without a file, and the fields stay empty rather than reading 0. The third point is
    // enough to change both.
    const std::string points = DxfPoint("P", 0, 0, 10) + DxfPoint("P", 30, 0, 11);
    const struct {
        const char* name;
        std::string entities;
        std::string note;
        std::string x;
    } cases[] = {
        {"two points", points, "Moves the survey next to the origin when it is more than 100 km away.", ""},
        {"three points", points + DxfPoint("P", 30, 20, 12),
         "The survey is within 100 km of the origin and is used as it is.", "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The file from SetUp is overwritten in each pass, so the dialog finds only the points of
        // this case.
        ASSERT_TRUE(WriteFile(near, DxfSurvey(c.entities)));
        Trv::Store store;
        RunDialog(store, near, {Check([&c](Dialog& d) {
                      EXPECT_EQ(ItemText(d, Dialog::kPlacementNote), c.note);
                      for (short field : {Dialog::kOffsetX, Dialog::kOffsetY, Dialog::kOffsetZ})
                          EXPECT_EQ(ItemText(d, field), c.x) << field;
                  })});
    }
}

TEST_F(DialogPlacement, WithoutAFileTheNoteExplainsAutomaticPlacement)
{
    Trv::Store store;
    RunDialog(store, "", {Check([](Dialog& d) {
                  EXPECT_EQ(ItemText(d, Dialog::kPlacementNote),
                            "Moves the survey next to the origin when it is more than 100 km away.");
                  EXPECT_EQ(ItemText(d, Dialog::kOffsetX), "");
              })});
}

// The lowest drawn row inside the box: a text's baseline, near enough, when
// the text has no descender.
int LowestInk(const Gfx::Canvas& canvas, int left, int top, int right, int bottom)
{
    // The pixel in the top left corner stands for the background, so the box has to start on a
    // spot that the text does not cover.
    const Gfx::Color ground = canvas.Pixel(left, top);
    // A box without any ink gives −1, which the caller has to tell apart from a real row.
    int lowest = -1;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            const Gfx::Color c = canvas.Pixel(x, y);
            const int distance = std::abs(c.GetRed() - ground.GetRed()) + std::abs(c.GetGreen() - ground.GetGreen()) +
                                 std::abs(c.GetBlue() - ground.GetBlue());
            // The three channel differences are added up, and only a sum above 96 counts as ink.
            // Faint pixels at the smoothed edge of a letter stay below it; otherwise they could
            // push the result down a row.
            if (distance > 96)
                lowest = y;
        }
    return lowest;
}

TEST_F(DialogPlacement, TheCaptionsAroundEachFieldStandOnTheFieldsBaseline)
{
    Trv::Store store;
    RunDialog(store, near, {Check([](Dialog& d) {
                  // The whole dialog is drawn once, so all the rows found below are counted on the
                  // same canvas and can be compared directly.
                  const auto canvas = Host::Render(d);
                  for (short field : {Dialog::kOffsetX, Dialog::kOffsetY, Dialog::kOffsetZ}) {
                      const DG::Rect f = d.FindItem(field)->rect;
                      // The box is drawn in by two pixels on each side so that the field's frame
                      // is not taken for the lowest ink.
                      const int baseline =
                          LowestInk(*canvas, f.GetLeft() + 2, f.GetTop() + 2, f.GetRight() - 2, f.GetBottom() - 2);
                      ASSERT_GT(baseline, 0) << field;
                      // The captions are found by number: the one before a field has the item
                      // number just below it and the one after it the number just above.
                      // Renumbering the dialog's items breaks this.
                      for (short caption : {static_cast<short>(field - 1), static_cast<short>(field + 1)}) {
                          const DG::Rect r = d.FindItem(caption)->rect;
                          EXPECT_EQ(LowestInk(*canvas, r.GetLeft(), r.GetTop(), r.GetRight(), r.GetBottom()), baseline)
                              << caption;
                      }
                  }
              })});
}

}  // namespace
