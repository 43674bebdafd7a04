#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Tween.h"

#include <string>
#include <vector>

namespace Engine {
class Image;
class Text;
} // namespace Engine

/// The concept-unlock panel shown after a won level. Each showing fills the bar toward
/// the current concept by a quarter; a full bar (or a rewarded video) reveals the concept's
/// picture and name, and the next button enters its super level. The concepts come in the
/// designer's order (Gameplay/Concepts) and start over after the last.
///
/// The per-concept arrays are parallel; the panel offers as many concepts as the shortest
/// of them holds. The bar and the index change the in-memory record only.
class NewConceptUnlock : public Engine::Component
{
public:
    static constexpr float kStep = 0.25f;
    static constexpr float kFillSeconds = 2.5f;

    std::vector<std::string> newConceptFillImages;
    std::vector<std::string> newConceptOutlines;
    std::vector<std::string> newConceptRenders;
    Engine::Ref<Engine::Image> fillImage;
    Engine::Ref<Engine::Image> outlineImage;
    Engine::Ref<Engine::Image> newConceptRender;
    Engine::Ref<Engine::Text> newConceptValueText;
    Engine::Ref<Engine::GameObject> nextBtn;
    Engine::Ref<Engine::GameObject> unlockRewardedBtn;
    std::vector<std::string> newConceptNames;
    std::vector<std::string> newConceptLevelNames;
    std::vector<int> newConceptLevelIndex;
    Engine::TweenPtr fillingValueTween;

    /// How many concepts the panel offers: the length of the shortest per-concept array.
    int ConceptCount() const;

    /// Reveals the current concept when `fillValue` is above 0.98.
    void CheckResults(float fillValue);
    /// The rewarded-unlock button.
    void UnlockNewConceptRewarded();
    /// The next button: schedules the concept's super level and loads it. Once per showing.
    void NextConcept();

protected:
    void OnEnable() override;

private:
    friend struct ConceptRewardProbe;

    /// What the rewarded unlock grants once its video has been watched.
    void ConceptRewarded();

    bool entering_ = false;
};
