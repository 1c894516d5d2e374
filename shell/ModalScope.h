#pragma once
// Shell::ModalScope: held as a local object around every modal interaction
// started from the palette or a page (dialogs, choosers, alerts), so that the
// palette postpones rebuilding its pages meanwhile. Scopes nest; main thread
// only; nothing waits on it.
namespace Shell {

class ModalScope {
public:
    ModalScope();
    ~ModalScope();
    ModalScope(const ModalScope&) = delete;
    ModalScope& operator=(const ModalScope&) = delete;

    static bool Active();
};

}  // namespace Shell
