// The import dialog's tooltips: a fixed text for most items, and for the
// maximum-edge slider one that names this survey's range.
#include <algorithm>
#include <cstdio>
#include <iterator>

#include "trv/ui/TerrivoDialog.h"

namespace Trv {

namespace {

// Up to three items share one text. An entry that names fewer leaves the rest at 0 through
// aggregate initialization, so {{45, 51}, ...} holds 45, 51 and 0.
struct Tip {
    short items[3];  // unused places 0
    const char* text;
};

const Tip kTips[] = {
    {{16},
     "Only for files whose X is the Northing, such as a point list in the surveyor\u2019s N, E order: "
     "exchanges the DXF X and Y. CAD drawings, Stereo 70 ones included, store X = Easting and need it "
     "off. If the Top view looks mirrored against the topographic plan, turn it on."},
    {{17},
     "Skip survey points whose Z elevation is exactly 0. Useful when the file mixes 3D survey points "
     "with flat 2D geometry. Turn off for purely 2D surveys."},
    {{18},
     "Reject survey points whose Z is far outside the rest of the data (outliers from bad "
     "measurements). Uses the IQR rule: any point more than 5\u00D7 the interquartile range past Q1 "
     "or Q3 is dropped."},
    {{9},
     "POINT entities (survey points). Off: unticks them in every layer. On: ticks them in the layers "
     "in use, and gives back what turning them off cleared."},
    {{10},
     "LINE entities (two-vertex line segments). Off: unticks them in every layer. On: ticks them in "
     "the layers in use, and gives back what turning them off cleared."},
    {{11},
     "LWPOLYLINE and POLYLINE entities (contours, edges). Off: unticks them in every layer. On: ticks "
     "them in the layers in use, and gives back what turning them off cleared."},
    {{42},
     "INSERT entities: symbols such as survey crosses, poles, manholes or trees, at their insertion "
     "point. Off by default: they are usually 2D marks or repeat a measured point. A file whose only "
     "points are symbols turns them on by itself."},
    {{20},
     "Use the coordinates as they are. A survey more than 100 km from the origin is moved next to it, "
     "and the Survey Point is set to its real-world position. Assumes Project North 90\u00B0 (north "
     "up); with another Project North it warns, then turns the survey to it."},
    {{21},
     "Add the X, Y and Z offsets below to every coordinate, and set the Survey Point to them. Assumes "
     "Project North 90\u00B0 (north up); with another Project North it warns, then turns the survey "
     "to it."},
    {{22},
     "Put the DXF origin on the project\u2019s Survey Point and turn the survey to Project North, as "
     "Merge does with \u201CAlign Merged File\u2019s Origin and Rotate to Survey Point\u201D. For "
     "example a Survey Point set by an earlier import. The Survey Point doesn\u2019t move."},
    {{6}, "The last five DXF files you opened here."},
    {{41}, "Terrivo workflow guide (opens in your browser)"},
    {{45, 51}, "Zoom in. Click empty space in the zoomed view to centre it there."},
    {{44, 50}, "Zoom out."},
    {{46, 52}, "Show the whole survey."},
    {{48}, "Turn the terrain 30\u00B0 to the left."},
    {{49}, "Turn the terrain 30\u00B0 to the right."},
    {{53},
     "Wireframe: points and lines in their layer colours. Shaded: the surface in grey, lit from the "
     "north-west. Height map: the surface in 7 colours from low to high. Over the surface only Ridge "
     "lines can be pointed at and clicked: to select a layer by its points, use Wireframe or the Top "
     "view."},
    {{14},
     "Point at a layer to light it up in the previews. Click its name to select it: it stays lit, "
     "also while you point at other rows, until you click the name again."},
    {{37},
     "Hover over a point or Ridge line to light up its layer; click it to select that layer in the "
     "table (it stays lit). Click empty space to clear the selection, or in a zoomed view to centre "
     "the view there."},
    {{38},
     "Hover over a point or Ridge line to light up its layer (over Shaded and Height map: a Ridge "
     "line); click it to select that layer in the table (it stays lit). Click empty space to clear "
     "the selection, or in a zoomed view to centre the view there. Click \u201CZ \u00D7\u201D in the "
     "bottom right corner to change how much the heights are stretched: Auto, then \u00D71 (true "
     "scale), \u00D72, \u00D73 and \u00D75. The mesh always gets the true heights."},
    {{61},
     "Turn on, then click a survey point in the Top view: it becomes the project origin (0, 0, "
     "\u00B10.00). Switches to Offset placement and fills X, Y and Z with that point\u2019s "
     "coordinates, negated; you can still change them. Click the button again or press Esc to stop."},
    {{54},
     "Let the mesh boundary follow the survey into its empty bays instead of running straight round "
     "all the points (the convex hull). Outline triangles are cut away from the outside while their "
     "outer edge is longer than Max. edge. No point is ever left out and Ridge lines always stay "
     "inside; where a drawn line joins two neighbouring points, the trimming stops at it. If Archicad "
     "doesn\u2019t take the boundary, the convex hull is placed."},
    {{58, 59, 60},
     "Also cut thin slivers off the outline: triangles with an angle smaller than this, where their "
     "outer edge is longer than twice the usual point spacing. 0\u00B0: off."},
};

std::string OneDecimal(double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", 1, value);
    return buffer;
}

}  // namespace

// Built at each request from the current surface, so the tip follows the file, the layers and the
// filters without being refreshed. For limits of 4 and 63.5 m and an automatic edge of 12 m it
// names 4.0, 63.5 and 12.0 m.
std::string TerrivoDialog::MaxEdgeTip() const
{
    std::string tip = "The longest outline edge to keep";
    // The limits are quoted when the surface can be trimmed; with no file loaded, for example,
    // just the general sentence is shown. The whole joined text belongs to this one condition.
    if (surface.CanTrim())
        tip += ": from twice the usual point spacing (" + OneDecimal(surface.EdgeMin()) +
               " m) to the longest edge of the full outline (" + OneDecimal(surface.EdgeMax()) +
               " m). Auto for this survey: " + OneDecimal(surface.AutoEdge()) +
               " m; another file starts at its own Auto";
    // The full stop is added here for both forms, which is why neither part above ends with one.
    return tip + ".";
}

// The slider's tip depends on the survey and is handled first; the other items are looked up in
// the fixed table. The id comes from the event's source, so one handler serves the whole dialog.
void TerrivoDialog::ItemToolTipRequested(const DG::ItemHelpEvent& ev, GS::UniString* toolTip)
{
    const short item = ev.GetSource()->GetId();
    // Caption, slider and value text act as one control, so pointing at any of the three gives the
    // same tip.
    if (item == kMaxEdgeCaption || item == kMaxEdge || item == kMaxEdgeValue) {
        *toolTip = GS::UniString(MaxEdgeTip());
        return;
    }
    for (const Tip& tip : kTips) {
        // The search also covers the unused places, so it relies on no item having the id 0: such
        // an item would match the first entry with a free place and show its text.
        if (std::find(std::begin(tip.items), std::end(tip.items), item) != std::end(tip.items)) {
            *toolTip = GS::UniString(tip.text);
            // An item without an entry leaves the loop with toolTip unchanged, so an item can go
            // without a tip by being left out of the table.
            return;
        }
    }
}

}  // namespace Trv
