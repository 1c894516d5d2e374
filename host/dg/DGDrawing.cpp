/*
 * Turns icon numbers into file paths and size and style codes into fonts, and holds the one
 * appearance manager, whose notifier calls its registered handlers in the order they were added.
 */
#include "dg/DGDrawing.h"

#include "dg/DGHost.h"

#include <algorithm>

namespace DG {

std::string Icon::File() const
{
    if (id_ == 0)
        return std::string();
    const std::string folder = RS::ModuleFolder(module_);
    return folder.empty() ? std::string() : folder + "/icons/" + std::to_string(id_) + ".png";
}

void DrawIcon(NewDisplay::NativeContext& context, const Icon& icon, const Rect& rect, bool disabled, int, int)
{
    Host::CheckMainThread("DG::DrawIcon");
    context.RecordIcon(icon.GetResourceId(), icon.File(), rect.GetLeft(), rect.GetTop(), rect.GetRight(),
                       rect.GetBottom(), disabled);
}

TE::Font GetFont(short sizeCode, short styleCode)
{
    const double size = sizeCode == 4 ? 11.0 : 13.0;
    // Style is a bit set: 16 switches on bold whatever other bits are set. Sizes other than 4 give
    // 13 points.
    return TE::Font(TE::kDialogFamily, size, (styleCode & 16) != 0 ? TE::Font::Bold : TE::Font::Plain);
}

bool IsDarkMode() { return Host::DarkMode(); }

int AppearanceManager::Notifier::Add(std::function<void()> handler)
{
    const int id = next_++;
    handlers_.emplace_back(id, std::move(handler));
    return id;
}

void AppearanceManager::Notifier::Remove(int id)
{
    handlers_.erase(std::remove_if(handlers_.begin(), handlers_.end(), [id](const auto& h) { return h.first == id; }),
                    handlers_.end());
}

void AppearanceManager::Notifier::Notify() const
{
    // Handlers may add or remove handlers while being called, so the loop walks a copy; one
    // removed during the round is still called in it.
    const auto handlers = handlers_;
    for (const auto& h : handlers)
        h.second();
}

AppearanceManager& GetAppearanceManager()
{
    static AppearanceManager manager;
    return manager;
}

}  // namespace DG
