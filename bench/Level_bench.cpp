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

double CpuSeconds(clockid_t clock)
{
    timespec ts{};
    clock_gettime(clock, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

double ThreadCpuSeconds() { return CpuSeconds(CLOCK_THREAD_CPUTIME_ID); }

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

/// The CPU cost of one frame while the best bot plays with the default sandbox, after a
/// first level that warms the caches up; each iteration is one further level.
/// `frame_us`: the main thread's CPU time per frame of SimSession::Step, which is the whole
/// frame as `sim` runs it: the bot's look at the screen and its taps, the engine's frame
/// (components, physics, animators, cameras, routines, scene loads), the game, the SDK,
/// the sandbox partners' main-thread work (their device ticks and the calls the game
/// makes into them) and the level reporter. `paused_frames` of the `frames` ran behind a
/// full-screen ad (device ticks only, each going straight to the ad's next change).
/// `worker_us_per_frame` is what the sandbox partners' own threads spent meanwhile, per
/// frame; it is not in `frame_us`. Timed per level, so that reading the clocks costs nothing.
void BM_GameFrame(benchmark::State& state)
{
    const auto dir = std::filesystem::temp_directory_path() / "fashion-duel-bench-frame";
    auto session = StartRun(state, 1 + kAllocationLevels, dir);
    if (!session) return;
    std::ostringstream out;
    PlayOneLevel(*session, out);
    Engine::Application& app = session->app();
    double mainSeconds = 0, workerSeconds = 0;
    std::int64_t frames = 0, pausedFrames = 0;
    for (auto _ : state) {
        const int before = session->levelsPlayed();
        const double processStart = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        const double threadStart = ThreadCpuSeconds();
        while (!session->Done() && session->levelsPlayed() == before) {
            pausedFrames += app.isPaused() || !app.isFocused() ? 1 : 0;
            ++frames;
            session->Step(out);
        }
        const double thread = ThreadCpuSeconds() - threadStart;
        mainSeconds += thread;
        workerSeconds += CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - processStart - thread;
        if (session->levelsPlayed() == before) {
            state.SkipWithError("the bot did not finish the level");
            return;
        }
        out.str({});
    }
    const auto n = static_cast<double>(frames);
    state.counters["frame_us"] = n > 0 ? mainSeconds * 1e6 / n : 0;
    state.counters["worker_us_per_frame"] = n > 0 ? workerSeconds * 1e6 / n : 0;
    state.counters["frames"] = n;
    state.counters["paused_frames"] = static_cast<double>(pausedFrames);
    session.reset();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_GameFrame)->Iterations(kAllocationLevels)->Unit(benchmark::kMillisecond);

} // namespace
