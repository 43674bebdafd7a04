// The SDK's per-frame dispatch: the idle dispatcher tick, enqueue-and-drain throughput
// against two other queues under the same producers, and the delayed-action walk.

#include "monetization/sdk/CustomDispatcher.h"
#include "monetization/sdk/PerformantParallelActions.h"
#include "monetization/sdk/ThreadDispatcher.h"
#include "platform/engine/Application.h"

#include <array>
#include <atomic>
#include <benchmark/benchmark.h>
#include <concurrentqueue/concurrentqueue.h>
#include <deque>
#include <functional>
#include <latch>
#include <mutex>
#include <thread>
#include <vector>

using Monetization::Runtime::Utilities::CustomDispatcher;
using Monetization::Runtime::Utilities::PerformantParallelActions;
using Monetization::Runtime::Utilities::ThreadDispatcher;

namespace {

// ---- The idle tick, which is what almost every frame costs.

void BM_EmptyLoop(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::ClobberMemory();
}
BENCHMARK(BM_EmptyLoop);

void BM_DispatcherIdleTick(benchmark::State& state)
{
    Engine::Application app;
    CustomDispatcher dispatcher;
    for (auto _ : state) {
        dispatcher.Tick();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DispatcherIdleTick);

// Through the static entry, as the SDK component ticks it: context lookup plus virtual call.
void BM_ThreadDispatcherIdleTick(benchmark::State& state)
{
    Engine::Application app;
    auto& tickable = ThreadDispatcher::GetTickable();
    for (auto _ : state) {
        tickable.Tick();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ThreadDispatcherIdleTick);

// ---- Enqueue and drain: P producers each send kPerProducer actions while the main
// thread drains until all have run. Every queue carries the same std::function, small
// enough to need no allocation of its own.

constexpr int kPerProducer = 50'000;

struct Counter
{
    long ran = 0;
};

template <class Queue> void RunProducers(benchmark::State& state, Queue& queue)
{
    const int producers = static_cast<int>(state.range(0));
    const long total = long{producers} * kPerProducer;
    for (auto _ : state) {
        Counter counter;
        std::latch start(producers + 1);
        std::vector<std::thread> threads;
        for (int p = 0; p < producers; ++p) {
            threads.emplace_back([&] {
                start.arrive_and_wait();
                for (int i = 0; i < kPerProducer; ++i)
                    queue.Push([c = &counter] { ++c->ran; });
            });
        }
        start.arrive_and_wait();
        while (counter.ran < total)
            queue.Drain();
        for (auto& t : threads)
            t.join();
    }
    state.SetItemsProcessed(state.iterations() * total);
}

struct DispatcherQueue
{
    CustomDispatcher dispatcher;
    void Push(std::function<void()> f) { dispatcher.Enqueue(std::move(f)); }
    void Drain() { dispatcher.Tick(); }
};

struct ConcurrentQueue
{
    moodycamel::ConcurrentQueue<std::function<void()>> queue;
    std::array<std::function<void()>, 256> batch;
    void Push(std::function<void()> f) { queue.enqueue(std::move(f)); }
    void Drain()
    {
        std::size_t n;
        while ((n = queue.try_dequeue_bulk(batch.begin(), batch.size())) > 0)
            for (std::size_t i = 0; i < n; ++i)
                batch[i]();
    }
};

// The plain way: one lock per action taken out.
struct MutexDeque
{
    std::mutex mutex;
    std::deque<std::function<void()>> queue;
    void Push(std::function<void()> f)
    {
        std::lock_guard lock(mutex);
        queue.push_back(std::move(f));
    }
    void Drain()
    {
        for (;;) {
            std::function<void()> f;
            {
                std::lock_guard lock(mutex);
                if (queue.empty()) return;
                f = std::move(queue.front());
                queue.pop_front();
            }
            f();
        }
    }
};

void BM_Drain_CustomDispatcher(benchmark::State& state)
{
    Engine::Application app;
    DispatcherQueue queue;
    RunProducers(state, queue);
}
void BM_Drain_ConcurrentQueue(benchmark::State& state)
{
    ConcurrentQueue queue;
    RunProducers(state, queue);
}
void BM_Drain_MutexDeque(benchmark::State& state)
{
    MutexDeque queue;
    RunProducers(state, queue);
}
BENCHMARK(BM_Drain_CustomDispatcher)->Arg(1)->Arg(4)->Arg(8)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Drain_ConcurrentQueue)->Arg(1)->Arg(4)->Arg(8)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Drain_MutexDeque)->Arg(1)->Arg(4)->Arg(8)->UseRealTime()->Unit(benchmark::kMillisecond);

// The same queues without contention: a batch of 1000 enqueued, then drained, on one thread.
template <class Queue> void RunBatches(benchmark::State& state, Queue& queue)
{
    Counter counter;
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i)
            queue.Push([c = &counter] { ++c->ran; });
        queue.Drain();
    }
    benchmark::DoNotOptimize(counter.ran);
    state.SetItemsProcessed(state.iterations() * 1000);
}
void BM_Batch_CustomDispatcher(benchmark::State& state)
{
    Engine::Application app;
    DispatcherQueue queue;
    RunBatches(state, queue);
}
void BM_Batch_ConcurrentQueue(benchmark::State& state)
{
    ConcurrentQueue queue;
    RunBatches(state, queue);
}
void BM_Batch_MutexDeque(benchmark::State& state)
{
    MutexDeque queue;
    RunBatches(state, queue);
}
BENCHMARK(BM_Batch_CustomDispatcher);
BENCHMARK(BM_Batch_ConcurrentQueue);
BENCHMARK(BM_Batch_MutexDeque);

// ---- Delayed actions: a tick with 8 actions pending (none due), and adding 8 due
// actions and running them in one tick.

void BM_DelayedActions_TickWith8Pending(benchmark::State& state)
{
    Engine::Application app;
    PerformantParallelActions actions;
    for (int i = 0; i < 8; ++i)
        actions.AddAction([] {}, 1e9f, {});
    for (auto _ : state) {
        actions.Tick();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DelayedActions_TickWith8Pending);

void BM_DelayedActions_Add8AndRunThem(benchmark::State& state)
{
    Engine::Application app;
    PerformantParallelActions actions;
    long ran = 0;
    for (auto _ : state) {
        for (int i = 0; i < 8; ++i)
            actions.AddAction([&ran] { ++ran; }, 0, {});
        actions.Tick();
    }
    benchmark::DoNotOptimize(ran);
    state.SetItemsProcessed(state.iterations() * 8);
}
BENCHMARK(BM_DelayedActions_Add8AndRunThem);

} // namespace
