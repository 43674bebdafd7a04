#include "game/core/SuperLevelVCManager.h"

#include "game/core/GameConstants.h"
#include "game/tuning/MyAdsManager.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/RectTransform.h"
#include "platform/engine/Rendering.h"
#include "platform/engine/Text.h"
#include "platform/engine/Tween.h"
#include "platform/partners/GameAnalytics.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

struct SuperLevelVCStatics
{
    bool manuallyEnterace = false;
    Engine::Ref<SuperLevelVCManager> instance;
};

namespace {

constexpr int kRankStepPerPass = 25;
constexpr int kStarsPerPass = 250;

void SetActive(const Engine::Ref<Engine::GameObject>& o, bool on)
{
    if (o) o->SetActive(on);
}

Engine::RectTransform* RectOf(const Engine::Ref<Engine::GameObject>& o)
{
    return o ? o->GetComponent<Engine::RectTransform>() : nullptr;
}

int FirstIndexOf(const std::vector<int>& sorted, int value)
{
    return static_cast<int>(std::lower_bound(sorted.begin(), sorted.end(), value) - sorted.begin());
}

float Len(Engine::Vec2 v)
{
    return std::hypot(v.x, v.y);
}

/// The point at `progress` (0..1) along a polyline, at an even speed over its length.
Engine::Vec2 AlongPath(const std::vector<Engine::Vec2>& points, float progress)
{
    float total = 0;
    for (std::size_t i = 1; i < points.size(); ++i) total += Len(points[i] - points[i - 1]);
    if (points.size() < 2 || total <= 0) return points.back();
    float left = std::clamp(progress, 0.0f, 1.0f) * total;
    for (std::size_t i = 1; i < points.size(); ++i) {
        const float segment = Len(points[i] - points[i - 1]);
        if (left <= segment && segment > 0) return points[i - 1] + (points[i] - points[i - 1]) * (left / segment);
        left -= segment;
    }
    return points.back();
}

/// Moves a UI element's anchored position to `to` over `seconds`, tied to the element.
void Slide(Engine::GameObject& o, Engine::Vec2 to, float seconds)
{
    auto* rect = o.GetComponent<Engine::RectTransform>();
    if (!rect) return;
    Engine::Ref<Engine::RectTransform> r(rect);
    auto from = std::make_shared<Engine::Vec2>();
    Engine::Tweens::To(
        [r, from] {
            if (r) *from = r->anchoredPosition;
            return 0.0f;
        },
        [r, from, to](float t) {
            if (r) r->anchoredPosition = *from + (to - *from) * t;
        },
        1.0f, seconds)
        ->SetTarget(o);
}

} // namespace

bool& SuperLevelVCManager::manuallyEnterace()
{
    return Engine::Application::Current().Context<SuperLevelVCStatics>().manuallyEnterace;
}

SuperLevelVCManager* SuperLevelVCManager::Instance()
{
    return Engine::Application::Current().Context<SuperLevelVCStatics>().instance.Get();
}

int SuperLevelVCManager::RankBase(int firstStepValue, int passes)
{
    const long long base = static_cast<long long>(firstStepValue) - static_cast<long long>(kRankStepPerPass) * passes;
    return static_cast<int>(std::clamp<long long>(base, 1, firstStepValue < 1 ? 1 : firstStepValue));
}

Engine::Vec2 SuperLevelVCManager::StepPosition(int step) const
{
    if (step < 0 || step >= Steps()) return {};
    auto* rect = RectOf(lastRamp[static_cast<std::size_t>(step)]);
    return rect ? rect->anchoredPosition : Engine::Vec2{};
}

void SuperLevelVCManager::PlayParticles()
{
    if (!player) return;
    auto* holder = player->GetChild(1);
    if (auto* fx = holder ? holder->GetComponent<Engine::ParticleSystem>() : nullptr) fx->Play();
}

void SuperLevelVCManager::Start()
{
    Engine::Application::Current().Context<SuperLevelVCStatics>().instance = this;
    Invoke("ActivateBtn", 5, [this] { ActivateBtn(); });
    auto& record = GameConstants::Instance();
    const int passes = std::max(record.curTrackRepCount, 0);

    temp1stValue = RankBase(_1stStepValue, passes);
    const std::size_t labels = stepValues.size();
    for (std::size_t j = 0; j + 1 < labels; ++j) {
        if (auto& label = stepValues[labels - 1 - j])
            label->text = std::to_string(GameConstants::SaturatingAdd(temp1stValue, static_cast<int>(j)));
    }

    if (playerStarsText) playerStarsText->text = std::to_string(record.gameStarsCounts);
    opponentsStarsCount.resize(lastRamp.size());
    for (std::size_t i = 0; i < lastRamp.size(); ++i) {
        int& count = opponentsStarsCount[i];
        count = GameConstants::SaturatingAdd(count, GameConstants::SaturatingMul(kStarsPerPass, passes));
        auto* holder = lastRamp[i] ? lastRamp[i]->GetChild(0) : nullptr;
        auto* textObject = holder ? holder->GetChild(0) : nullptr;
        if (auto* text = textObject ? textObject->GetComponent<Engine::Text>() : nullptr)
            text->text = std::to_string(count);
    }

    opponentsStarsCount.push_back(record.gameStarsCounts);
    std::sort(opponentsStarsCount.begin(), opponentsStarsCount.end());
    indexCount = FirstIndexOf(opponentsStarsCount, record.gameStarsCounts);
    record.curposIndex_Event = indexCount;

    const int k = std::max(indexCount - 1, 0);
    if (auto* marker = RectOf(player); marker && k < Steps()) marker->anchoredPosition = StepPosition(k);
    if (k > 1) {
        const Engine::Vec2 below = StepPosition(k - 1);
        if (k > 2)
            if (auto* r = RectOf(lastRamp[static_cast<std::size_t>(k - 1)])) r->anchoredPosition = StepPosition(k - 2);
        if (k < Steps())
            if (auto* r = RectOf(lastRamp[static_cast<std::size_t>(k)])) r->anchoredPosition = below;
    } else if (k < Steps()) {
        SetActive(lastRamp[static_cast<std::size_t>(k)], false);
    }

    Partners::Get<Partners::IGameAnalytics>().NewDesignEvent("RankingScene:Level_" +
                                                             std::to_string(record.selectedLevel));
    MoveToTargetPoint();
}

void SuperLevelVCManager::MoveToTargetPoint()
{
    // Once per visit: the pending stars are spent at the first climb.
    if (moved_ || Entries() == 0) return;
    moved_ = true;
    auto& record = GameConstants::Instance();
    // Cleared at once, so that leaving early, a save or a kill during the climb cannot
    // count them again; the climb animates from this copy.
    const int earned = std::max(record.earnedCoinslastMatch, 0);
    record.earnedCoinslastMatch = 0;
    record.gameStarsCounts = GameConstants::SaturatingAdd(record.gameStarsCounts, earned);
    SetActive(stars, earned > 0);
    if (stars)
        if (auto* text = stars->GetComponentInChildren<Engine::Text>(true)) text->text = "+" + std::to_string(earned);
    if (playerStarsText) playerStarsText->text = std::to_string(record.gameStarsCounts);

    const int mine = std::clamp(indexCount, 0, Entries() - 1);
    opponentsStarsCount[static_cast<std::size_t>(mine)] = record.gameStarsCounts;
    std::sort(opponentsStarsCount.begin(), opponentsStarsCount.end());
    indexCount = std::clamp(FirstIndexOf(opponentsStarsCount, record.gameStarsCounts), 0, Steps());
    Engine::Debug::Log("index Count -> " + std::to_string(indexCount));

    StartRoutine(Climb());

    if (indexCount >= Steps() / 2 && temp1stValue > 2)
        record.curTrackRepCount = GameConstants::SaturatingAdd(record.curTrackRepCount, 1);
}

Engine::Routine SuperLevelVCManager::Climb()
{
    co_await Engine::WaitForSeconds{2};
    co_await Engine::WaitForSeconds{0.5f};
    const int from = GameConstants::Instance().curposIndex_Event;
    path.clear();
    for (int step = std::max(from + 1, 0); step <= indexCount - 1 && step < Steps(); ++step)
        path.push_back(StepPosition(step));
    const bool top = indexCount >= Entries() - 1;
    if (top)
        if (auto* crown = RectOf(crownPosition)) path.push_back(crown->anchoredPosition);

    if (indexCount != from && path.size() > 1) {
        PlayParticles();
        SetActive(player, false);
    }
    if (path.empty()) {
        MovePlayer();
    } else if (auto* marker = RectOf(player)) {
        co_await Engine::WaitForSeconds{0.2f};
        std::vector<Engine::Vec2> route{marker->anchoredPosition};
        route.insert(route.end(), path.begin(), path.end());
        Engine::Ref<Engine::RectTransform> moving(marker);
        Engine::Ref<SuperLevelVCManager> self(this);
        const float seconds = static_cast<float>(indexCount - from + 1) * 0.15f;
        Engine::Tweens::To([] { return 0.0f; },
                           [moving, route](float t) {
                               if (moving) moving->anchoredPosition = AlongPath(route, t);
                           },
                           1.0f, std::max(seconds, 0.15f))
            ->SetEase(Engine::Ease::Linear)
            ->SetTarget(*player)
            ->OnComplete([self] {
                if (!self) return;
                self->Invoke("MovePlayer", 0.5f, [self] {
                    if (self) self->MovePlayer();
                });
                const int i = self->indexCount;
                for (auto [step, to] : {std::pair{i - 1, i - 2}, std::pair{i - 2, i - 3}}) {
                    if (step < 0 || to < 0 || step >= self->Steps()) continue;
                    if (auto& o = self->lastRamp[static_cast<std::size_t>(step)])
                        Slide(*o, self->StepPosition(to), 0.5f);
                }
                SetActive(self->stars, false);
            });
    }
    co_await Engine::WaitForSeconds{1};
}

void SuperLevelVCManager::MovePlayer()
{
    PlayParticles();
    if (animator) animator->SetBool("winDance", true);
    SetActive(player, true);
    if (indexCount >= Entries() - 1) {
        SetActive(trackCrown, false);
        SetActive(playerCrown, true);
    }
    Settle();
}

void SuperLevelVCManager::Settle()
{
    if (settled_ || !moved_) return;
    settled_ = true;
    auto& record = GameConstants::Instance();
    if (indexCount >= Entries() - 1) record.gameStarsCounts = 0;
    record.curposIndex_Event = indexCount;
    if (indexCount >= Steps() - 1) {
        if (temp1stValue <= 2) {
            record.curTrackRepCount = 0;
            record.curEventIndex = GameConstants::SaturatingAdd(record.curEventIndex, 1);
        }
        record.curposIndex_Event = 0;
    }
}

void SuperLevelVCManager::ActivateBtn()
{
    SetActive(newBattleBtn, true);
}

void SuperLevelVCManager::NextLevel()
{
    if (leaving_) return;
    leaving_ = true;
    // Leaving before the marker arrives still keeps what the climb earned.
    Settle();
    if (manuallyEnterace())
        if (auto* ads = MyAdsManager::InstanceIfAlive()) ads->ShowInterstitial();
    manuallyEnterace() = false;
    Engine::Application::Current().Scenes().LoadScene("Gameplay");
}
