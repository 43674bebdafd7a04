#pragma once

#include "monetization/ads/AdRevenueInfo.h"

#include <string_view>

namespace Monetization::Runtime::Ads {

/// Where a banner sits on the screen; the numbers are the stored values.
enum class BannerPosition
{
    Top = 0,
    TopLeft = 1,
    TopRight = 2,
    Bottom = 3,
    BottomLeft = 4,
    BottomRight = 5,
    Center = 6,
};

/// Where an MREC sits on the screen; the numbers are the stored values.
enum class MRecPosition
{
    Top = 0,
    TopLeft = 1,
    TopRight = 2,
    Bottom = 3,
    BottomLeft = 4,
    BottomRight = 5,
    Center = 6,
    CenterLeft = 7,
    CenterRight = 8,
};

/// `Adaptive`: the width of the screen, height chosen by the network.
enum class BannerSize
{
    Adaptive = 0,
    Simple_320x50 = 1,
};

constexpr std::string_view ToString(BannerPosition position)
{
    switch (position) {
    case BannerPosition::Top: return "Top";
    case BannerPosition::TopLeft: return "TopLeft";
    case BannerPosition::TopRight: return "TopRight";
    case BannerPosition::Bottom: return "Bottom";
    case BannerPosition::BottomLeft: return "BottomLeft";
    case BannerPosition::BottomRight: return "BottomRight";
    case BannerPosition::Center: return "Center";
    }
    return "Unknown";
}

constexpr std::string_view ToString(MRecPosition position)
{
    switch (position) {
    case MRecPosition::Top: return "Top";
    case MRecPosition::TopLeft: return "TopLeft";
    case MRecPosition::TopRight: return "TopRight";
    case MRecPosition::Bottom: return "Bottom";
    case MRecPosition::BottomLeft: return "BottomLeft";
    case MRecPosition::BottomRight: return "BottomRight";
    case MRecPosition::Center: return "Center";
    case MRecPosition::CenterLeft: return "CenterLeft";
    case MRecPosition::CenterRight: return "CenterRight";
    }
    return "Unknown";
}

constexpr std::string_view ToString(BannerSize size)
{
    switch (size) {
    case BannerSize::Adaptive: return "Adaptive";
    case BannerSize::Simple_320x50: return "Simple_320x50";
    }
    return "Unknown";
}

} // namespace Monetization::Runtime::Ads
