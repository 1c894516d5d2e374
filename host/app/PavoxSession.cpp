/*
 * Plays a user of the Pavox page and prints what the add-on did. RunPavoxPage opens the page and
 * syncs from it, RunPavoxDocuments then works on that open page, and RunPavoxSample calls the
 * exported sync job without any page. Answers to choosers, alerts and dialogs are queued with
 * Script before the action that brings them up, and ClearScript drops what is left. The report
 * window's lines build up over the session, so a step notes their count first and looks only at
 * the lines after it.
 */
#include "app/PavoxSession.h"

#include <dlfcn.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <vector>

#include "api/ACAPinc.h"
#include "api/ProcessWindow.h"
#include "app/Host.h"
#include "app/SessionPictures.h"
#include "dg/DGHost.h"
#include "seams/Spawn.h"

namespace HostApp {

namespace {

using PavoxSync = int (*)(const char*, int, const char*, char*, int);

// Sets the value in whichever groups hold a field of that name. An unknown name changes nothing
// and is not reported.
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
    // The edits are made on a local copy of the standard groups, so they take effect only with
    // SetProjectInfo at the end. Fields not named here keep their standard values.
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

// Fields without a value are left out, but a group's heading is printed even when none of its
// fields has one.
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

// Pictures of the palette, light and dark, as pavox-<name>-light.png and
// pavox-<name>-dark.png.
void Pictures(SessionContext& context, DG::Panel& palette, const std::string& name)
{
    PicturesLightAndDark(context, palette, "pavox-" + name);
}

// Pictures of the dialog running now, light and dark, as
// pavox-<name>-light.png and pavox-<name>-dark.png.
void DialogPictures(SessionContext& context, const std::string& name)
{
    // This has to be called while the dialog is running, from a scripted Call step, as the stack
    // is empty otherwise. The test comes before the one for a picture folder, so a run without
    // pictures still notes a missing dialog.
    if (DG::Host::ModalStack().empty()) {
        context.notes.push_back("vantor-host: the Pavox " + name + " did not open");
        return;
    }
    if (context.outFolder.empty())
        return;
    for (bool dark : {false, true}) {
        DG::Host::SetDarkMode(dark);
        std::string error;
        const std::string path = context.outFolder + "/pavox-" + name + (dark ? "-dark" : "-light") + ".png";
        // The last entry of the stack is the innermost dialog, the one opened most recently.
        context.Picture(DG::Host::RenderPng(*DG::Host::ModalStack().back(), path, error),
                        "vantor-host: picture of the Pavox " + name + ": " + path, error);
    }
    // Dark mode belongs to the host and not to the dialog, so it is put back for the steps that
    // follow.
    DG::Host::SetDarkMode(false);
}

// An unreadable file comes back as an empty string, in which ChangeCell then finds no match.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The user opens the workbook in Excel and changes one cell.
bool ChangeCell(const std::string& xlsx, const std::string& from, const std::string& to)
{
    namespace fs = std::filesystem;
    // An .xlsx file is a zip archive, so the edit unpacks it beside the workbook, changes the
    // first sheet's XML and packs it again. The return value is true only when the text was found
    // and zip succeeded.
    const fs::path staging = fs::path(xlsx).parent_path() / "edit";
    fs::remove_all(staging);
    if (Seams::SpawnAndWait({"/usr/bin/unzip", "-qq", xlsx, "-d", staging.string()}, {"", true, {}}) != 0)
        return false;
    const fs::path sheet = staging / "xl/worksheets/sheet1.xml";
    std::string text = ReadAll(sheet.string());
    // from and to are raw XML text: a character such as "&" would have to be given in its escaped
    // form.
    const size_t at = text.find(from);
    if (at == std::string::npos)
        return false;
    text.replace(at, from.size(), to);
    // The stream is a temporary, so the sheet is written out and closed at the end of this
    // statement, before zip reads it.
    std::ofstream(sheet, std::ios::binary | std::ios::trunc) << text;
    // Without this, zip would update the old archive instead of building a new one.
    fs::remove(xlsx);
    const bool zipped =
        Seams::SpawnAndWait({"/usr/bin/zip", "-X", "-r", "-q", xlsx, "."}, {staging.string(), true, {}}) == 0;
    fs::remove_all(staging);
    return zipped;
}

void PrintReportWindow(const char* title, size_t from)
{
    std::cout << "Pavox: " << title << ", report window:\n";
    const std::vector<ReportLine> lines = ReportLines();
    // With 12 lines before a step and 15 after it, from is 12 and the entries at 12, 13 and 14 are
    // printed. When nothing was added the loop does not run.
    for (size_t i = from; i < lines.size(); ++i)
        std::cout << "  | " << lines[i].text << "\n";
}

// Picks the last entry of a pop-up of the page ("Choose …").
void PickLast(DG::Panel& page, short popup)
{
    // Entries count from 1, so the item count is also the number of the last entry.
    DG::Host::Apply(page, DG::Host::Pick(popup, DG::PopUp(page, popup).GetItemCount()));
}

// The letters' folder in the picture folder: pavox-documents, which an
// earlier run made (it holds the run's mark) and this one makes anew; when
// a folder of that name is someone else's, a fresh name beside it. Empty
// when none can be made.
std::filesystem::path LettersFolder(SessionContext& context)
{
    namespace fs = std::filesystem;
    // The path is made absolute because ChangeCell runs zip from inside another folder.
    const fs::path out = fs::absolute(fs::path(context.outFolder));
    const char* const mark = ".made-by-vantor-host";
    fs::path work = out / "pavox-documents";
    std::error_code ec;
    // symlink_status does not follow links, so the mark must be a real file and the folder itself
    // not a link before anything is deleted. If either is missing, the status says so and nothing
    // is removed.
    if (fs::is_regular_file(fs::symlink_status(work / mark, ec)) && !fs::is_symlink(fs::symlink_status(work, ec)))
        fs::remove_all(work, ec);
    // create_directory also gives false for a folder that already exists, so an unmarked one, or
    // one that could not be removed, leads to the fresh name.
    if (!fs::create_directory(work, ec)) {
        // mkdtemp writes the chosen letters over the six X characters, so afterwards pattern holds
        // the real folder name. It fails when the picture folder does not exist, and the caller
        // then gets an empty path.
        std::string pattern = (out / "pavox-documents-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            return fs::path();
        context.notes.push_back("vantor-host: " + work.string() + " is not this run's; Pavox's letters are in " +
                                pattern);
        work = pattern;
    }
    // The mark is what lets the next run recognise pavox-documents as its own and clear it.
    std::ofstream(work / mark) << "Made by vantor-host; the next run with this picture folder replaces it.\n";
    return work;
}

}  // namespace

void RunPavoxDocuments(SessionContext& context)
{
    namespace fs = std::filesystem;
    // The page is looked up and not opened here, so a step such as RunPavoxPage must have opened
    // it. Without it nothing is written to disk.
    DG::Panel* palette = FindLivePanel(DG::Detail::PanelKind::Palette, 0);
    DG::Panel* page = FindLivePanel(DG::Detail::PanelKind::TabPage, 29200);
    if (palette == nullptr || page == nullptr) {
        context.notes.push_back("vantor-host: the Pavox page is not open for Generate and Re-sync");
        return;
    }
    const std::string resources = OwnBundlePath() + "/Contents/Resources/pavox/";
    // A folder of this run's own: several hosts may run at once without --out.
    const fs::path work =
        context.outFolder.empty() ? fs::path(MakeTempFolder("pavox-documents-")) : LettersFolder(context);
    if (work.empty()) {
        context.notes.push_back("vantor-host: no folder for Pavox's letters");
        return;
    }
    fs::create_directories(work / "Letters");
    const std::string workbook = (work / "Projects.xlsx").string();
    fs::copy_file(resources + "sample-workbook.xlsx", workbook);

    // The user chooses a copy of the workbook and the letters folder from the
    // page's pop-ups.
    DG::Host::Script({DG::Host::Choose({workbook})});
    // Picking the last entry opens a file chooser, which takes the queued path as its answer. The
    // folder pop-up below works the same way.
    PickLast(*page, 5);
    DG::Host::Script({DG::Host::Choose({(work / "Letters").string()})});
    PickLast(*page, 17);

    // Generate: the sample template added, every project ticked.
    size_t from = ReportLines().size();
    // The order matters: item 5 opens the chooser that the next step answers, item 9 ticks the
    // projects, and the pictures are taken while the dialog still shows those choices. Item 1 is
    // the OK button and ends the dialog.
    DG::Host::Script({DG::Host::Click(5), DG::Host::Choose({resources + "sample-template.docx"}), DG::Host::Click(9),
                      DG::Host::Call([&] { DialogPictures(context, "generate-dialog"); }), DG::Host::Click(1)});
    // The dialog runs inside this call, so the queue must be filled beforehand. The queued
    // function refers to this function's context, which is still alive while the call lasts.
    DG::Host::Apply(*page, DG::Host::Click(18));
    // Steps the dialog did not use would otherwise be left to answer a later one.
    DG::Host::ClearScript();
    PrintReportWindow("Generate Documents from the page", from);
    Pictures(context, *palette, "after-generate");

    // The change falls between the two batches so that Re-sync finds one value that differs from
    // the letters.
    const bool changed = ChangeCell(workbook, "Ana Moreau<", "Ana Moreau-Diaz<");
    std::cout << (changed ? "Pavox: the workbook's Client Full Name of Villa Sol is now \"Ana Moreau-Diaz\"\n"
                          : "Pavox ERROR: the workbook could not be changed\n");

    // Re-sync the letters in place.
    from = ReportLines().size();
    DG::Host::Script({DG::Host::Call([&] { DialogPictures(context, "resync-dialog"); }), DG::Host::Click(1)});
    DG::Host::Apply(*page, DG::Host::Click(19));
    DG::Host::ClearScript();
    PrintReportWindow("Re-sync Documents from the page", from);
    // No start index is kept here, so the records of both batches are printed together, along with
    // others the list still holds.
    for (const ProcessWindowRecord& w : ProcessWindows())
        std::cout << "Pavox: process window \"" << w.title << "\", " << w.phaseTexts.size() << " of " << w.phases
                  << " phases shown" << (w.closed ? ", closed" : ", LEFT OPEN") << "\n";
    Pictures(context, *palette, "after-resync");
    // A temporary folder goes away with the step, while letters in a picture folder are kept. A
    // failed removal is ignored and does not throw.
    if (context.outFolder.empty()) {
        std::error_code ignored;
        fs::remove_all(work, ignored);
    }
}

void RunPavoxPage(SessionContext& context)
{
    const std::string workbook = OwnBundlePath() + "/Contents/Resources/pavox/sample-workbook.xlsx";
    // The project is seeded before the menu click, so the page opens on the seeded values.
    SeedProject();
    ClickMenu(32500, 6);  // the suite's menu: Pavox
    DG::Panel* palette = FindLivePanel(DG::Detail::PanelKind::Palette, 0);
    DG::Panel* page = FindLivePanel(DG::Detail::PanelKind::TabPage, 29200);
    if (palette == nullptr || page == nullptr) {
        context.notes.push_back("vantor-host: the Pavox page did not open");
        return;
    }
    Pictures(context, *palette, "no-workbook");
    // The user clicks the card, chooses the sample workbook, then syncs and
    // answers Create and Clear.
    DG::Host::Script({DG::Host::Choose({workbook})});
    // The click on the card brings up the chooser that the queued path answers, so the picture
    // that follows shows the page with a workbook but not yet synced.
    DG::Host::Apply(*page, DG::Host::MouseDown(2, 30, 30));
    Pictures(context, *palette, "before-sync");
    const size_t from = ReportLines().size();
    // The sync asks two questions while the click below is being handled, so both answers are
    // queued first and in the order they are asked.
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
    // The cast relies on PavoxSync matching the exported function exactly, as a symbol lookup
    // carries no type.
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
    // Alerts build up over the session just as report lines do. If two were shown earlier, asked
    // is 2 and the list below starts with the third.
    const size_t asked = DG::Host::Alerts().size();
    std::vector<char> message(1024);
    // The job gets the buffer's size along with the buffer. Its text is printed whatever the
    // result, and a result other than 0 marks that line as an error.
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
    // The whole undo history is listed, including steps from before this sync.
    std::cout << "Undo history:";
    for (const std::string& step : UndoSteps())
        std::cout << " \"" << step << "\"";
    std::cout << "\n";
}

}  // namespace HostApp
