/*
 * Holds the tool's one settings record in memory and runs the import dialog around it. GetStore
 * fills the record on first use, the dialog and the page work on it by reference, and SaveStore
 * writes it back. OpenDialog admits one run at a time, then saves and reloads the page registered
 * through SetPage. Stop empties the record, so the next GetStore reads the file again.
 */
#include "trv/ui/TrvModule.h"

#include "core/EventLog.h"
#include "core/Settings.h"
#include "shell/ModalScope.h"
#include "trv/SurveyFrame.h"
#include "trv/ui/TerrivoDialog.h"
#include "trv/ui/TrvPage.h"

namespace Trv {

namespace {

class ModuleImpl : public Shell::Module {
public:
    Core::ToolId Id() const override { return Core::Terrivo; }
    short LogoIcon() const override { return 31100; }
    bool StandaloneTool(Core::LegacyTool& out) const override
    {
        out = Core::LegacyTool::Terrivo;
        return true;
    }
    Shell::Page* CreatePage(Shell::PageHost& host, const DG::TabControl& tabs, short tabItem) override
    {
        return new TrvPage(host, tabs, tabItem);
    }
    // The next load of the add-on reads settings.json again, as the first
    // did: the store must not carry the last load's files past FreeData.
    void Stop() override;
    void MenuCommand() override
    {
        // A paused module leaves the command to the base class; otherwise the dialog opens with no
        // file.
        if (IsPaused())
            Shell::Module::MenuCommand();
        else
            OpenDialog(std::string());
    }
};

Store gStore;
bool gStoreRead = false;
bool gDialogRunning = false;
// Not owned; null while no page is registered.
TrvPage* gLivePage = nullptr;

void ModuleImpl::Stop()
{
    // Assigned in place and not saved: changes that have not gone through SaveStore are lost here.
    gStore = Store();
    gStoreRead = false;
    ForgetReports();
}

// Empty when the tool has no folder; callers test for that before touching the file.
std::string SettingsPath()
{
    const std::string folder = Core::Settings::ToolFolder(Core::Terrivo);
    return folder.empty() ? std::string() : folder + "/settings.json";
}

}  // namespace

Shell::Module* GetModule()
{
    static ModuleImpl module;
    return &module;
}

Store& GetStore()
{
    if (!gStoreRead) {
        // Marked first, so a failed read is not repeated.
        gStoreRead = true;
        const std::string path = SettingsPath();
        std::string text;
        // Only text that was read but not understood is logged. A file that can't be read leaves
        // the defaults without a message.
        if (!path.empty() && Core::Settings::ReadText(path, text) && !StoreFromJson(text, gStore))
            Core::WriteEventLog("Trv: settings.json is not readable; Terrivo starts from its defaults");
    }
    return gStore;
}

void SaveStore()
{
    const std::string path = SettingsPath();
    // Going through GetStore matters: a save before the first read loads the file first instead of
    // overwriting it with defaults.
    if (!path.empty() && Core::Settings::WriteTextAtomic(path, StoreToJson(GetStore())))
        return;
    Core::WriteEventLog(path.empty() ? "Trv: couldn't write settings.json"
                                     : "Trv: couldn't write settings.json (" + path + ")");
}

void OpenDialog(const std::string& path)
{
    if (gDialogRunning)
        return;
    Shell::ModalScope scope;
    gDialogRunning = true;
    Core::WriteEventLog(path.empty() ? "Trv: dialog opened" : "Trv: dialog opened with " + path);
    bool invoked = false;
    std::string result;
    {
        TerrivoDialog dialog(GetStore(), path);
        invoked = dialog.Invoke();
        result = dialog.ResultText();
    }
    gDialogRunning = false;
    // Saved even when no mesh was made, since the dialog works on the record itself.
    SaveStore();
    const bool made = invoked && !result.empty();
    Core::WriteEventLog(made ? "Trv: mesh made" : "Trv: dialog closed");
    // Done before the alert, so the page is already up to date behind it.
    if (gLivePage != nullptr)
        gLivePage->Reload();
    if (made)
        DG::InformationAlert(GS::UniString("Terrivo \u2014 Done"), GS::UniString(result), GS::UniString("OK"),
                             GS::UniString(), GS::UniString());
}

void SetPage(TrvPage* page) { gLivePage = page; }

void ForgetPage(TrvPage* page)
{
    // A page destroyed after another has registered must not clear the newer one's entry.
    if (gLivePage == page)
        gLivePage = nullptr;
}

}  // namespace Trv
