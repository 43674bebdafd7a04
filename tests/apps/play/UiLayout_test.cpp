#if FD_HAVE_WINDOW
#include "platform/engine/Application.h"
#include "platform/engine/RectTransform.h"
#include "play/window/UiView.h"

#include <gtest/gtest.h>

using FashionDuel::Play::UiView;

TEST(PlayUiLayout, ElementsAreDrawnScaledAboutThePivotsOfTheirTransforms)
{
    Engine::Application app;
    Engine::GameObject& panel = Engine::CreateGameObject("Panel");
    auto& panelRect = panel.AddComponent<Engine::RectTransform>();
    panelRect.anchorMin = panelRect.anchorMax = {0, 0};
    panelRect.anchoredPosition = {500, 500};
    panelRect.sizeDelta = {200, 400};
    Engine::GameObject& button = Engine::CreateGameObject("Button", &panel);
    auto& buttonRect = button.AddComponent<Engine::RectTransform>();
    buttonRect.anchorMin = buttonRect.anchorMax = {0, 0};
    buttonRect.pivot = {0, 0};
    buttonRect.anchoredPosition = {0, 0};
    buttonRect.sizeDelta = {100, 100};

    EXPECT_EQ(UiView::DrawnRect(button), (Engine::Rect{400, 300, 100, 100}));
    // A folded panel (height scale 0) draws its children flat on its pivot line.
    panel.localScale = {1, 0, 1};
    EXPECT_EQ(UiView::DrawnRect(button), (Engine::Rect{400, 500, 100, 0}));
    // Half size about its own top-left pivot, inside a panel at full size.
    panel.localScale = {1, 1, 1};
    button.localScale = {0.5f, 0.5f, 1};
    EXPECT_EQ(UiView::DrawnRect(button), (Engine::Rect{400, 300, 50, 50}));
    // Both: the panel's scale applies about the panel's pivot, after the button's own.
    panel.localScale = {2, 2, 1};
    EXPECT_EQ(UiView::DrawnRect(button), (Engine::Rect{300, 100, 100, 100}));
    // A mirrored element still covers a rectangle of positive size.
    panel.localScale = {-1, 1, 1};
    button.localScale = {1, 1, 1};
    EXPECT_EQ(UiView::DrawnRect(button), (Engine::Rect{500, 300, 100, 100}));
    // An element without a rect transform is not UI.
    EXPECT_EQ(UiView::DrawnRect(Engine::CreateGameObject("World")), (Engine::Rect{}));
}
#endif
