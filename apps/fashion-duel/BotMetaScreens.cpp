#include "BotMetaScreens.h"

#include "platform/engine/Button.h"
#include "platform/engine/GameObject.h"

#include <string>
#include <string_view>

namespace FashionDuel {

namespace {

Engine::Button* Find(const std::vector<Engine::Button*>& live, std::string_view name)
{
    for (auto* b : live)
        if (b->gameObject().name() == name) return b;
    return nullptr;
}

/// One of the live list entries "<prefix><index>Button", drawn at random.
Engine::Button* AnyEntry(const std::vector<Engine::Button*>& live, std::string_view prefix,
                         const std::function<int(int)>& draw)
{
    std::vector<Engine::Button*> entries;
    for (auto* b : live) {
        const std::string& n = b->gameObject().name();
        if (n.size() > prefix.size() + 6 && n.starts_with(prefix) && n.ends_with("Button") &&
            std::isdigit(static_cast<unsigned char>(n[prefix.size()])))
            entries.push_back(b);
    }
    if (entries.empty()) return nullptr;
    return entries[static_cast<std::size_t>(draw(static_cast<int>(entries.size())))];
}

} // namespace

Engine::Button* BotMetaScreens::Choose(const std::vector<Engine::Button*>& live, int level, bool triesVideos,
                                       const std::function<int(int)>& draw)
{
    if (auto* exit = Find(live, "CustomizationExitButton")) {
        switch (step_) {
        case Step::Video:
            step_ = Step::Model;
            if (triesVideos)
                if (auto* b = Find(live, draw(2) == 0 ? "BasicModelAdButton" : "StarModelAdButton")) return b;
            [[fallthrough]];
        case Step::Model:
            step_ = Step::MovesTab;
            if (auto* b = AnyEntry(live, "Model", draw)) return b;
            [[fallthrough]];
        case Step::MovesTab:
            step_ = Step::Move;
            if (auto* b = Find(live, "AnimationsTabButton")) return b;
            [[fallthrough]];
        case Step::Move:
            step_ = Step::Done;
            if (auto* b = AnyEntry(live, "Anim", draw)) return b;
            [[fallthrough]];
        case Step::Done:
            return exit;
        }
    }
    if (Find(live, "TapToPlayButton") && visitedLevel_ != level) {
        if (auto* b = Find(live, "CustomizationButton")) {
            visitedLevel_ = level;
            step_ = Step::Video;
            return b;
        }
    }
    if (auto* b = Find(live, "ConceptNextButton")) return b;
    if (auto* b = Find(live, "UseHerCollectionButton")) {
        if (triesVideos && !guideTried_) {
            guideTried_ = true;
            return b;
        }
    } else {
        guideTried_ = false;
    }
    return nullptr;
}

} // namespace FashionDuel
