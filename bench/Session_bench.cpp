#include "SimSession.h"

#include "platform/engine/ContentPack.h"
#include "platform/engine/SqliteStore.h"

#include <benchmark/benchmark.h>

#include <ctime>
#include <filesystem>
#include <sstream>

namespace {

double ProcessCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

/// A launch as a lab worker makes it for a player who has played before: one level, jsonl,
/// the device's own data folder.
FashionDuel::SimOptions LabLaunch(const std::filesystem::path& device, std::uint64_t seed)
{
    FashionDuel::SimOptions options;
    options.levels = 1;
    options.seed = seed;
    options.bot = "best";
    options.dataDir = device;
    options.format = FashionDuel::SimFormat::Jsonl;
    return options;
}

/// Plays a whole launch to its end, as the worker does between two measured starts.
bool PlayThrough(FashionDuel::SimSession& session)
{
    std::ostringstream out, err;
    while (!session.Done()) session.Step(out);
    return session.Finish(out, err, 0, [](const FashionDuel::SimReport&, std::ostream&) {}) == 0;
}

/// The CPU a launch costs before the game runs: SimSession::Start and the first frame, as
/// the lab's worker starts each session of a player. Arg 0: the first launch of a process
/// (the content's parsed files and the kept store connection dropped before each start);
/// arg 1: a later one (content parsed and the device's store opened by the launch before). The device has played a level already, as most of a
/// lab's sessions find it. `start_ms` is Start alone, `first_frame_ms` the first frame, and
/// `finish_ms` the closing (quit frame, save, teardown) after a short play, which is not in
/// the time.
void BM_SessionStart(benchmark::State& state)
{
    const bool later = state.range(0) != 0;
    const auto device = std::filesystem::temp_directory_path() / "fashion-duel-bench-session";
    std::filesystem::remove_all(device);
    Engine::ContentPack::ShareParsedFiles(true);
    // As the lab's worker runs its launches.
    Engine::SqliteStore::KeepClosedConnection(true);
    std::string error;
    {
        auto session = FashionDuel::SimSession::Start(LabLaunch(device, 1), Engine::Clock::Mode::Virtual, error);
        if (!session || !PlayThrough(*session)) {
            state.SkipWithError(session ? "the set-up launch failed" : error.c_str());
            return;
        }
    }
    double startSeconds = 0, firstFrameSeconds = 0, finishSeconds = 0;
    std::uint64_t seed = 2;
    for (auto _ : state) {
        if (!later) {
            Engine::ContentPack::ShareParsedFiles(false);
            Engine::ContentPack::ShareParsedFiles(true);
            Engine::SqliteStore::KeepClosedConnection(false);
            Engine::SqliteStore::KeepClosedConnection(true);
        }
        const double t0 = ProcessCpuSeconds();
        auto session = FashionDuel::SimSession::Start(LabLaunch(device, seed++), Engine::Clock::Mode::Virtual, error);
        const double t1 = ProcessCpuSeconds();
        if (!session) {
            state.SkipWithError(error.c_str());
            break;
        }
        std::ostringstream out, err;
        session->Step(out);
        const double t2 = ProcessCpuSeconds();
        state.SetIterationTime(t2 - t0);
        startSeconds += t1 - t0;
        firstFrameSeconds += t2 - t1;
        // A few seconds of the session, so that its closing saves what a session changes.
        for (int frame = 0; frame < 120 && !session->Done(); ++frame) session->Step(out);
        const double t3 = ProcessCpuSeconds();
        session->Finish(out, err, 0, [](const FashionDuel::SimReport&, std::ostream&) {});
        session.reset();
        finishSeconds += ProcessCpuSeconds() - t3;
    }
    const double n = static_cast<double>(state.iterations());
    if (n > 0) {
        state.counters["start_ms"] = startSeconds / n * 1e3;
        state.counters["first_frame_ms"] = firstFrameSeconds / n * 1e3;
        state.counters["finish_ms"] = finishSeconds / n * 1e3;
    }
    Engine::SqliteStore::KeepClosedConnection(false);
    std::filesystem::remove_all(device);
}
BENCHMARK(BM_SessionStart)->ArgName("later")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
