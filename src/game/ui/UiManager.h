#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"

#include <array>

namespace Engine {
class Text;
}

/// The gameplay scene's UI controller. This holds the objects the level flow shows and
/// hides; the screens themselves build on it.
class UiManager : public Engine::Component
{
public:
    static UiManager* Instance();

    Engine::Ref<Engine::GameObject> startPanel;
    Engine::Ref<Engine::GameObject> gamePanel;
    Engine::Ref<Engine::GameObject> scoreBoardsPanel;
    /// The three score boards: top, bottom, and hair plus shoes.
    std::array<Engine::Ref<Engine::Text>, 3> boards;
    Engine::Ref<Engine::GameObject> actionSelectionPanel;
    Engine::Ref<Engine::GameObject> winPanel;
    Engine::Ref<Engine::GameObject> failPanel;
    Engine::Ref<Engine::GameObject> bannerBG;
    Engine::Ref<Engine::GameObject> selectionPanel;
    Engine::Ref<Engine::Text> levelText;
    Engine::Ref<Engine::GameObject> ratingPanel;

    void Awake() override;
    void OnDestroy() override;

    /// Prepares the start screen of a level.
    void Init();
    /// Tap to play: the level starts.
    void StartGame();
    /// A gate was reached: the dress-selection panel of that gate opens.
    void EnableSelectionPanel(int gateNumber);
    void ShowRatingPanel();
    void OnGameFinish();
    void OnAiSelectionComplete();
};
