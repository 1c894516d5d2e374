/*
 * Runs the add-on's import job on the sample survey and prints what it changed in the host: the
 * newest mesh, the survey point and the undo steps. The job is a C-style function found by symbol
 * name that returns an error code and writes its message into the caller's buffer. The mesh is
 * found by comparing the host's mesh list before and after the job, so only a growing list leads
 * to a mesh report.
 */
#include "app/TerrivoSession.h"

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <limits>

#include "api/ACAPinc.h"
#include "app/Host.h"

namespace HostApp {

namespace {

using TerrivoJob = int (*)(const char*, const char*, char*, int);

std::string Metres(double v)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.3f", v + 0.0);  // no "-0.000"
    return text;
}

}  // namespace

void RunTerrivoSample(SessionContext& context)
{
    const std::string bundle = OwnBundlePath();
    const std::string survey = bundle + "/Contents/Resources/terrivo/sample-survey.dxf";
    // The bundle is loaded already; this only finds it again.
    void* module = dlopen((bundle + "/Contents/MacOS/KESTRIX-Vantor").c_str(), RTLD_NOW | RTLD_NOLOAD);
    TerrivoJob job = module ? reinterpret_cast<TerrivoJob>(dlsym(module, "KxvStandInTerrivoJob")) : nullptr;
    if (job == nullptr) {
        context.notes.push_back("vantor-host: the add-on has no Terrivo job");
        if (module)
            dlclose(module);
        return;
    }
    std::vector<char> message(8192);
    // Counted before the job, so that a mesh left by an earlier step is not reported as this job's
    // result.
    const size_t before = Meshes().size();
    const int error = job(survey.c_str(), "RIDGES", message.data(), static_cast<int>(message.size()));
    // Gives back only the reference taken by the dlopen above. The message stays readable, since
    // its buffer belongs to this function.
    dlclose(module);

    std::cout << "Terrivo: " << survey << "\n";
    std::cout << (error == 0 ? "Terrivo: " : "Terrivo ERROR: ") << message.data() << "\n";
    const std::vector<MeshRecord> meshes = Meshes();
    if (meshes.size() > before) {
        const MeshRecord& m = meshes.back();
        // The limits start inverted, at plus and minus infinity, so the first height replaces
        // both.
        double area = 0, low = std::numeric_limits<double>::infinity(), high = -low;
        // Shoelace sum: twice the signed plan area, hence the fabs and the halving when printed.
        // There is no wrap-around, so the outline must repeat its first point at the end, which is
        // also why the vertex count below is size minus one. A 10 by 10 square stored as five
        // points sums to 200 and prints 100.000.
        for (size_t i = 0; i + 1 < m.polygon.size(); ++i)
            area += m.polygon[i].x * m.polygon[i + 1].y - m.polygon[i + 1].x * m.polygon[i].y;
        size_t levelPoints = 0;
        for (const auto& line : m.levelLines) {
            levelPoints += line.size();
            for (const auto& c : line) {
                low = std::min(low, c.z);
                high = std::max(high, c.z);
            }
        }
        for (double z : m.heights) {
            low = std::min(low, z);
            high = std::max(high, z);
        }
        std::cout << "Mesh: " << m.polygon.size() - 1 << " boundary vertices, " << m.levelLines.size()
                  << " level lines with " << levelPoints << " points, plan area " << Metres(std::fabs(area) / 2)
                  << " m², heights " << Metres(low) << " to " << Metres(high) << " m, story " << m.floorInd
                  << ", base level " << Metres(m.mesh.level) << " m\n";
    }
    const API_GeoLocation geo = GeoLocation();
    std::cout << "Survey Point: Easting " << Metres(geo.surveyPointEasting) << ", Northing "
              << Metres(geo.surveyPointNorthing) << ", Elevation " << Metres(geo.surveyPointElevation) << "\n";
    std::cout << "Undo history:";
    for (const std::string& step : UndoSteps())
        std::cout << " \"" << step << "\"";
    std::cout << "\n";
}

}  // namespace HostApp
