#pragma once

#include "platform/engine/Object.h"

#include <array>
#include <optional>
#include <string>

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
/// dress-selection panel, the grading and the result screen. Each comes once per level
/// scene, after it has been on screen for a few frames, so that its panel has settled.
/// The screens a run may or may not reach (customization, the concept bar and its reveal,
/// the model guide) come once per run, when first reached.
class KeyMoments
{
public:
    static constexpr std::array<const char*, 4> kNames{"start", "selection", "grading", "result"};
    static constexpr std::array<const char*, 4> kOnceNames{"customization", "concept", "reveal", "guide"};

    /// The moment that has come this frame, if any. Reads the scene; changes nothing.
    std::optional<KeyMoment> Observe();

private:
    Engine::Ref<UiManager> scene_;
    std::array<int, kNames.size()> shownFrames_{};
    std::array<bool, kNames.size()> taken_{};
    std::array<int, kOnceNames.size()> onceFrames_{};
    std::array<bool, kOnceNames.size()> onceTaken_{};
};

} // namespace FashionDuel::Play
