/*
 * Composes the text under "Updates" from the state that Core reports. UpdatesText joins the parts
 * in a fixed order, and the line feeds follow from it: the version line and SwapLine end with one,
 * MainSentence is always present and has none, and each part after it begins with one. A part that
 * doesn't apply is an empty string and so leaves no blank line. HomePage::Layout measures the
 * result to place its buttons, so a longer text moves them down.
 */
#include "shell/HomePage.h"

#include "core/Installer.h"
#include "core/LegacyDetector.h"
#include "core/UpdateCheck.h"
#include "core/UpdateDownload.h"
#include "core/UpdateModel.h"
#include "core/Updater.h"
#include "core/Version.h"
#include "shell/Art.h"

namespace Shell {

namespace {

// Reports the last exchange of versions while it is fresh. The failure is tested before the
// installed version is compared, as a version that was not installed would otherwise be dropped
// without a word.
std::string SwapLine()
{
    const Core::Updater::SwapReport& swap = Core::Updater::LastSwap();
    if (!swap.fresh)
        return std::string();
    if (!swap.ok)
        return "Version " + swap.to + " could not be installed: " + swap.reason + ".\n";
    // The report is out of date when another version is running than the one it names.
    if (swap.to != Core::Updater::InstalledVersion())
        return std::string();
    // The sign gives the direction: from 1.2 to 1.3 reads "Updated to 1.3 (from 1.2).", from 1.3
    // to 1.2 "Went back to 1.2 (from 1.3).".
    if (Core::UpdateModel::Compare(swap.to, swap.from) > 0)
        return "Updated to " + swap.to + " (from " + swap.from + ").\n";
    return "Went back to " + swap.to + " (from " + swap.from + ").\n";
}

// What becomes of a newer version, by the state of its download. The detail is set inside the
// sentence and the full stop added here, so it should come without one.
std::string DownloadSentence(const std::string& latest)
{
    const Core::UpdateDownload::Status& download = Core::UpdateDownload::Current();
    switch (download.state) {
    case Core::UpdateDownload::CannotReplaceSelf:
        return "Version " + latest + " is available. KESTRIX Vantor can’t update itself here: " + download.detail + ".";
    case Core::UpdateDownload::Downloading:
        return "Downloading version " + latest + "…";
    case Core::UpdateDownload::Staged:
        // The same state has two endings: installed at quit without further action, or waiting for
        // Install Now, which needs permission.
        return Core::UpdateDownload::InstallsAtQuit()
                   ? "Version " + latest + " installs when you quit Archicad."
                   : "Version " + latest + " is ready. Installing it needs an administrator’s permission.";
    case Core::UpdateDownload::Failed:
        return "Version " + latest + " is available. Its download failed: " + download.detail +
               ". It tries again at the next check.";
    case Core::UpdateDownload::HeldBack:
        return "Version " + latest + " is available. You chose not to install it.";
    default:
        return "Version " + latest + " is available.";
    }
}

// Picks exactly one sentence; the first case that applies wins. A running update job and a pending
// Go Back come before the check's result, because they say what happens next.
std::string MainSentence()
{
    const Core::Installer::Status& installer = Core::Installer::Current();
    const Core::UpdateCheck::Status& check = Core::UpdateCheck::Current();
    if (installer.state == Core::Installer::kBusy && installer.kind == Core::Installer::kUpdate)
        return "Looking for the newest version…";
    const std::string pending = Core::Updater::PendingGoBack();
    if (!pending.empty())
        return "Version " + pending + " comes back when you quit Archicad.";
    // A result at hand comes before the check's own state, so during a new check the text keeps
    // the earlier answer while the title's note says "checking…".
    if (check.available && check.decision == Core::UpdateModel::kNewerAvailable) {
        std::string sentence = DownloadSentence(check.latest);
        // Agrees with Layout, which hides the skip button for a withdrawn version when the update
        // installs at quit.
        if (check.runningWithdrawn)
            sentence += " The version you have (" + Core::Updater::InstalledVersion() + ") was withdrawn" +
                        (Core::UpdateDownload::InstallsAtQuit() ? ", so this update can’t be skipped."
                                                                : ": please install this update.");
        return sentence;
    }
    if (check.available)
        return "Up to date.";
    if (check.state == Core::UpdateCheck::kFailed)
        return "Couldn’t check for updates.";
    if (check.state == Core::UpdateCheck::kChecking)
        return "Checking for updates…";
    return "Not checked for updates yet.";
}

// Only a failed update job gives a line. The label is the version and may be empty when the job
// failed: "1.3" gives "Version 1.3 was not installed: …", an empty one the general wording.
std::string UpdateJobLine()
{
    const Core::Installer::Status& installer = Core::Installer::Current();
    if (installer.kind != Core::Installer::kUpdate || installer.state != Core::Installer::kFailed)
        return std::string();
    return (installer.label.empty() ? std::string("\nThe update was not installed: ")
                                    : "\nVersion " + installer.label + " was not installed: ") +
           installer.message + ".";
}

}  // namespace

// First the state of an install job, then what is still open on this computer. A failed job can
// therefore give two lines: the reason, and the Archicads that still lack the add-on.
std::string HomePage::InstallerText() const
{
    const Core::Installer::Status& installer = Core::Installer::Current();
    const std::vector<int> installable = Core::Installer::Installable();
    std::string text;
    if (installer.kind == Core::Installer::kInstall) {
        if (installer.state == Core::Installer::kFailed) {
            text += "\nCouldn’t install it in the other Archicads: " + installer.message + ".";
        } else if (installer.state == Core::Installer::kDone) {
            text += "\nInstalled in " + Core::Installer::Names(installer.versions) + ": it loads when you start " +
                    (installer.versions.size() > 1 ? "them." : "it.");
            // A finished job can still carry a message, for the places where it didn't succeed.
            if (!installer.message.empty())
                text += " Not everywhere: " + installer.message + ".";
        } else if (installer.state == Core::Installer::kBusy) {
            // Without a label the version isn't known yet, so the text speaks of looking for it.
            text +=
                installer.label.empty()
                    ? "\nLooking for the newest version to install in " + Core::Installer::Names(installable) + "…"
                    : "\nInstalling version " + installer.label + " in " + Core::Installer::Names(installable) + "…";
        }
    }
    // While the job runs, its own line already names these Archicads, so the "Not in" line is held
    // back.
    const bool installing = installer.state == Core::Installer::kBusy && installer.kind == Core::Installer::kInstall;
    if (!installable.empty() && !installing)
        text += "\nNot in " + Core::Installer::Names(installable) + " on this computer yet.";
    for (const Core::Installer::Target& target : Core::Installer::Missing()) {
        if (target.before2730)
            text += "\nArchicad 27 needs Update 27.3.0 or newer for KESTRIX Vantor.";
    }
    return text;
}

// Layout calls this each time, so the text is never older than the last layout.
GS::UniString HomePage::UpdatesText() const
{
    std::string text = "KESTRIX Vantor " + Core::AddOnVersion().ToUtf8() + " · Archicad " +
                       std::to_string(Core::ArchicadVersion()) + "\n";
    text += SwapLine();
    text += MainSentence();
    text += UpdateJobLine();
    text += InstallerText();
    const Core::LegacyInfo& corvane = Core::Legacy(Core::LegacyTool::Corvane);
    // The Put Back message takes the place of the Corvane line. It is not cleared after being
    // shown, so it stays until another Put Back replaces it or the page goes. The condition below
    // is that of CorvaneOffered.
    if (!note.empty()) {
        text += "\n" + note;
    } else if (corvane.found && !corvane.disabledAtStart && corvane.writable && !corvane.disabledNow) {
        text += Core::Updater::IsRetiring(Core::LegacyTool::Corvane)
                    ? "\nThe standalone Corvane moves to KESTRIX/Retired when you quit Archicad."
                    : "\nThe standalone Corvane is still installed. KESTRIX Vantor replaces it.";
    }
    return Art::U(text.c_str());
}

}  // namespace Shell
