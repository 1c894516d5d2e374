#pragma once
// Icons, fonts and the appearance (light or dark) of the dialog manager.
#include "dg/DGTypes.h"
#include "gfx/NativeContext.h"
#include "gfx/TextEngine.h"
#include "gs/ResModule.h"

#include <functional>
#include <string>
#include <vector>

namespace DG {

// An icon resource: icons/<id>.png of a resource module.
class Icon {
public:
    Icon() = default;
    Icon(GSResModule module, short id) : module_(module), id_(id) { }
    short GetResourceId() const { return id_; }
    GSResModule GetModule() const { return module_; }
    bool IsEmpty() const { return id_ == 0; }
    // The icon's picture file; empty for an empty icon or an unknown module.
    std::string File() const;
    bool operator==(const Icon&) const = default;

private:
    GSResModule module_ = 0;
    short id_ = 0;
};

// Draws the icon scaled into rect; the last two numbers are the host's drawing
// flags, recorded but not interpreted here.
void DrawIcon(NewDisplay::NativeContext& context, const Icon& icon, const Rect& rect, bool disabled, int flags1,
              int flags2);

// The host's dialog font. Size codes: 0 large, the regular dialog font
// (13 pt), 4 small (11 pt); style codes: 0 plain, 16 bold.
TE::Font GetFont(short sizeCode, short styleCode);

bool IsDarkMode();

class AppearanceManager {
public:
    class Notifier {
    public:
        // Adds a handler called after every appearance change; returns its id.
        int Add(std::function<void()> handler);
        void Remove(int id);
        void Notify() const;
        std::size_t Count() const { return handlers_.size(); }

    private:
        int next_ = 1;
        std::vector<std::pair<int, std::function<void()>>> handlers_;
    };

    Notifier onAppearanceChanged;
};

AppearanceManager& GetAppearanceManager();

}  // namespace DG

namespace NewDisplay {

// The drawing context of one user-item update event.
class UserItemUpdateNatPlane {
public:
    template <typename Event> explicit UserItemUpdateNatPlane(const Event& event) : context_(&event.GetNativeContext())
    {
    }
    NativeContext& GetContext() const { return *context_; }

private:
    NativeContext* context_;
};

}  // namespace NewDisplay
