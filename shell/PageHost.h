#pragma once
// What a page may ask of the palette; only the palette implements it.
#include "core/ToolTable.h"
#include "gs/UniString.h"

namespace Shell {

class PageHost {
public:
    virtual ~PageHost() = default;
    // "Palette: " and the text to the event log and the host's debug output.
    virtual void Log(const GS::UniString& text) = 0;
    // Re-applies the palette's size after a page changed its wanted height.
    virtual void PageHeightChanged() = 0;
    // Selects the tool's page unless it is selected already.
    virtual void OpenTool(Core::ToolId tool) = 0;
    // Shows the modal About dialog inside a ModalScope.
    virtual void OpenAbout() = 0;
};

}  // namespace Shell
