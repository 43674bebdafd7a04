// The sandbox SDK thread's hand-over: what a frame with work due for the SDK's own thread
// costs the whole process (both threads), against the same work run on the main thread.
// Counters per hand-over: process CPU (µs) and context switches.

#include "platform/engine/Application.h"
#include "platform/sandbox/SandboxAdThread.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <ctime>

namespace {

double ProcessCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

long ContextSwitches()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_nvcsw + usage.ru_nivcsw;
}

// Arg: frames between hand-overs (the sim sees one about every 150 frames).
void HandOver(benchmark::State& state, bool onMain)
{
    Engine::Application app;
    auto thread = Sandbox::AdThread::Create("bench", nullptr);
    thread->SetEventsOnMainThread(onMain);
    const auto gap = static_cast<int>(state.range(0));
    long ran = 0;
    thread->Post(0, [&ran] { ++ran; }); // starts the thread
    app.Step();
    app.Step();
    const double cpuBefore = ProcessCpuSeconds();
    const long switchesBefore = ContextSwitches();
    for (auto _ : state) {
        thread->Post(0, [&ran] { ++ran; });
        for (int i = 0; i < gap; ++i) app.Step();
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["cpu_us_per_handover"] = (ProcessCpuSeconds() - cpuBefore) * 1e6 / n;
    state.counters["switches_per_handover"] = static_cast<double>(ContextSwitches() - switchesBefore) / n;
    if (ran != static_cast<long>(state.iterations()) + 1) state.SkipWithError("some work did not run");
    thread->Stop();
}

void BM_AdThreadHandOver(benchmark::State& state) { HandOver(state, false); }
void BM_AdThreadOnMainThread(benchmark::State& state) { HandOver(state, true); }
BENCHMARK(BM_AdThreadHandOver)->Arg(1)->Arg(150);
BENCHMARK(BM_AdThreadOnMainThread)->Arg(1)->Arg(150);

} // namespace
