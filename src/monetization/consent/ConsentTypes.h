#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Monetization::Runtime::Consent {

/// The outcome of one consent attempt.
enum class UMPStatus : std::int32_t
{
    HasConsent = 0,    // an earlier attempt completed; reported at once
    Timeout = 1,       // the timeout passed before a consent form had loaded
    UpdateError = 2,   // the consent-information update failed
    CanRequestAds = 3, // ads may be requested without a form
    LoadError = 4,
    ShowError = 5,
    ShowSuccess = 6, // the form was shown and dismissed without error
};

constexpr std::string_view ToString(UMPStatus status)
{
    switch (status) {
    case UMPStatus::HasConsent:
        return "HasConsent";
    case UMPStatus::Timeout:
        return "Timeout";
    case UMPStatus::UpdateError:
        return "UpdateError";
    case UMPStatus::CanRequestAds:
        return "CanRequestAds";
    case UMPStatus::LoadError:
        return "LoadError";
    case UMPStatus::ShowError:
        return "ShowError";
    case UMPStatus::ShowSuccess:
        return "ShowSuccess";
    }
    return "Unknown";
}

/// One result of a consent attempt: "OK", or the consent SDK's error text.
struct UMPResult
{
    UMPStatus Status = UMPStatus::HasConsent;
    std::string Message;

    UMPResult() = default;
    UMPResult(UMPStatus status, std::string message) : Status(status), Message(std::move(message)) {}
    friend bool operator==(const UMPResult&, const UMPResult&) = default;
};

/// What every partner SDK is told about the user's consent.
struct ConsentInfo
{
    bool IsEuropeArea = false;   // GDPR applies to the user
    bool IsPersonalized = false; // every purpose needed for personalised ads was granted

    ConsentInfo() = default;
    ConsentInfo(bool isEuropeArea, bool isPersonalized) : IsEuropeArea(isEuropeArea), IsPersonalized(isPersonalized)
    {}
    friend bool operator==(const ConsentInfo&, const ConsentInfo&) = default;
};

/// The region the consent SDK is told to simulate; Disabled sends an ordinary request.
enum class DebugGeography : std::int32_t
{
    Disabled = 0,
    GDPR = 1,
    Other = 2,
};

/// How the consent flow is set up ("Configurations/ConsentDebugging").
struct ConsentConfiguration
{
    static constexpr std::string_view kPath = "Configurations/ConsentDebugging";

    int UMPLoadingTimeout = 10; // seconds
    DebugGeography Geography = DebugGeography::Disabled;
    std::vector<std::string> DeviceIds{"SIMULATOR", "3F2A9C41D07B4E8A9F1C62B5E8D7A403",
                                       "A41C0E7B92D64F38B15E0C9A7D2F6E81"};

    /// The asset from the content pack, or the defaults when it is absent; a field of the
    /// wrong type keeps its default and is logged with its name.
    static ConsentConfiguration Load();
};

/// Tells one partner SDK the current consent.
class IConsentSettingsService
{
public:
    virtual ~IConsentSettingsService() = default;
    virtual void ApplySettings(const ConsentInfo& consentInfo) = 0;
};

/// A consent service whose attempts report texts.
class IUserMessagingPlatformService
{
public:
    using TextCallback = std::function<void(std::optional<std::string>)>; // none: success

    virtual ~IUserMessagingPlatformService() = default;
    virtual void Initialize(const ConsentConfiguration& settings, std::function<void(std::string)> onComplete) = 0;
    /// The callback receives null on success, else the error text.
    virtual void ShowPrivacyOptionsForm(TextCallback onComplete) = 0;
    virtual bool PrivacyOptionsRequired() = 0;
};

/// A consent service whose attempts report UMPResult values.
class IAdvanceUMPService : public IUserMessagingPlatformService
{
public:
    using IUserMessagingPlatformService::Initialize;
    virtual void Initialize(const ConsentConfiguration& settings, std::function<void(UMPResult)> onComplete) = 0;
};

} // namespace Monetization::Runtime::Consent
