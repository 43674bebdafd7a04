#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Sandbox {

/// A sandbox SDK's own thread (the ad networks', the consent SDK's), deterministic in virtual
/// time: work posted with a delay becomes due on the engine's real clock; each frame the main thread hands what is due to
/// the sandbox thread (in due order, ties in posting order) and waits until it has run, so
/// a run is the same for a given seed. With events on the main thread the due work runs
/// on the main thread instead.
///
/// While the game is paused (for instance behind this SDK's own full-screen ad) the thread
/// goes on: it is a device tick of the engine.
///
/// Holding: while `holdWhileBackgrounded` is set and the app is paused or unfocused, due
/// work stays queued and is delivered on the first frame back in the foreground.
///
/// Teardown: the owner calls Stop() (the running thread keeps this object alive until
/// then, the frame tick until the application goes); it drops what is queued and joins
/// the thread. Work that runs after its owner is
/// gone must check its owner itself (capture a weak pointer).
class AdThread : public std::enable_shared_from_this<AdThread>
{
public:
    /// Main thread, with an Application current; `sdk` names the journal entries of a
    /// callback that throws. `onFrame` runs on the main thread each frame before the due
    /// work is handed over (with the real time).
    /// `onFrameDue` says when `onFrame` next has something to do (real time, infinity for
    /// nothing), so that a paused frame in virtual time can go straight there.
    static std::shared_ptr<AdThread> Create(std::string sdk, std::function<void(double now)> onFrame,
                                            std::function<double()> onFrameDue = {});
    ~AdThread();
    AdThread(const AdThread&) = delete;
    AdThread& operator=(const AdThread&) = delete;

    /// Any thread: runs `work` on the sandbox thread `delay` real seconds from now.
    void Post(double delay, std::function<void()> work);
    /// Any thread: runs `work` on the main thread at the start of the next frame.
    void PostMain(std::function<void()> work);

    void SetEventsOnMainThread(bool onMain);
    void SetHoldWhileBackgrounded(bool hold);
    /// Work waiting for its time (both queues).
    std::size_t Pending() const;
    /// True on the sandbox thread while it runs posted work.
    bool OnSandboxThread() const;

    void Stop();

    explicit AdThread(std::string sdk); // use Create

private:
    struct Item
    {
        double due;
        std::uint64_t order;
        std::function<void()> work;
    };

    void RunFrame(double now, bool backgrounded);
    double NextDue(bool backgrounded) const;
    void WorkerLoop();
    void RunBatch(std::vector<Item>& batch);
    /// Main thread, under the mutex: keeps the sandbox thread on this thread's CPU.
    void KeepWorkerOnThisCpu();
    /// Moves `turn_` on by one, keeping its stop bit, and wakes whoever sleeps on it.
    std::uint32_t Advance();
    /// Sleeps until `turn_` differs from `seen` in the bits of `mask`; returns its new value.
    std::uint32_t AwaitChange(std::uint32_t seen, std::uint32_t mask);

    std::string sdk_;
    std::function<void(double)> onFrame_;
    std::function<double()> onFrameDue_;
    mutable std::mutex mutex_;
    std::vector<Item> waiting_;
    // The hand-over, without the mutex: `turn_` counts hand-overs and their ends (odd while
    // the sandbox thread runs `handed_`, even while the main thread owns it), with kStopBit
    // set by Stop. Each side sleeps on the word itself (a futex), and a side that changes it
    // calls the kernel only when the other one sleeps, so a hand-over costs one wake each way.
    static constexpr std::uint32_t kStopBit = 1u << 31;
    std::atomic<std::uint32_t> turn_ = 0;
    std::atomic<int> sleepers_ = 0;
    std::vector<Item> handed_; // filled by the main thread; run and cleared by the sandbox thread
    std::vector<std::function<void()>> onMain_;
    // Written under the mutex, read by each frame without it: most frames nothing is queued
    // for the main thread and nothing is due. Work handed over posts before the hand-over
    // ends, so the next frame sees it; a post from another thread is seen by the next frame.
    std::atomic<bool> mainQueued_ = false;
    std::atomic<double> earliestDue_; // of waiting_; infinity when it is empty
    std::uint64_t nextOrder_ = 0;
    std::atomic<bool> stopping_ = false;
    bool eventsOnMain_ = false;
    bool hold_ = false;
    std::thread worker_;
    // The one CPU the sandbox thread may run on (-1: any), the one the main thread last
    // handed over from. Threads started from its work inherit that CPU.
    int workerCpu_ = -1;
};

} // namespace Sandbox
