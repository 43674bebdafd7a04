#include "platform/engine/Application.h"
#include "platform/engine/Physics.h"
#include "platform/engine/Ui.h"

#include <benchmark/benchmark.h>
#include <string>

namespace {

/// A screen like the game's: a canvas with a few live buttons, beside `inactive` objects
/// under an inactive root (the level templates kept across scenes), each with a button.
void BuildScreen(int inactive)
{
    auto& canvas = Engine::CreateGameObject("Canvas");
    auto& rect = canvas.AddComponent<Engine::RectTransform>();
    rect.anchorMax = {1, 1};
    for (int i = 0; i < 12; ++i) {
        auto& o = Engine::CreateGameObject("Button " + std::to_string(i), &canvas);
        auto& r = o.AddComponent<Engine::RectTransform>();
        r.anchoredPosition = {static_cast<float>(40 * i), 100};
        r.sizeDelta = {60, 30};
        o.AddComponent<Engine::Button>();
    }
    auto& templates = Engine::CreateGameObject("Templates");
    templates.SetActive(false);
    for (int i = 0; i < inactive; ++i) {
        auto& o = Engine::CreateGameObject("Template " + std::to_string(i), &templates);
        o.AddComponent<Engine::RectTransform>();
        o.AddComponent<Engine::Button>();
    }
}

/// What a bot looks at each frame: every button a tap could reach. Flat in the number of
/// inactive objects.
void BM_TapTargets(benchmark::State& state)
{
    Engine::Application app;
    BuildScreen(static_cast<int>(state.range(0)));
    app.Step();
    std::vector<Engine::UiHit::Target> targets;
    for (auto _ : state) {
        Engine::UiHit::Targets(targets);
        benchmark::DoNotOptimize(targets.data());
    }
    if (targets.size() != 12) state.SkipWithError("expected the twelve live buttons");
}
BENCHMARK(BM_TapTargets)->Arg(0)->Arg(1200)->Arg(12000);

/// One engine frame after `state.range(0)` scenes of ten colliders came and went: flat in
/// the number of scenes.
void BM_FrameAfterScenes(benchmark::State& state)
{
    Engine::Application app;
    auto& gate = Engine::CreateGameObject("Gate");
    gate.AddComponent<Engine::Collider>().isTrigger = true;
    for (std::int64_t scene = 0; scene < state.range(0); ++scene) {
        auto& level = Engine::CreateGameObject("Level");
        for (int i = 0; i < 10; ++i) Engine::CreateGameObject("Part", &level).AddComponent<Engine::Collider>();
        app.Step();
        Engine::Destroy(&level);
        app.Step();
    }
    for (auto _ : state) app.Step();
}
BENCHMARK(BM_FrameAfterScenes)->Arg(10)->Arg(2000);

} // namespace
