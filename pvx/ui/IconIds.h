#pragma once
// Resource ids of the small icons that Pavox's page, dialogs and drawing kit
// share.
namespace Pvx::IconIds {

constexpr short kLogo = 29100;
// The page's and the dialogs' buttons.
constexpr short kSync = 29101;
constexpr short kGenerate = 29102;
constexpr short kResync = 29103;
constexpr short kShow = 29104;
constexpr short kAddTemplates = 29105;
constexpr short kRemove = 29106;
constexpr short kOnlyThisProject = 29107;
constexpr short kSelectAll = 29108;
constexpr short kHelp = 29109;

constexpr short kWorkbook = 29120;
constexpr short kDocument = 29121;
constexpr short kGreenDocument = 29122;  // a ticked template, the open project's column
constexpr short kFolder = 29123;
constexpr short kTicked = 29130;
constexpr short kPartlyTicked = 29131;
constexpr short kNotTicked = 29132;
constexpr short kTickDisabled = 29133;
// A document's state in the Re-sync list.
constexpr short kWillUpdate = 29140;
constexpr short kWarning = 29141;
constexpr short kNotFromPvx = 29142;
constexpr short kOpenInWord = 29143;
constexpr short kOnlineOnly = 29144;
constexpr short kCantBeRead = 29145;
// The project card, filled and empty.
constexpr short kProjectCard = 29150;
constexpr short kEmptyProjectCard = 29151;

}  // namespace Pvx::IconIds
