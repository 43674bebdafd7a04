#pragma once

#include "platform/partners/MaxSdk.h"

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace Sandbox {

/// Our simulated MAX SDK, for now its event tracking, MREC placement and privacy flags:
/// every call goes to the partner journal as sdk "MAX" ("trackEvent", "updateMRecPosition",
/// "setDoNotSell", "setHasUserConsent"). Any thread.
class SandboxMaxSdk final : public Partners::IMaxSdk
{
public:
    void TrackEvent(std::string_view name, const std::map<std::string, std::string>& parameters) override;
    void UpdateMRecPosition(std::string_view adUnitId, Partners::MaxAdViewPosition position) override;
    void SetDoNotSell(bool doNotSell) override;
    void SetHasUserConsent(bool hasUserConsent) override;

    /// Where the MREC of `adUnitId` was last placed; empty when it never was.
    std::optional<Partners::MaxAdViewPosition> MRecPosition(std::string_view adUnitId) const;

private:
    mutable std::mutex mutex_;
    std::map<std::string, Partners::MaxAdViewPosition, std::less<>> mrecPositions_;
};

} // namespace Sandbox
