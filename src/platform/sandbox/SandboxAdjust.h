#pragma once

#include "platform/partners/Adjust.h"
#include "platform/sandbox/SandboxMainThreadQueue.h"

#include <mutex>
#include <optional>

namespace Sandbox {

class Scenario;

/// Our simulated Adjust: every call, and the attribution it delivers, goes to the partner
/// journal as sdk "Adjust". Start delivers the scenario's attribution to the configured
/// callbacks after its latency on the engine's real clock, on the main thread (the SDK
/// hands its callbacks to the engine's main loop). Calls before Start are journalled and
/// dropped. Any thread.
class SandboxAdjust final : public Partners::IAdjust
{
public:
    struct Options
    {
        /// What the attribution callback receives; none delivers no attribution at all.
        std::optional<Partners::AdjustAttribution> attribution = Organic();
        double attributionLatency = 1.5;

        static Partners::AdjustAttribution Organic();
        /// The knobs of the scenario's "Adjust" section; throws ScenarioError naming
        /// "Adjust.<key>" for a knob of the wrong type.
        static Options From(const Scenario& scenario);
    };

    SandboxAdjust() : SandboxAdjust(Options{}) {}
    explicit SandboxAdjust(Options options);

    void Start(Partners::AdjustConfig config) override;
    void TrackAdRevenue(const Partners::AdjustAdRevenue& revenue) override;
    void TrackThirdPartySharing(const Partners::AdjustThirdPartySharing& sharing) override;
    void TrackMeasurementConsent(bool consent) override;

    bool IsStarted() const;
    int StartCount() const;

private:
    bool Started() const;

    mutable std::mutex mutex_;
    Options options_;
    int starts_ = 0;
    MainThreadQueue queue_;
};

/// An attribution as the journal and AppMetrica show it: every field by name, null when missing.
nlohmann::ordered_json AttributionJson(const Partners::AdjustAttribution& attribution);

} // namespace Sandbox
