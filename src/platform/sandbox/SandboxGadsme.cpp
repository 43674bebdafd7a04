/*
 * Keeps the SDK's settings under a mutex, journals each change, and plays callbacks on background
 * threads. A simulated impression or failure goes through Deliver, which starts a thread once Init
 * has been called; that thread journals the callback and then raises the event. The threads
 * collect in callbacks_ until WaitForCallbacks or the destructor joins them.
 */
#include "platform/sandbox/SandboxGadsme.h"

#include "platform/engine/Application.h"

namespace Sandbox {

namespace {
void Journal(std::string_view call, nlohmann::ordered_json args)
{
    Engine::Application::Current().Journal().Record("Gadsme", call, std::move(args));
}
} // namespace

SandboxGadsme::~SandboxGadsme()
{
    // The threads use this object, and destroying a joinable std::thread ends the process, so they
    // are joined before any member goes away.
    WaitForCallbacks();
}

void SandboxGadsme::SetMainCamera(std::string_view cameraName)
{
    {
        std::lock_guard lock(mutex_);
        mainCamera_ = cameraName;
    }
    Journal("setMainCamera", {{"camera", cameraName}});
}

void SandboxGadsme::Init()
{
    {
        std::lock_guard lock(mutex_);
        initialized_ = true;
    }
    Journal("init", nlohmann::ordered_json::object());
}

void SandboxGadsme::SetGdprApplies(bool applies)
{
    {
        std::lock_guard lock(mutex_);
        gdprApplies_ = applies;
    }
    Journal("setGdprApplies", {{"applies", applies}});
}

void SandboxGadsme::SetGdprConsentString(std::string_view consent)
{
    {
        std::lock_guard lock(mutex_);
        gdprConsent_ = consent;
    }
    Journal("setGdprConsentString", {{"consent", consent}});
}

// Runs the callback on a new thread and hands it the journal. The thread holds a reference to that
// journal, so the journal must outlive it. Before Init it returns false and starts no thread.
template <class F> bool SandboxGadsme::Deliver(F&& callback)
{
    // The journal is taken here, on the calling thread, where the Application is current.
    Engine::Journal& journal = Engine::Application::Current().Journal();
    // Held while the thread is added, so WaitForCallbacks cannot swap the list halfway through.
    std::lock_guard lock(mutex_);
    if (!initialized_) return false;
    callbacks_.emplace_back([&journal, callback = std::forward<F>(callback)] { callback(journal); });
    return true;
}

bool SandboxGadsme::SimulateImpression(Partners::GadsmeImpression impression)
{
    return Deliver([this, impression = std::move(impression)](Engine::Journal& journal) {
        journal.Record("Gadsme", "impression",
                       {{"placementId", impression.placementId},
                        {"gameId", impression.gameId},
                        {"countryCode", impression.countryCode},
                        {"currency", impression.currency},
                        {"netRevenue", impression.netRevenue},
                        {"lineItemType", impression.lineItemType},
                        {"platform", impression.platform}});
        // Needs this-> because the captured impression hides the event member of the same name.
        // The entry is written first, so it precedes whatever the handlers journal.
        this->impression.Raise(impression);
    });
}

bool SandboxGadsme::SimulateAdContentFailed(std::string placementId)
{
    return Deliver([this, placementId = std::move(placementId)](Engine::Journal& journal) {
        journal.Record("Gadsme", "adContentFailed", {{"placementId", placementId}});
        adContentFailed.Raise(placementId);
    });
}

void SandboxGadsme::WaitForCallbacks()
{
    std::vector<std::thread> running;
    {
        std::lock_guard lock(mutex_);
        // The list is taken under the lock but joined outside it: a handler that calls
        // IsInitialized needs mutex_, and joining while holding it would deadlock. A callback
        // started after the swap is left for the next wait. A handler must not call this itself,
        // since its thread would be joining itself.
        running.swap(callbacks_);
    }
    for (auto& t : running)
        if (t.joinable()) t.join();
}

bool SandboxGadsme::IsInitialized() const
{
    std::lock_guard lock(mutex_);
    return initialized_;
}

std::string SandboxGadsme::MainCamera() const
{
    // Returns a copy made under the lock, so a later SetMainCamera cannot change it.
    std::lock_guard lock(mutex_);
    return mainCamera_;
}

bool SandboxGadsme::GdprApplies() const
{
    std::lock_guard lock(mutex_);
    return gdprApplies_;
}

std::string SandboxGadsme::GdprConsentString() const
{
    std::lock_guard lock(mutex_);
    return gdprConsent_;
}

} // namespace Sandbox
