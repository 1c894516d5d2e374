#include "app/PavoxSession.h"

#include <dlfcn.h>

#include <iostream>
#include <vector>

#include "api/ACAPinc.h"
#include "app/Host.h"
#include "dg/DGHost.h"

namespace HostApp {

namespace {

using PavoxSync = int (*)(const char*, int, const char*, char*, int);

void SetField(std::vector<PIGroup>& groups, const std::string& name, const std::string& value)
{
    for (PIGroup& g : groups)
        for (PIField& f : g.fields)
            if (f.name == name)
                f.value = value;
}

// A project whose number is the sample's first column, with a few values
// that differ from the workbook and a custom field of its own.
void SeedProject()
{
    SetProject({true, false, false, "/Users/me/Projects/Villa Sol.pln", ""});
    std::vector<PIGroup> groups = StandardProjectInfo();
    SetField(groups, "Project Name", "Villa Sol (draft)");
    SetField(groups, "Project Number", "VS-2026-01");
    SetField(groups, "Project Status", "Concept");
    SetField(groups, "Notes", "Check the roof pitch");
    SetField(groups, "Site City", "Lausanne");
    PIGroup office;
    office.name = "Office";
    PIField ref;
    ref.name = "Internal Reference";
    ref.value = "K-117";
    ref.custom = true;
    office.fields.push_back(ref);
    groups.push_back(office);
    SetProjectInfo(groups);
}

void PrintProjectInfo(const char* title)
{
    std::cout << title << "\n";
    for (const PIGroup& g : ProjectInfo()) {
        std::cout << "  [" << g.name << "]\n";
        for (const PIField& f : g.fields)
            if (!f.value.empty())
                std::cout << "    " << f.name << " = " << f.value << "\n";
    }
}

DG::Panel* FindPanel(DG::Detail::PanelKind kind, GSResID resId)
{
    for (DG::Panel* panel : DG::Detail::LivePanels())
        if (panel->Kind() == kind && (resId == 0 || panel->GetResourceId() == resId))
            return panel;
    return nullptr;
}

// Pictures of the palette, light and dark, as pavox-<name>-light.png and
// pavox-<name>-dark.png.
void Pictures(SessionContext& context, DG::Panel& palette, const std::string& name)
{
    if (context.outFolder.empty())
        return;
    for (bool dark : {false, true}) {
        DG::Host::SetDarkMode(dark);
        TickIdle();
        std::string error;
        const std::string path = context.outFolder + "/pavox-" + name + (dark ? "-dark" : "-light") + ".png";
        context.notes.push_back(DG::Host::RenderPng(palette, path, error) ? "vantor-host: picture of the Pavox page: " + path
                                                                          : "vantor-host: " + error);
    }
    DG::Host::SetDarkMode(false);
}

}  // namespace

void RunPavoxPage(SessionContext& context)
{
    const std::string workbook = OwnBundlePath() + "/Contents/Resources/pavox/sample-workbook.xlsx";
    SeedProject();
    ClickMenu(32500, 6);  // the suite's menu: Pavox
    DG::Panel* palette = FindPanel(DG::Detail::PanelKind::Palette, 0);
    DG::Panel* page = FindPanel(DG::Detail::PanelKind::TabPage, 29200);
    if (palette == nullptr || page == nullptr) {
        context.notes.push_back("vantor-host: the Pavox page did not open");
        return;
    }
    Pictures(context, *palette, "no-workbook");
    // The user clicks the card, chooses the sample workbook, then syncs and
    // answers Create and Clear.
    DG::Host::Script({DG::Host::Choose({workbook})});
    DG::Host::Apply(*page, DG::Host::MouseDown(2, 30, 30));
    Pictures(context, *palette, "before-sync");
    const size_t from = ReportLines().size();
    DG::Host::Script({DG::Host::AnswerAlert(1), DG::Host::AnswerAlert(1)});
    DG::Host::Apply(*page, DG::Host::Click(9));
    DG::Host::ClearScript();
    std::cout << "Pavox page: synced from the palette, " << ReportLines().size() - from << " report lines; "
              << "Project Name is now \"" << FindProjectInfoField("Project Name")->value << "\"\n";
    Pictures(context, *palette, "after-sync");
}

void RunPavoxSample(SessionContext& context)
{
    const std::string bundle = OwnBundlePath();
    const std::string workbook = bundle + "/Contents/Resources/pavox/sample-workbook.xlsx";
    void* module = AddOnModule();
    PavoxSync job = module ? reinterpret_cast<PavoxSync>(dlsym(module, "KxvStandInPavoxSync")) : nullptr;
    if (job == nullptr) {
        context.notes.push_back("vantor-host: the add-on has no Pavox sync job");
        return;
    }
    SeedProject();
    PrintProjectInfo("Pavox: Project Info before the sync (fields with values):");
    // The user answers Create and Clear.
    DG::Host::Script({DG::Host::AnswerAlert(1), DG::Host::AnswerAlert(1)});
    const size_t from = ReportLines().size();
    const size_t asked = DG::Host::Alerts().size();
    std::vector<char> message(1024);
    const int error = job(workbook.c_str(), 0, "Villa Sol", message.data(), static_cast<int>(message.size()));
    DG::Host::ClearScript();

    std::cout << "Pavox: synced column \"Villa Sol\" of " << workbook << "\n";
    std::cout << "Pavox: questions asked:";
    for (size_t i = asked; i < DG::Host::Alerts().size(); ++i)
        std::cout << " \"" << DG::Host::Alerts()[i].large.ToUtf8() << "\"";
    std::cout << "\nPavox: report window:\n";
    const std::vector<ReportLine> lines = ReportLines();
    for (size_t i = from; i < lines.size(); ++i)
        std::cout << "  | " << lines[i].text << "\n";
    std::cout << (error == 0 ? "Pavox: " : "Pavox ERROR: ") << message.data() << "\n";
    PrintProjectInfo("Pavox: Project Info after the sync (fields with values):");
    std::cout << "Undo history:";
    for (const std::string& step : UndoSteps())
        std::cout << " \"" << step << "\"";
    std::cout << "\n";
}

}  // namespace HostApp
