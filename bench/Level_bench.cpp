#include "CountingAllocator.h"
#include "SimSession.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <sstream>
#include <vector>

namespace {

/// A quiet best-bot run of `levels` levels in a fresh data directory; null after reporting why.
std::unique_ptr<FashionDuel::SimSession> StartRun(benchmark::State& state, int levels, const std::filesystem::path& dir)
{
    std::filesystem::remove_all(dir);
    FashionDuel::SimOptions options;
    options.levels = levels;
    options.bot = "best";
    options.dataDir = dir;
    std::string error;
    auto session = FashionDuel::SimSession::Start(options, Engine::Clock::Mode::Virtual, error);
    if (!session) {
        state.SkipWithError(error.c_str());
        return nullptr;
    }
    session->app().Logger().SetEcho(false);
    return session;
}

/// Steps until one more level is played (or the run ends); false when it ended first.
bool PlayOneLevel(FashionDuel::SimSession& session, std::ostream& out)
{
    const int before = session.levelsPlayed();
    while (!session.Done() && session.levelsPlayed() == before) session.Step(out);
    return session.levelsPlayed() > before;
}

double ThreadCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

constexpr int kAllocationLevels = 5;

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

/// One whole level played by the best bot, from the start screen to the next scene: the
/// baseline for per-level cost. Each iteration starts from a fresh data directory.
void BM_WholeLevel(benchmark::State& state)
{
    const auto dir = std::filesystem::temp_directory_path() / "fashion-duel-bench-level";
    std::int64_t frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto session = StartRun(state, 1, dir);
        if (!session) return;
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

/// The flatness of a long run: one run of N levels, the CPU time of each level measured on
/// its own; the counters compare the median of the first ten levels with that of the last
/// ten. A cost that grows with the run shows as a ratio above 1.
void BM_LevelFlatness(benchmark::State& state)
{
    const int levels = static_cast<int>(state.range(0));
    const auto dir = std::filesystem::temp_directory_path() / "fashion-duel-bench-flatness";
    std::vector<double> perLevel;
    for (auto _ : state) {
        auto session = StartRun(state, levels, dir);
        if (!session) return;
        std::ostringstream out;
        perLevel.clear();
        for (int i = 0; i < levels; ++i) {
            const double start = ThreadCpuSeconds();
            if (!PlayOneLevel(*session, out)) {
                state.SkipWithError("the bot did not finish the run");
                return;
            }
            perLevel.push_back(ThreadCpuSeconds() - start);
            out.str({});
        }
    }
    const auto n = static_cast<std::ptrdiff_t>(std::min<std::size_t>(10, perLevel.size()));
    const double first = Median({perLevel.begin(), perLevel.begin() + n});
    const double last = Median({perLevel.end() - n, perLevel.end()});
    state.counters["first_levels_ms"] = first * 1e3;
    state.counters["last_levels_ms"] = last * 1e3;
    state.counters["last_vs_first"] = first > 0 ? last / first : 0;
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_LevelFlatness)->Arg(500)->Iterations(1)->Unit(benchmark::kSecond);

/// Allocations (calls of operator new, any thread) per frame while the bot plays, after a
/// first level that warms the caches up. Each iteration is one further level.
void BM_AllocationsPerFrame(benchmark::State& state)
{
    const auto dir = std::filesystem::temp_directory_path() / "fashion-duel-bench-allocations";
    auto session = StartRun(state, 1 + kAllocationLevels, dir);
    if (!session) return;
    std::ostringstream out;
    PlayOneLevel(*session, out);
    std::uint64_t allocations = 0;
    std::int64_t frames = 0;
    for (auto _ : state) {
        const auto allocationsBefore = Bench::Allocations();
        const auto framesBefore = session->app().Time().frameCount();
        if (!PlayOneLevel(*session, out)) {
            state.SkipWithError("the bot did not finish the level");
            return;
        }
        allocations += Bench::Allocations() - allocationsBefore;
        frames += session->app().Time().frameCount() - framesBefore;
    }
    state.counters["allocations_per_frame"] = frames > 0 ? static_cast<double>(allocations) / static_cast<double>(frames) : 0;
    state.counters["frames"] = static_cast<double>(frames);
    session.reset();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_AllocationsPerFrame)->Iterations(kAllocationLevels)->Unit(benchmark::kMillisecond);

} // namespace
