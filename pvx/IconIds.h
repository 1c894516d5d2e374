#pragma once
// Resource ids of the small icons that Pavox's page, dialogs and drawing kit
// share.
namespace Pvx::IconIds {

constexpr short kWorkbook = 29120;
constexpr short kDocument = 29121;
constexpr short kGreenDocument = 29122;  // a ticked template, the open project's column
constexpr short kFolder = 29123;
constexpr short kTicked = 29130;
constexpr short kPartlyTicked = 29131;
constexpr short kNotTicked = 29132;
constexpr short kTickDisabled = 29133;

}  // namespace Pvx::IconIds
