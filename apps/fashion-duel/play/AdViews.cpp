#include "play/AdViews.h"

#include "monetization/sdk/AdUnitsConfiguration.h"
#include "platform/engine/Application.h"
#include "platform/partners/Partners.h"
#include "platform/sandbox/SandboxAdNetwork.h"
#include "platform/sandbox/SandboxMaxSdk.h"

#include <optional>
#include <typeinfo>

namespace FashionDuel::Play {

namespace {
// A 320x50 banner and a 300x250 MREC at the 1080-pixel screen's density (about 2.6).
constexpr float kBannerHeight = 150;
constexpr Engine::Vec2 kMrecSize{790, 660};
constexpr float kMargin = 24;
} // namespace

Engine::Rect AdViewRect(bool mrec, Partners::MaxAdViewPosition position, Engine::Vec2 screen)
{
    using P = Partners::MaxAdViewPosition;
    const Engine::Vec2 size = mrec ? kMrecSize : Engine::Vec2{screen.x, kBannerHeight};
    float x = (screen.x - size.x) / 2, y = (screen.y - size.y) / 2;
    switch (position) {
    case P::TopLeft:
    case P::CenterLeft:
    case P::BottomLeft:
        x = mrec ? kMargin : 0;
        break;
    case P::TopRight:
    case P::CenterRight:
    case P::BottomRight:
        x = screen.x - size.x - (mrec ? kMargin : 0);
        break;
    default:
        break;
    }
    switch (position) {
    case P::TopLeft:
    case P::TopCenter:
    case P::TopRight:
        y = mrec ? kMargin : 0;
        break;
    case P::BottomLeft:
    case P::BottomCenter:
    case P::BottomRight:
        y = screen.y - size.y - (mrec ? kMargin : 0);
        break;
    default:
        break;
    }
    return {x, y, size.x, size.y};
}

std::vector<AdViewBox> VisibleAdViews(Engine::Vec2 screen)
{
    std::vector<AdViewBox> boxes;
    VisibleAdViews(screen, boxes);
    return boxes;
}

void VisibleAdViews(Engine::Vec2 screen, std::vector<AdViewBox>& out)
{
    out.clear();
    if (Sandbox::VisibleAdOverlay()) return; // the full-screen ad's activity covers them
    // SandboxMaxSdk is final, so its type alone tells; a dynamic_cast every frame costs more.
    auto& installed = Partners::Get<Partners::IMaxSdk>();
    if (typeid(installed) != typeid(Sandbox::SandboxMaxSdk)) return;
    auto* max = static_cast<Sandbox::SandboxMaxSdk*>(&installed);
    // Read once per run: the asset does not change while the game runs. The bot asks every
    // frame, so the banner's and the MREC's unit ids are looked up here once, not per call.
    struct Units
    {
        std::optional<std::string> banner, mrec;
        Units()
        {
            using Monetization::Runtime::Ads::AdFormat;
            const auto max = Monetization::Runtime::Configurations::AdUnitsConfiguration::Load().Applovin;
            Monetization::Runtime::Configurations::AdNetworkInfo::AdUnitIdInfo info;
            if (max.TryGetAdUnitInfo(AdFormat::Banner, info)) banner = info.AdUnitId;
            if (max.TryGetAdUnitInfo(AdFormat::MRec, info)) mrec = info.AdUnitId;
        }
    };
    const auto& units = Engine::Application::Current().Context<Units>();
    for (bool mrec : {false, true}) {
        const auto& unit = mrec ? units.mrec : units.banner;
        if (!unit) continue;
        const auto view = max->AdView(mrec ? Partners::MaxAdFormat::MRec : Partners::MaxAdFormat::Banner, *unit);
        if (!view || !view->visible || !view->loaded) continue;
        out.push_back({AdViewRect(mrec, view->position, screen), mrec ? "MAX MREC" : "MAX Banner", mrec});
    }
}

bool OnAdView(const std::vector<AdViewBox>& boxes, Engine::Vec2 at)
{
    for (const auto& box : boxes)
        if (box.rect.Contains(at)) return true;
    return false;
}

} // namespace FashionDuel::Play
