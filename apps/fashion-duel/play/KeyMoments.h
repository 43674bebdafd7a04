#pragma once

#include "platform/engine/Object.h"

#include <array>
#include <optional>
#include <string>

class SuperLevelVCManager;
class UiManager;

namespace FashionDuel::Play {

/// A moment of a level worth a picture, and the level (as the screen numbers it); level 0
/// is the start-up before any level.
struct KeyMoment
{
    std::string name;
    int level = 0;

    /// "level1-selection.png", or "startup-privacy.png" for the start-up.
    std::string FileName() const;
};

/// Watches the screen for the moments a screenshot shows: at start-up the privacy-policy
/// panel and the consent form (once each per run), then in each level the start screen,
/// the first dress-selection panel, the grading and the result screen, and the ranking
/// event's ladder once its leave button shows (the climb is over by then) and the dress-up
/// panel is not over it; once per level scene. Each comes after it has been on screen for a
/// few frames, so that it has settled. The screens a run may or may not reach
/// (customization, the concept bar and its reveal, the model guide, the event's dress-up
/// once the model wears an outfit's garment, a full-screen ad) come once per run, when
/// first reached.
class KeyMoments
{
public:
    static constexpr std::array<const char*, 4> kNames{"start", "selection", "grading", "result"};
    static constexpr std::array<const char*, 2> kStartUpNames{"privacy", "consent"};
    static constexpr std::array<const char*, 5> kOnceNames{"customization", "concept", "reveal", "guide", "ad"};

    /// The moment that has come this frame, if any. Reads the scene; changes nothing.
    std::optional<KeyMoment> Observe();

private:
    std::optional<KeyMoment> ObserveEvent();

    Engine::Ref<UiManager> scene_;
    Engine::Ref<SuperLevelVCManager> event_;
    bool eventTaken_ = false;
    int dressUpFrames_ = 0;
    bool dressUpTaken_ = false;
    std::array<int, kNames.size()> shownFrames_{};
    std::array<bool, kNames.size()> taken_{};
    std::array<int, kStartUpNames.size()> startUpFrames_{};
    std::array<bool, kStartUpNames.size()> startUpTaken_{};
    std::array<int, kOnceNames.size()> onceFrames_{};
    std::array<bool, kOnceNames.size()> onceTaken_{};
};

} // namespace FashionDuel::Play
