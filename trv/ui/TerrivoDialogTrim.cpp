// The import dialog's trimming controls: the trim check box, the maximum-edge
// and minimum-angle sliders with their value texts, and the re-trimming of the
// previews while a slider moves.
#include <algorithm>
#include <cmath>

#include "trv/SceneBuild.h"
#include "trv/ui/TerrivoDialog.h"

namespace Trv {

void TerrivoDialog::UpdateTrimControls()
{
    // Writing to a slider can raise its change event; this flag makes TrimSliderMoved ignore
    // those, so that a refresh isn't taken for the user's choice.
    syncingTrim = true;
    const bool canTrim = loadState == kLoaded && surface.CanTrim();
    if (canTrim) {
        // The slider counts tenths of a metre. A lower limit of 4.03 m gives 41; subtracting 1e-9
        // keeps a rounding error just above 40 from becoming 41.
        const double lo = std::ceil(10 * surface.EdgeMin() - 1e-9);
        const double hi = std::max(lo, std::ceil(10 * surface.EdgeMax() - 1e-9));
        // A stored edge of 0 or less means automatic. A stored edge outside this survey's range is
        // limited for display, and the setting itself stays.
        const double edge =
            settings.trimMaxEdge > 0 ? std::min(std::max(settings.trimMaxEdge, lo / 10), hi / 10) : surface.AutoEdge();
        // Lowering the minimum first keeps the new maximum from falling below the previous
        // survey's minimum.
        maxEdgeSlider.SetMin(0);
        maxEdgeSlider.SetMax(static_cast<Int32>(hi));
        maxEdgeSlider.SetMin(static_cast<Int32>(lo));
        const double tenths = std::round(10 * edge);
        maxEdgeSlider.SetValue(static_cast<Int32>(std::clamp(tenths, lo, hi)));
        maxEdgeValue.SetText(GS::UniString(FixedText(edge, 1) + " m"));
    } else {
        maxEdgeValue.SetText("\u2014");
    }
    const int angle = std::clamp(settings.trimMinAngle, 0, 30);
    minAngleSlider.SetMin(0);
    minAngleSlider.SetMax(30);
    minAngleSlider.SetValue(angle);
    minAngleValue.SetText(GS::UniString(std::to_string(angle) + "\u00B0"));
    syncingTrim = false;
    const bool enable = canTrim && settings.trimBays;
    for (DG::Item* item : std::initializer_list<DG::Item*>{&maxEdgeCaption, &maxEdgeSlider, &maxEdgeValue,
                                                           &minAngleCaption, &minAngleSlider, &minAngleValue})
        item->SetStatus(enable);
}

// Trims from the surface already built, so a slider move needs no new plan.
void TerrivoDialog::ApplyTrim()
{
    Terrain::TrimSettings trim;
    trim.enabled = settings.trimBays;
    trim.maxEdge = settings.trimMaxEdge;
    trim.minAngle = static_cast<double>(settings.trimMinAngle);
    DialogArt::TrimScene(surface, trim, outline, scene);
}

void TerrivoDialog::TrimSliderMoved(short item)
{
    if (syncingTrim || !opened)
        return;
    if (item == kMaxEdge) {
        const double x = maxEdgeSlider.GetValue() / 10.0;
        // Tracking and the final change can report the same value; the second report stops here.
        if (x == settings.trimMaxEdge)
            return;
        settings.trimMaxEdge = x;
        // Ties the chosen edge to this file.
        trimEdgeFile = filePath;
    } else if (item == kMinAngle) {
        const int a = minAngleSlider.GetValue();
        if (a == settings.trimMinAngle)
            return;
        settings.trimMinAngle = a;
    } else {
        return;
    }
    // A failed build's message is out of date once a setting changes. Replacing it takes the full
    // checks, and UpdateAll works from the stored offsets, so the fields are read first.
    if (!lastBuildError.empty()) {
        ReadOffsetFields();
        lastBuildError.clear();
        UpdateAll();
        return;
    }
    ApplyTrim();
    if (item == kMaxEdge)
        maxEdgeValue.SetText(GS::UniString(FixedText(settings.trimMaxEdge, 1) + " m"));
    else
        minAngleValue.SetText(GS::UniString(std::to_string(settings.trimMinAngle) + "\u00B0"));
    RedrawPreviews();
}

void TerrivoDialog::BarControlChanged(const DG::BarControlChangeEvent& ev) { TrimSliderMoved(ev.GetSource()->GetId()); }

void TerrivoDialog::BarControlTracked(const DG::BarControlTrackEvent& ev) { TrimSliderMoved(ev.GetSource()->GetId()); }

}  // namespace Trv
