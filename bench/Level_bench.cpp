#include "SimSession.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <sstream>

namespace {

/// One whole level played by the best bot, from the start screen to the next scene: the
/// baseline for per-level cost. Each iteration starts from a fresh data directory.
void BM_WholeLevel(benchmark::State& state)
{
    const auto dir = std::filesystem::temp_directory_path() / "fashion-duel-bench-level";
    std::int64_t frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove_all(dir);
        FashionDuel::SimOptions options;
        options.levels = 1;
        options.bot = "best";
        options.dataDir = dir;
        std::string error;
        auto session = FashionDuel::SimSession::Start(options, Engine::Clock::Mode::Virtual, error);
        if (!session) {
            state.SkipWithError(error.c_str());
            return;
        }
        session->app().Logger().SetEcho(false);
        std::ostringstream out;
        state.ResumeTiming();
        while (!session->Done()) session->Step(out);
        state.PauseTiming();
        frames += session->app().Time().frameCount();
        if (session->levelsPlayed() != 1) state.SkipWithError("the bot did not finish the level");
        session.reset();
        state.ResumeTiming();
    }
    state.counters["frames_per_level"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
    state.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_WholeLevel)->Unit(benchmark::kMillisecond);

} // namespace
