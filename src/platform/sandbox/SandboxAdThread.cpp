#include "platform/sandbox/SandboxAdThread.h"

#include "platform/engine/Application.h"
#include "platform/sandbox/SandboxDueWork.h"

#include <linux/futex.h>
#include <pthread.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <limits>

namespace Sandbox {

namespace {

static_assert(sizeof(std::atomic<std::uint32_t>) == sizeof(std::uint32_t) &&
              std::atomic<std::uint32_t>::is_always_lock_free);

// Sleeps while `word` still holds `expected` (or until a wake; callers look again).
void FutexWait(std::atomic<std::uint32_t>& word, std::uint32_t expected)
{
    syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word), FUTEX_WAIT_PRIVATE, expected, nullptr, nullptr, 0);
}

void FutexWakeAll(std::atomic<std::uint32_t>& word)
{
    syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word), FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0);
}

} // namespace

std::shared_ptr<AdThread> AdThread::Create(std::string sdk, std::function<void(double now)> onFrame,
                                           std::function<double()> onFrameDue)
{
    auto thread = std::make_shared<AdThread>(std::move(sdk));
    thread->onFrame_ = std::move(onFrame);
    thread->onFrameDue_ = std::move(onFrameDue);
    auto& app = Engine::Application::Current();
    // The tick keeps the thread: its owner stops it before letting go, and a stopped
    // thread's frame returns at once. Holding it strongly spares every frame a weak lock.
    // A device tick: the SDK's thread goes on while the game is paused (behind its own ad).
    app.AddDeviceTick(
        Engine::Application::Phase::Input,
        [thread, &app] { thread->RunFrame(app.Time().realtime() + 1e-9, app.isPaused() || !app.isFocused()); },
        [thread, &app] { return thread->NextDue(app.isPaused() || !app.isFocused()); });
    return thread;
}

double AdThread::NextDue(bool backgrounded) const
{
    double next = onFrameDue_ ? onFrameDue_() : std::numeric_limits<double>::infinity();
    std::lock_guard lock(mutex_);
    if (stopping_) return std::numeric_limits<double>::infinity();
    if (mainQueued_.load(std::memory_order_relaxed)) return 0;
    if (!(hold_ && backgrounded)) next = std::min(next, earliestDue_.load(std::memory_order_relaxed));
    return next;
}

namespace {
constexpr double kNever = std::numeric_limits<double>::infinity();
}

AdThread::AdThread(std::string sdk) : sdk_(std::move(sdk)), earliestDue_(kNever) {}

AdThread::~AdThread() { Stop(); }

void AdThread::Post(double delay, std::function<void()> work)
{
    const double now = Engine::Application::Current().Time().realtime();
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    const double due = now + std::max(0.0, delay);
    waiting_.push_back({due, nextOrder_++, std::move(work)});
    if (due < earliestDue_.load(std::memory_order_relaxed))
        earliestDue_.store(due, std::memory_order_release);
    // Started with the first post, so a process that never asks for ads runs no thread.
    if (!worker_.joinable()) worker_ = std::thread([self = shared_from_this()] { self->WorkerLoop(); });
}

void AdThread::PostMain(std::function<void()> work)
{
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    onMain_.push_back(std::move(work));
    mainQueued_.store(true, std::memory_order_release);
}

void AdThread::SetEventsOnMainThread(bool onMain)
{
    std::lock_guard lock(mutex_);
    eventsOnMain_ = onMain;
}

void AdThread::SetHoldWhileBackgrounded(bool hold)
{
    std::lock_guard lock(mutex_);
    hold_ = hold;
}

std::size_t AdThread::Pending() const
{
    std::lock_guard lock(mutex_);
    return waiting_.size() + onMain_.size();
}

bool AdThread::OnSandboxThread() const
{
    std::lock_guard lock(mutex_);
    return worker_.joinable() && worker_.get_id() == std::this_thread::get_id();
}

void AdThread::RunBatch(std::vector<Item>& batch)
{
    for (auto& item : batch) {
        try {
            item.work();
        } catch (const std::exception& e) {
            Engine::Application::Current().Journal().Record(sdk_, "callbackThrew", {{"what", e.what()}});
        } catch (...) {
            Engine::Application::Current().Journal().Record(sdk_, "callbackThrew",
                                                            {{"what", "an exception of unknown type"}});
        }
    }
}

void AdThread::RunFrame(double now, bool backgrounded)
{
    if (stopping_) return;
    if (mainQueued_.load(std::memory_order_acquire)) {
        std::vector<std::function<void()>> mainWork;
        {
            std::lock_guard lock(mutex_);
            if (stopping_) return;
            mainWork.swap(onMain_);
            mainQueued_.store(false, std::memory_order_relaxed);
        }
        for (auto& work : mainWork) work();
    }
    if (onFrame_) onFrame_(now);
    // Most frames nothing is due: they take no lock and cost no allocation.
    if (stopping_ || earliestDue_.load(std::memory_order_acquire) > now) return;
    std::unique_lock lock(mutex_);
    if (stopping_ || (hold_ && backgrounded)) return;
    // handed_ is the main thread's between hand-overs, and keeps its room from one to the next.
    earliestDue_.store(TakeDue(waiting_, now, handed_), std::memory_order_relaxed);
    if (handed_.empty()) return;
    const bool onMain = eventsOnMain_;
    if (!onMain) KeepWorkerOnThisCpu();
    lock.unlock();
    if (onMain) {
        RunBatch(handed_);
        handed_.clear();
        return;
    }
    // The frame goes on once the sandbox thread has run all of it (or dropped it on a stop).
    // Stopped already, from another thread: the sandbox thread may be gone, and no one to wait for.
    const std::uint32_t handed = Advance();
    if (!(handed & kStopBit)) AwaitChange(handed, ~kStopBit);
}

void AdThread::KeepWorkerOnThisCpu()
{
    // Then the hand-over wakes the sandbox thread where this one is about to sleep, a switch
    // on one CPU, where it would otherwise wake another CPU: several times the cost, more
    // in a virtual machine. Under the mutex and before a stop, the sandbox thread is alive
    // (it ends only once it sees the stop). Set only when this thread has moved; a failure
    // (a CPU the process may not use) costs only the cheaper hand-over.
    const int cpu = sched_getcpu();
    if (cpu < 0 || cpu == workerCpu_ || !worker_.joinable()) return;
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    pthread_setaffinity_np(worker_.native_handle(), sizeof(set), &set);
    workerCpu_ = cpu;
}

std::uint32_t AdThread::Advance()
{
    std::uint32_t value = turn_.load(std::memory_order_relaxed);
    std::uint32_t next;
    do {
        next = (value & kStopBit) | ((value + 1) & ~kStopBit);
    } while (!turn_.compare_exchange_weak(value, next, std::memory_order_seq_cst, std::memory_order_relaxed));
    // Against the sleeper's count taken before its last look at the word: one of the two
    // sees the other, so no wake is lost and none is made for nobody.
    if (sleepers_.load(std::memory_order_seq_cst) > 0) FutexWakeAll(turn_);
    return next;
}

std::uint32_t AdThread::AwaitChange(std::uint32_t seen, std::uint32_t mask)
{
    // No spinning first: measured, a spin costs more CPU than the sleep it saves, as the
    // other side takes longer to be woken than a sleep costs (BM_AdThreadHandOver).
    for (;;) {
        std::uint32_t value = turn_.load(std::memory_order_acquire);
        if ((value & mask) != (seen & mask)) return value;
        sleepers_.fetch_add(1, std::memory_order_seq_cst);
        value = turn_.load(std::memory_order_seq_cst);
        if ((value & mask) == (seen & mask)) FutexWait(turn_, value);
        sleepers_.fetch_sub(1, std::memory_order_relaxed);
    }
}

void AdThread::WorkerLoop()
{
    // The thread starts before its first hand-over can: the word is still at its start then,
    // or carries a stop.
    std::uint32_t seen = 0;
    for (;;) {
        const std::uint32_t value = AwaitChange(seen, ~0u);
        if (value & kStopBit) {
            // Stopped before running what was handed: dropped, and the frame let go.
            if (value & 1) {
                handed_.clear();
                Advance();
            }
            return;
        }
        RunBatch(handed_);
        handed_.clear();
        seen = Advance();
        if (seen & kStopBit) return; // stopped by its own work
    }
}

void AdThread::Stop()
{
    std::thread worker;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        waiting_.clear();
        onMain_.clear();
        mainQueued_ = false;
        earliestDue_ = kNever;
        worker = std::move(worker_);
    }
    // handed_ is left to its owner of the moment: the sandbox thread drops it when it sees the stop.
    turn_.fetch_or(kStopBit, std::memory_order_seq_cst);
    if (sleepers_.load(std::memory_order_seq_cst) > 0) FutexWakeAll(turn_);
    if (!worker.joinable()) return;
    // Stopped from its own work: the thread ends after this batch.
    if (worker.get_id() == std::this_thread::get_id())
        worker.detach();
    else
        worker.join();
}

} // namespace Sandbox
