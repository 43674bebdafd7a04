#pragma once

#include "platform/partners/Partners.h"

#include <map>
#include <string>
#include <string_view>

namespace Partners {

/// Where MAX places an ad view (banner or MREC) on the screen.
enum class MaxAdViewPosition
{
    TopLeft,
    TopCenter,
    TopRight,
    Centered,
    CenterLeft,
    CenterRight,
    BottomLeft,
    BottomCenter,
    BottomRight,
};

inline std::string_view ToString(MaxAdViewPosition position)
{
    switch (position) {
    case MaxAdViewPosition::TopLeft:
        return "TopLeft";
    case MaxAdViewPosition::TopCenter:
        return "TopCenter";
    case MaxAdViewPosition::TopRight:
        return "TopRight";
    case MaxAdViewPosition::Centered:
        return "Centered";
    case MaxAdViewPosition::CenterLeft:
        return "CenterLeft";
    case MaxAdViewPosition::CenterRight:
        return "CenterRight";
    case MaxAdViewPosition::BottomLeft:
        return "BottomLeft";
    case MaxAdViewPosition::BottomCenter:
        return "BottomCenter";
    case MaxAdViewPosition::BottomRight:
        return "BottomRight";
    }
    return "Unknown";
}

/// The MAX ad mediation SDK. It holds only what the game calls directly (event tracking
/// and moving the MREC); the ad formats join this interface when the SDK's MAX adapters
/// are built, so that one installed implementation serves both. Any thread.
class IMaxSdk
{
public:
    virtual ~IMaxSdk() = default;

    static IMaxSdk& Null();

    /// MAX's event tracking: an event name with its parameters (possibly none).
    virtual void TrackEvent(std::string_view name, const std::map<std::string, std::string>& parameters) = 0;
    /// Moves the MREC of `adUnitId` to `position`.
    virtual void UpdateMRecPosition(std::string_view adUnitId, MaxAdViewPosition position) = 0;
    /// The privacy flags MAX passes to its networks.
    virtual void SetDoNotSell(bool doNotSell) = 0;
    virtual void SetHasUserConsent(bool hasUserConsent) = 0;
};

class NullMaxSdk final : public IMaxSdk
{
public:
    void TrackEvent(std::string_view, const std::map<std::string, std::string>&) override {}
    void UpdateMRecPosition(std::string_view, MaxAdViewPosition) override {}
    void SetDoNotSell(bool) override {}
    void SetHasUserConsent(bool) override {}
};

inline IMaxSdk& IMaxSdk::Null()
{
    static NullMaxSdk sdk;
    return sdk;
}

} // namespace Partners
