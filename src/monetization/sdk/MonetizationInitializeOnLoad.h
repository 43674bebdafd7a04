#pragma once

#include "monetization/consent/ConsentTypes.h"

#include <string_view>

namespace Monetization::Runtime::Sdk {

/// The SDK's start-up. The app calls `Activate` before the first scene and
/// `OnGameInitialized` once the first scene is up; the rest follows on its own: the
/// privacy-policy panel (first launch only), consent one second after acceptance, then
/// analytics and ads at the first consent result. Main thread.
class MonetizationInitializeOnLoad
{
public:
    static constexpr std::string_view Version = "5.3.6";
    static constexpr std::string_view Release_Date = "December 26, 2025";
    static constexpr std::string_view kObjectName = "MonetizationObject";

    /// Counts the launch and creates the analytics networks. Once per process.
    static void Activate();
    /// Starts the SDK when the SDK configuration asks for it. Once per process.
    static void OnGameInitialized();
    /// Starts the SDK; a second call in the same process only warns, since starting twice
    /// would build a second SDK object and initialise the networks again.
    static void Initialize();
    /// Restarts the app-open grace period and opens the privacy policy in the browser; only
    /// http and https addresses are opened.
    static void VisitPrivacyPolicy();

    /// True once analytics and ads were initialised in this process.
    static bool SDKsFlag();
    /// True once Initialize ran in this process.
    static bool IsStarted();

private:
    struct State;
    static State& Current();
    static void InitializeRemoteConfig();
    static void LoadPrivacyPolicyPanel();
    static void OnAccepted();
    static void OnComplete(const Consent::UMPResult& result);
};

} // namespace Monetization::Runtime::Sdk
