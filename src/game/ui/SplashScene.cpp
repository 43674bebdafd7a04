#include "game/ui/SplashScene.h"

#include "game/tuning/RemoteConfigBootstrap.h"
#include "game/ui/SplashLoading.h"
#include "platform/engine/Application.h"
#include "platform/engine/Button.h"
#include "platform/engine/Image.h"
#include "platform/engine/RectTransform.h"
#include "platform/engine/Text.h"

namespace {

using Engine::GameObject;
using Engine::Vec2;

/// How long the splash bar takes to fill, in game seconds: long enough that a first
/// launch's consent form, which comes about two seconds after the policy, is answered
/// over the splash rather than over the first level's start screen.
constexpr float kLoadingDuration = 3.0f;

GameObject& Boxed(std::string name, GameObject* parent, Vec2 centre, Vec2 size)
{
    GameObject& o = Engine::CreateGameObject(std::move(name), parent);
    auto& rect = o.AddComponent<Engine::RectTransform>();
    rect.anchorMin = rect.anchorMax = {0, 0};
    rect.anchoredPosition = centre;
    rect.sizeDelta = size;
    return o;
}

Engine::Text& Label(std::string name, GameObject& parent, Vec2 centre, Vec2 size, std::string text, int fontSize)
{
    auto& label = Boxed(std::move(name), &parent, centre, size).AddComponent<Engine::Text>();
    label.text = std::move(text);
    label.fontSize = fontSize;
    label.color = {1, 1, 1, 1};
    label.alignment = Engine::TextAnchor::MiddleCenter;
    return label;
}

Engine::Image& Picture(std::string name, GameObject& parent, Vec2 centre, Vec2 size, std::string sprite)
{
    auto& image = Boxed(std::move(name), &parent, centre, size).AddComponent<Engine::Image>();
    image.sprite = std::move(sprite);
    return image;
}

} // namespace

void BuildSplashScene(Engine::Scene&)
{
    // The remote tuning readers live from the first scene: GameAnalytics starts here.
    RemoteConfigBootstrap::CreateReaders();
    GameObject& canvas = Engine::CreateGameObject("Canvas");
    auto& canvasRect = canvas.AddComponent<Engine::RectTransform>();
    canvasRect.anchorMin = {0, 0};
    canvasRect.anchorMax = {1, 1};
    canvasRect.sizeDelta = {0, 0};

    Picture("SplashBackground", canvas, {540, 960}, {1080, 1920}, "ui_splash_background");
    Label("SplashTitle", canvas, {540, 760}, {900, 200}, "FASHION DUEL", 96);
    Picture("LoadingBarBack", canvas, {540, 1500}, {800, 60}, "ui_bar_back");
    auto& fill = Picture("LoadingBarFill", canvas, {540, 1500}, {800, 60}, "ui_bar_fill");
    fill.type = Engine::ImageType::Filled;
    fill.fillMethod = Engine::FillMethod::Horizontal;
    fill.SetFillAmount(0);
    Label("LoadingText", canvas, {540, 1420}, {800, 80}, "LOADING...", 44);

    // Shows the splash again, as a tester would after changing a setting.
    GameObject& reload = Boxed("ReloadButton", &canvas, {960, 70}, {200, 90});
    reload.AddComponent<Engine::Image>().sprite = "ui_button";
    reload.AddComponent<Engine::Button>().onClick.Subscribe([] {
        auto& scenes = Engine::Application::Current().Scenes();
        if (const auto* active = scenes.GetActiveScene()) scenes.LoadScene(active->buildIndex);
    });
    Label("Caption", reload, {100, 45}, {200, 90}, "RELOAD", 32);

    // Bound before they wake, as a scene file would have them.
    // Its own root object: it outlives the splash.
    GameObject& fps = Boxed("FPSDisplay", nullptr, {140, 50}, {260, 60});
    fps.SetActive(false);
    auto& fpsDisplay = fps.AddComponent<FPSDisplay>();
    auto& fpsText = fps.AddComponent<Engine::Text>();
    fpsText.fontSize = 28;
    fpsText.color = {1, 1, 1, 1};
    fpsDisplay.fpsText = &fpsText;
    fps.SetActive(true);

    GameObject& loader = Engine::CreateGameObject("SplashLoading");
    loader.SetActive(false);
    auto& splash = loader.AddComponent<DummySplashLoading>();
    splash.fillImage = &fill;
    splash.loadingDuration = kLoadingDuration;
    loader.SetActive(true);
}
