#include "game/core/EventScene.h"

#include "game/core/GameConstants.h"
#include "platform/engine/Application.h"
#include "platform/engine/Button.h"
#include "platform/engine/Image.h"
#include "platform/engine/RectTransform.h"
#include "platform/engine/Text.h"

void BuildEventScene(Engine::Scene&)
{
    using Engine::Vec2;
    auto& canvas = Engine::CreateGameObject("EventCanvas");
    auto& full = canvas.AddComponent<Engine::RectTransform>();
    full.anchorMin = {0, 0};
    full.anchorMax = {1, 1};
    full.sizeDelta = {0, 0};
    canvas.AddComponent<Engine::Image>().sprite = "bg_ranking_event";

    auto& title = Engine::CreateGameObject("TitleText", &canvas);
    auto& titleRect = title.AddComponent<Engine::RectTransform>();
    titleRect.anchorMin = titleRect.anchorMax = {0.5f, 0.2f};
    titleRect.sizeDelta = {900, 160};
    auto& text = title.AddComponent<Engine::Text>();
    text.fontSize = 64;
    text.alignment = Engine::TextAnchor::MiddleCenter;
    text.text = "Ranking Event: " + std::to_string(GameConstants::Instance().earnedCoinslastMatch) + " stars";

    auto& leave = Engine::CreateGameObject("LeaveButton", &canvas);
    auto& leaveRect = leave.AddComponent<Engine::RectTransform>();
    leaveRect.anchorMin = leaveRect.anchorMax = {0.5f, 0.85f};
    leaveRect.sizeDelta = {520, 160};
    leave.AddComponent<Engine::Image>().sprite = "btn_leave";
    leave.AddComponent<Engine::Button>().onClick.Subscribe(
        [] { Engine::Application::Current().Scenes().LoadScene("Gameplay"); });
    auto& label = Engine::CreateGameObject("LeaveText", &leave);
    auto& labelRect = label.AddComponent<Engine::RectTransform>();
    labelRect.anchorMin = {0, 0};
    labelRect.anchorMax = {1, 1};
    labelRect.sizeDelta = {0, 0};
    auto& labelText = label.AddComponent<Engine::Text>();
    labelText.text = "Leave";
    labelText.fontSize = 56;
    labelText.alignment = Engine::TextAnchor::MiddleCenter;
}
