/*
 * Runs the add-on's Generate and Re-sync jobs directly, without the palette, on a private copy of
 * the sample workbook. Both jobs are looked up by symbol name in the loaded add-on and report back
 * through one shared character buffer. The workbook is edited between the two calls, so the second
 * job meets a value that differs from the one the letters were made with. Results go to standard
 * output, and a missing job becomes a note in the context.
 */
#include "app/PavoxBatchSession.h"

#include <dlfcn.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <vector>

#include "api/ProcessWindow.h"
#include "app/Host.h"
#include "seams/Spawn.h"

namespace HostApp {

namespace {

namespace fs = std::filesystem;

using Generate = int (*)(const char*, const char*, const char*, const char*, char*, int);
using Resync = int (*)(const char*, const char*, char*, int);

// A file that cannot be opened gives an empty string, the same as an empty file.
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
    const fs::path staging = fs::path(xlsx).parent_path() / "edit";
    // A staging folder left from before would make unzip ask about overwriting its files.
    fs::remove_all(staging);
    if (Seams::SpawnAndWait({"/usr/bin/unzip", "-qq", xlsx, "-d", staging.string()}, {"", true, {}}) != 0) return false;
    const fs::path sheet = staging / "xl/worksheets/sheet1.xml";
    std::string text = ReadAll(sheet.string());
    // The search runs on raw XML and only the first match is replaced. A text that is not found
    // returns before the workbook is touched.
    const size_t at = text.find(from);
    if (at == std::string::npos) return false;
    text.replace(at, from.size(), to);
    std::ofstream(sheet, std::ios::binary | std::ios::trunc) << text;
    // zip adds to an archive that already exists, so the old workbook goes first. zip runs inside
    // the staging folder to get entry names relative to it, which is why xlsx has to be an
    // absolute path.
    fs::remove(xlsx);
    const bool zipped =
        Seams::SpawnAndWait({"/usr/bin/zip", "-X", "-r", "-q", xlsx, "."}, {staging.string(), true, {}}) == 0;
    fs::remove_all(staging);
    return zipped;
}

void PrintReport(const char* title, int result, const std::string& path)
{
    if (result != 0 || path.empty()) {
        std::cout << "Pavox ERROR: " << title << " gave no report (" << path << ")\n";
        return;
    }
    std::cout << "Pavox: " << title << " report " << path << ":\n";
    std::string text = ReadAll(path);
    // Searching backwards from position 0 tests the start of the text only.
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);  // the byte-order mark
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) std::cout << "  | " << line << "\n";
}

}  // namespace

void RunPavoxBatches(SessionContext& context)
{
    const std::string bundle = OwnBundlePath();
    const std::string resources = bundle + "/Contents/Resources/pavox/";
    void* module = AddOnModule();
    // The casts are not checked by anything, so the two aliases above must match the exported
    // functions' signatures. A module that is not loaded gives null here and ends in the same note
    // as a missing symbol.
    const auto generate = module ? reinterpret_cast<Generate>(dlsym(module, "KxvStandInPavoxGenerate")) : nullptr;
    const auto resync = module ? reinterpret_cast<Resync>(dlsym(module, "KxvStandInPavoxResync")) : nullptr;
    if (generate == nullptr || resync == nullptr) {
        context.notes.push_back("vantor-host: the add-on has no Pavox batch jobs");
        return;
    }
    const fs::path work =
        fs::absolute(context.outFolder.empty() ? fs::temp_directory_path() : fs::path(context.outFolder)) / "pavox-batch";
    // The folder is made anew because copy_file fails when its target already exists.
    fs::remove_all(work);
    fs::create_directories(work / "Letters");
    const std::string workbook = (work / "Projects.xlsx").string();
    fs::copy_file(resources + "sample-workbook.xlsx", workbook);
    const std::string folder = (work / "Letters").string();
    std::vector<char> message(4096);

    // The project names travel as one string with a line break between them. On success the buffer
    // holds the path of the report, which PrintReport opens; otherwise its text is printed as the
    // reason.
    const int made = generate(workbook.c_str(), (resources + "sample-template.docx").c_str(),
                              "Villa Sol\nBarn Loft\nHarbour Office", folder.c_str(), message.data(),
                              static_cast<int>(message.size()));
    PrintReport("Generate Documents", made, message.data());
    for (const ProcessWindowRecord& w : ProcessWindows())
        std::cout << "Pavox: process window \"" << w.title << "\", " << w.phaseTexts.size() << " of " << w.phases
                  << " phases shown" << (w.closed ? ", closed" : ", LEFT OPEN") << "\n";

    // The "<" that closes the cell's text is part of the search, so only a value ending in "Ana
    // Moreau" matches.
    const bool changed = ChangeCell(workbook, "Ana Moreau<", "Ana Moreau-Diaz<");
    std::cout << (changed ? "Pavox: the workbook's Client Full Name of Villa Sol is now \"Ana Moreau-Diaz\"\n"
                          : "Pavox ERROR: the workbook could not be changed\n");
    const int synced = resync(workbook.c_str(), folder.c_str(), message.data(), static_cast<int>(message.size()));
    PrintReport("Re-sync Documents", synced, message.data());
}

}  // namespace HostApp
