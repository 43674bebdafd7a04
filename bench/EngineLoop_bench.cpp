#include "platform/engine/Application.h"
#include "platform/engine/SqliteStore.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

constexpr int kObjects = 100;
constexpr int kComponentsPerObject = 3;
constexpr int kRoutines = 100;

int g_updates = 0;

/// A component with per-frame work of the size a small gameplay script does.
class Spinner : public Engine::Component
{
public:
    float angle = 0;

protected:
    void Update() override
    {
        angle += 90.0f * Engine::Application::Current().Time().deltaTime();
        if (angle > 360.0f) angle -= 360.0f;
        ++g_updates;
    }
};

Engine::Routine EveryFrame(int& counter)
{
    for (;;) {
        ++counter;
        co_await Engine::NextFrame{};
    }
}

/// Frames per second of the bare engine loop in virtual time: 100 objects with three
/// updating components each, and 100 routines resumed every frame. Items are frames.
void EngineLoop(benchmark::State& state)
{
    Engine::Application app;
    int resumed = 0;
    for (int i = 0; i < kObjects; ++i) {
        auto& object = Engine::CreateGameObject("Object " + std::to_string(i));
        for (int c = 0; c < kComponentsPerObject; ++c)
            object.AddComponent<Spinner>();
        if (i < kRoutines) object.GetComponent<Spinner>()->StartRoutine(EveryFrame(resumed));
    }
    app.Step(); // Start runs in the first frame
    const int resumedBefore = resumed;
    const int updatesBefore = g_updates;
    for (auto _ : state)
        app.Step();
    state.SetItemsProcessed(state.iterations());
    // Shows the routines really ran each frame (kRoutines).
    state.counters["resumes_per_frame"] =
        static_cast<double>(resumed - resumedBefore) / static_cast<double>(state.iterations());
    state.counters["updates_per_frame"] =
        static_cast<double>(g_updates - updatesBefore) / static_cast<double>(state.iterations());
}
BENCHMARK(EngineLoop);

/// The cost of one durable write to the device store (WAL, synchronous=NORMAL).
void SqliteStoreSetInt(benchmark::State& state)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "fd-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        state.SkipWithError("cannot create a temporary directory");
        return;
    }
    const std::filesystem::path dir = pattern;
    {
        std::string error;
        auto store = Engine::SqliteStore::Open(dir / Engine::SqliteStore::kFileName, error);
        if (!store) {
            state.SkipWithError(error.c_str());
        } else {
            int value = 0;
            for (auto _ : state)
                store->SetInt("VornPrefs_SessionCount", ++value);
            state.SetItemsProcessed(state.iterations());
            if (!store->lastError().empty()) state.SkipWithError(store->lastError().c_str());
        }
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}
BENCHMARK(SqliteStoreSetInt);

} // namespace
