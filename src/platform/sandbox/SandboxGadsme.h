#pragma once

#include "platform/partners/Gadsme.h"

#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace Sandbox {

/// Our simulated Gadsme SDK. Every call goes to the partner journal as sdk "Gadsme", and
/// so does every callback it delivers. Once initialised it can be made to report a paid
/// impression or a failed placement: as the real SDK does, it raises the event on a thread
/// of its own. Those threads are joined by `WaitForCallbacks` and on destruction, which
/// must happen while its Application is alive (installing it in the Application does that).
class SandboxGadsme final : public Partners::IGadsme
{
public:
    ~SandboxGadsme() override;

    void SetMainCamera(std::string_view cameraName) override;
    void Init() override;
    void SetGdprApplies(bool applies) override;
    void SetGdprConsentString(std::string_view consent) override;

    /// Raises `impression` from a background thread. False, and nothing happens, before Init.
    bool SimulateImpression(Partners::GadsmeImpression impression);
    /// Raises `adContentFailed` for the placement from a background thread. False before Init.
    bool SimulateAdContentFailed(std::string placementId);
    /// Blocks until every callback started so far has been delivered.
    void WaitForCallbacks();

    bool IsInitialized() const;
    std::string MainCamera() const;
    bool GdprApplies() const;
    std::string GdprConsentString() const;

private:
    template <class F> bool Deliver(F&& callback);

    mutable std::mutex mutex_;
    bool initialized_ = false;
    std::string mainCamera_;
    bool gdprApplies_ = false;
    std::string gdprConsent_;
    std::vector<std::thread> callbacks_;
};

} // namespace Sandbox
