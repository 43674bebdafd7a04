#include "game/core/WinPointerCurved.h"

#include "game/core/GameManager.h"
#include "game/core/WinMultiplier.h"
#include "platform/engine/Application.h"
#include "platform/engine/ContentPack.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/RectTransform.h"
#include "platform/engine/Text.h"

#include <cmath>
#include <numbers>
#include <string>

void WinPointerCurved::OnEnable()
{
    // Each showing starts the swing at the left edge.
    elapsed_ = 0;
    zone_ = -1;
    Sweep();
}

void WinPointerCurved::Update()
{
    if (_Pannel && _Pannel->m_stop) return;
    elapsed_ += Engine::Application::Current().Time().deltaTimeExact();
    Sweep();
}

float WinPointerCurved::ProgressAt(double seconds) const
{
    if (!(sweepSeconds > 0)) return 0;
    // Out along the scale and back again.
    const double phase = std::fmod(seconds / sweepSeconds, 2.0);
    const float linear = static_cast<float>(phase < 1 ? phase : 2 - phase);
    return Engine::Evaluate(sweepEase, linear);
}

int WinPointerCurved::ZoneAt(float progress) const
{
    if (zones.empty()) return -1;
    for (std::size_t i = 0; i < zones.size(); ++i)
        if (progress < zones[i].until) return static_cast<int>(i);
    return static_cast<int>(zones.size()) - 1;
}

void WinPointerCurved::Sweep()
{
    const float progress = ProgressAt(elapsed_);
    const float degrees = (progress - 0.5f) * arcDegrees;
    const float radians = degrees * std::numbers::pi_v<float> / 180;
    // The tip runs along the curve above the hub; screen y grows downward.
    if (auto* rect = GetComponent<Engine::RectTransform>())
        rect->anchoredPosition = {radius * std::sin(radians), -radius * std::cos(radians)};
    gameObject().localEulerAngles.z = -degrees;

    const int zone = ZoneAt(progress);
    if (zone < 0 || zone == zone_) return;
    zone_ = zone;
    Muptiplier(zones[static_cast<std::size_t>(zone)].multiplier);
}

void WinPointerCurved::Muptiplier(float a)
{
    auto* gm = GameManager::Instance();
    const int winnerScore = gm ? gm->winnerScore : 0;
    const int coins = static_cast<int>(std::trunc(static_cast<float>(winnerScore) * a));
    if (_Pannel) {
        if (_Pannel->multiplyCoinsText) _Pannel->multiplyCoinsText->text = std::to_string(coins);
        _Pannel->multiplyVal = a;
    }
    Engine::Debug::LogFormat("Multiplier->{}{}", a, coins);
}

std::vector<WinPointerCurved::Zone> WinPointerCurved::ZonesFrom(const Engine::ContentReader& list)
{
    std::vector<Zone> out;
    float previous = 0;
    for (auto& entry : list.Elements()) {
        const Zone zone{entry.Required<float>("until"), entry.Required<float>("multiplier")};
        if (!(zone.until > previous && zone.until <= 1))
            entry.Field("until").Fail(
                "expected a number above the previous zone's end and at most 1, found " +
                entry.Field("until").Json().dump());
        if (!(zone.multiplier > 0 && zone.multiplier <= kMaxMultiplier))
            entry.Field("multiplier")
                .Fail("expected a multiplier above 0 and at most 100, found " +
                      entry.Field("multiplier").Json().dump());
        previous = zone.until;
        out.push_back(zone);
    }
    if (out.empty()) list.Fail("expected at least one zone");
    if (previous < 1) list.Fail("the last zone must end at 1, so that the whole scale pays");
    return out;
}
