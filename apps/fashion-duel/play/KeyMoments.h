#pragma once

#include "platform/engine/Object.h"

#include <array>
#include <optional>
#include <string>

class SuperLevelVCManager;
class UiManager;

namespace FashionDuel::Play {

/// A moment of a level worth a picture, and the level (as the screen numbers it).
struct KeyMoment
{
    std::string name;
    int level = 0;

    /// "level1-selection.png"
    std::string FileName() const;
};

/// Watches the gameplay UI for the moments a screenshot shows: the start screen, the first
/// dress-selection panel, the grading and the result screen; and the ranking event's
/// ladder once its leave button shows (the climb is over by then). Each comes once per level
/// scene, after it has been on screen for a few frames, so that its panel has settled.
class KeyMoments
{
public:
    static constexpr std::array<const char*, 4> kNames{"start", "selection", "grading", "result"};

    /// The moment that has come this frame, if any. Reads the scene; changes nothing.
    std::optional<KeyMoment> Observe();

private:
    std::optional<KeyMoment> ObserveEvent();

    Engine::Ref<UiManager> scene_;
    Engine::Ref<SuperLevelVCManager> event_;
    bool eventTaken_ = false;
    std::array<int, kNames.size()> shownFrames_{};
    std::array<bool, kNames.size()> taken_{};
};

} // namespace FashionDuel::Play
