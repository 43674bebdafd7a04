#pragma once

#include "platform/partners/PlayReview.h"

#include <cstdint>
#include <random>

namespace Sandbox {

class Scenario;

/// Our simulated store review: each step ends after its latency on the engine's real clock
/// with the outcome the scenario's "PlayReview" section gives. Requests, launches and the
/// completion of each are journalled as sdk "PlayReview" (the completion when the caller
/// first finds the step done). A launch with a ticket this sandbox never issued, or one
/// already used, ends with InvalidRequest. Main thread, as the caller polls.
class SandboxPlayReview final : public Partners::IPlayReview
{
public:
    struct Options
    {
        Partners::ReviewErrorCode requestOutcome = Partners::ReviewErrorCode::NoError;
        Partners::ReviewErrorCode launchOutcome = Partners::ReviewErrorCode::NoError;
        double latency = 0.3;
        /// Up to this much extra latency, from the sandbox's own stream.
        double latencyJitter = 0.2;
        std::uint64_t seed = 1;

        /// Throws ScenarioError naming "PlayReview.<key>" for a knob of the wrong type or value.
        static Options From(const Scenario& scenario);
    };

    SandboxPlayReview();
    explicit SandboxPlayReview(Options options);

    std::shared_ptr<Partners::IReviewRequest> RequestReviewFlow() override;
    std::shared_ptr<Partners::IReviewOperation> LaunchReviewFlow(const Partners::PlayReviewInfo& info) override;

    int Requests() const { return requests_; }
    int Launches() const { return launches_; }

private:
    double Due();

    Options options_;
    std::mt19937_64 random_;
    std::uint64_t nextTicket_ = 1;
    std::uint64_t openTicket_ = 0;
    int requests_ = 0;
    int launches_ = 0;
};

} // namespace Sandbox
