#include "Bot.h"

#include "game/core/GameConstants.h"
#include "platform/engine/Application.h"
#include "platform/engine/Button.h"
#include "platform/engine/RectTransform.h"
#include "platform/engine/Screen.h"
#include "platform/engine/UiHit.h"
#include "platform/partners/Partners.h"
#include "platform/partners/Ump.h"
#include "platform/sandbox/SandboxAdNetwork.h"
#include "platform/sandbox/SandboxUmp.h"
#include "play/AdViews.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <typeinfo>

namespace FashionDuel {

namespace {

// Reaction times to a new screen or panel (see the README): a simple visual reaction is
// about 0.2-0.3 s, a choice among several buttons takes longer (Hick-Hyman), and the
// Keystroke-Level Model's mental preparation before an action is 1.35 s; response times
// are right-skewed, commonly fitted by a lognormal.

/// Always option A, always applied; takes every rewarded offer. A practised player.
class BestBot : public Bot
{
public:
    explicit BestBot(std::uint64_t seed) : Bot("best", seed) {}
    ReactionTime Reaction() const override { return {1.0, 0.35, 0.4, 2.5}; }
    int PickOption() override { return 0; }
    bool Applies() override { return true; }
    bool TakesRewardedOffers() override { return true; }
    int PickFinalAction(int) override { return 0; }
    double EarlyCloseChance() override { return 0.05; }
};

/// Any option; sometimes lets the countdown run out; offers by chance.
class RandomBot : public Bot
{
public:
    explicit RandomBot(std::uint64_t seed) : Bot("random", seed) {}
    ReactionTime Reaction() const override { return {1.35, 0.45, 0.4, 4.0}; }
    int PickOption() override { return Draw(3); }
    bool Applies() override { return Chance(0.75); }
    bool TakesRewardedOffers() override { return Chance(0.5); }
    int PickFinalAction(int count) override { return Draw(count); }
    double EarlyCloseChance() override { return 0.25; }
};

/// Never presses an option: every gate's countdown closes its panel.
class IdleBot : public Bot
{
public:
    explicit IdleBot(std::uint64_t seed) : Bot("idle", seed) {}
    ReactionTime Reaction() const override { return {1.35, 0.45, 0.4, 4.0}; }
    int PickOption() override { return -1; }
    bool Applies() override { return false; }
    bool TakesRewardedOffers() override { return false; }
    int PickFinalAction(int) override { return 0; }
    double EarlyCloseChance() override { return 0; }
};

bool Has(const std::vector<Engine::Button*>& live, std::string_view name)
{
    return std::any_of(live.begin(), live.end(), [&](Engine::Button* b) { return b->gameObject().name() == name; });
}

Engine::Button* Find(const std::vector<Engine::Button*>& live, std::string_view name)
{
    for (auto* b : live)
        if (b->gameObject().name() == name) return b;
    return nullptr;
}

bool Contains(std::string_view s, std::string_view part) { return s.find(part) != std::string_view::npos; }

bool Under(const Engine::GameObject& o, const Engine::GameObject* root)
{
    for (const Engine::GameObject* at = &o; at; at = at->parent())
        if (at == root) return true;
    return false;
}

bool UnderNamed(const Engine::GameObject& o, std::string_view name)
{
    for (const Engine::GameObject* at = &o; at; at = at->parent())
        if (at->name() == name) return true;
    return false;
}

/// Buttons a person would press to move on from a screen, most wanted first.
const char* const kMoveOn[] = {"TapToPlayButton", "NextLevelButton", "NextBattleButton", "ContinueButton",
                               "LeaveButton",     "RestartButton",   "CloseButton"};

} // namespace

std::unique_ptr<Bot> Bot::Create(std::string_view name, std::uint64_t seed)
{
    if (name == "best") return std::make_unique<BestBot>(seed);
    if (name == "random") return std::make_unique<RandomBot>(seed);
    if (name == "idle") return std::make_unique<IdleBot>(seed);
    return nullptr;
}

const std::vector<std::string>& Bot::Names()
{
    static const std::vector<std::string> names{"best", "random", "idle"};
    return names;
}

double Bot::DrawReaction()
{
    // Box-Muller from two 53-bit uniform draws: the same numbers from every standard library.
    auto unit = [this] { return (static_cast<double>(reactionRandom_() >> 11) + 1.0) * 0x1.0p-53; }; // (0, 1]
    const double u = unit(), v = unit();
    const double normal = std::sqrt(-2.0 * std::log(u)) * std::cos(2.0 * std::numbers::pi * v);
    const ReactionTime r = Reaction();
    const double k = reactionScale_;
    return std::clamp(k * r.median * std::exp(r.sigma * normal), k * r.shortest, k * r.longest);
}

Engine::Button* Bot::Choose(Engine::Application& app, const std::vector<Engine::Button*>& live)
{
    const double now = app.Time().realtime();
    // The same button is not pressed twice within a second: a second press should not be needed.
    auto fresh = [&](Engine::Button* b) {
        return b && !(b->gameObject().name() == lastPressed_ && now - lastPressAt_ < 1.0);
    };

    // A gate's selection panel: pick, then apply.
    if (Has(live, "OptionAButton")) {
        if (!pickedThisGate_) {
            gatePick_ = PickOption();
            pickedThisGate_ = true;
            if (gatePick_ >= 0) {
                static const char* const options[] = {"OptionAButton", "OptionBButton", "OptionCButton"};
                return Find(live, options[gatePick_]);
            }
            return nullptr;
        }
        if (gatePick_ >= 0 && Has(live, "ApplyButton")) {
            const bool apply = Applies();
            if (!apply) gatePick_ = -1;
            return apply ? Find(live, "ApplyButton") : nullptr;
        }
        return nullptr;
    }
    pickedThisGate_ = false;

    // Rewarded offers: try them when the strategy says so, but never wait on one. Until ads
    // pay, an accepted offer stays open; ignoring it is the way on.
    for (auto [apply, ignore] : {std::pair{"PerfectDressApplyButton", "PerfectDressIgnoreButton"},
                                 std::pair{"SpacialItemApplyButton", "SpacialItemIgnoreButton"}}) {
        if (!Has(live, ignore)) continue;
        if (lastPressed_ != apply && WantsOffers() && fresh(Find(live, apply))) return Find(live, apply);
        return Find(live, ignore);
    }

    // The final move: one of the unlocked ones.
    auto& actions = actions_;
    actions.clear();
    for (auto* b : live)
        if (Contains(b->gameObject().name(), "FinalAction")) actions.push_back(b);
    if (!actions.empty()) return actions[static_cast<std::size_t>(PickFinalAction(static_cast<int>(actions.size())))];

    // Claiming the victory coins: multiplied after a rewarded video, or plain.
    if (Has(live, "ClaimButton")) {
        if (WantsOffers() && lastPressed_ != "ClaimMultipliedButton" && Has(live, "ClaimMultipliedButton"))
            return Find(live, "ClaimMultipliedButton");
        return Find(live, "ClaimButton");
    }

    if (auto* b = metaScreens_.Choose(live, GameConstants::Instance().selectedLevel, WantsOffers(),
                                      [this](int n) { return Draw(n); }))
        return b;
    if (metaScreens_.Waiting()) return nullptr;
    for (const char* name : kMoveOn)
        if (auto* b = Find(live, name); fresh(b)) return b;
    // Anything that dismisses a panel (rating, concept, no thanks).
    for (auto* b : live) {
        const auto& n = b->gameObject().name();
        if ((Contains(n, "Close") || Contains(n, "Ignore") || Contains(n, "NoThanks") || Contains(n, "Later")) &&
            fresh(b))
            return b;
    }
    return nullptr;
}

std::optional<Engine::Button*> Bot::StartUpAnswer(Engine::Application& app, const std::vector<Engine::Button*>& live)
{
    std::string screen;
    Engine::Button* answer = nullptr;
    // SandboxUmp is final, so its type alone tells; a dynamic_cast every frame costs more.
    auto& installed = Partners::Get<Partners::IUmp>();
    auto* ump = typeid(installed) == typeid(Sandbox::SandboxUmp) ? static_cast<Sandbox::SandboxUmp*>(&installed) : nullptr;
    if (const Engine::GameObject* form = ump ? ump->VisibleForm() : nullptr) {
        screen = form->name();
        for (auto* b : live)
            if (Under(b->gameObject(), form) && b->gameObject().name() == ump->BotAnswerButton()) answer = b;
    } else {
        for (auto* b : live)
            if (UnderNamed(b->gameObject(), kPrivacyPanel)) {
                screen = kPrivacyPanel;
                if (b->gameObject().name() == kPrivacyAccept) answer = b;
            }
    }
    if (screen.empty()) {
        startUpScreen_.clear();
        return std::nullopt;
    }
    const double now = app.Time().realtime();
    if (screen != startUpScreen_) {
        startUpScreen_ = screen;
        startUpSince_ = now;
        startUpReaction_ = DrawReaction();
    }
    if (now - startUpSince_ < startUpReaction_ || !answer) return nullptr;
    // Once tapped, the next look at a start-up screen starts afresh.
    startUpScreen_.clear();
    return answer;
}

std::optional<Engine::Button*> Bot::AdAnswer(Engine::Application& app)
{
    Engine::GameObject* overlay = Sandbox::VisibleAdOverlay();
    const auto state = Sandbox::VisibleAdState();
    if (!overlay || !state) {
        adSeen_ = 0;
        return std::nullopt;
    }
    const double now = app.Time().realtime();
    auto draw = [this](double low, double high) {
        return low + (high - low) * static_cast<double>(adRandom_() % 1000) / 1000.0;
    };
    if (adSeen_ != overlay->instanceId()) {
        adSeen_ = overlay->instanceId();
        adCloseAt_ = -1;
        adLeavesEarly_ = state->kind == Sandbox::AdKind::Rewarded && !state->rewardEarned &&
                         static_cast<double>(adRandom_() % 1000) < EarlyCloseChance() * 1000;
        // Someone who gives up on a video does so a few seconds in.
        if (adLeavesEarly_) adCloseAt_ = now + draw(1.0, 4.0);
    }
    const bool closable = state->kind == Sandbox::AdKind::Rewarded ? state->rewardEarned || adLeavesEarly_
                                                                   : state->closeInteractable;
    if (!closable) return nullptr;
    if (adCloseAt_ < 0) adCloseAt_ = now + draw(0.3, kAdCloseReaction);
    if (now < adCloseAt_) return nullptr;
    auto* closeObject = overlay->Find(Sandbox::AdOverlayNames::kCloseButton);
    auto* close = closeObject ? closeObject->GetComponent<Engine::Button>() : nullptr;
    if (!close || !close->IsInteractable()) return nullptr;
    // Pressed once; the overlay goes with the press.
    adCloseAt_ = now + kAdCloseReaction;
    return close;
}

double Bot::NextActionAt() const
{
    if (adSeen_ != 0 && adCloseAt_ >= 0) return adCloseAt_;
    return std::numeric_limits<double>::infinity();
}

std::vector<Engine::Vec2> Bot::Decide(Engine::Application& app, bool playLevels)
{
    // Only what a tap at the button's centre would reach counts: nothing covers it, neither
    // the game's own panels nor a banner or MREC, which take a person's taps for the ad.
    Engine::UiHit::Targets(targets_);
    // Asking the ad SDK where its views are costs more than the rest of a quiet frame: only
    // when there is a button they could cover.
    if (!targets_.empty()) {
        const Engine::Screen& screen = Engine::Screen::Get();
        Play::VisibleAdViews({static_cast<float>(screen.width), static_cast<float>(screen.height)}, adViews_);
    }
    const auto& adViews = adViews_;
    live_.clear();
    for (std::size_t i = 0; i < targets_.size(); ++i) {
        const Engine::Rect& r = targets_[i].rect;
        const Engine::Vec2 centre{r.x + r.width / 2, r.y + r.height / 2};
        if (Play::OnAdView(adViews, centre)) continue;
        std::size_t top = targets_.size();
        while (top-- > i)
            if (targets_[top].rect.Contains(centre)) break;
        if (top == i) live_.push_back(targets_[i].button);
    }
    // In the order the buttons were made, which is how the choices below break ties.
    std::sort(live_.begin(), live_.end(), [](const Engine::Button* a, const Engine::Button* b) {
        const auto oa = a->gameObject().instanceId(), ob = b->gameObject().instanceId();
        return oa != ob ? oa < ob : a->instanceId() < b->instanceId();
    });
    auto tapOn = [](Engine::Button* b) -> std::vector<Engine::Vec2> {
        const Engine::Rect r = b->gameObject().GetComponent<Engine::RectTransform>()->ScreenRect();
        return {{r.x + r.width / 2, r.y + r.height / 2}};
    };
    // Nobody touches a game that is in the background; behind an ad only the ad is touched.
    if ((app.isPaused() || !app.isFocused()) && !Sandbox::VisibleAdOverlay()) return {};
    if (auto startUp = StartUpAnswer(app, live_)) return *startUp ? tapOn(*startUp) : std::vector<Engine::Vec2>{};
    // A full-screen ad covers everything: it is closed (or sat through) before anything else.
    if (auto ad = AdAnswer(app)) return *ad ? tapOn(*ad) : std::vector<Engine::Vec2>{};
    // The splash has nothing to press; the levels are left alone when not asked for.
    const auto* scene = app.Scenes().GetActiveScene();
    if (!playLevels || (scene && scene->name == "Splash")) return {};
    const double now = app.Time().realtime();
    // The same buttons on the same objects, none renamed, show the same names as last time:
    // the names need no sorting and comparing (ids are never reused).
    liveKeys_.clear();
    for (auto* b : live_) liveKeys_.push_back({b->instanceId(), b->gameObject().renames()});
    bool changed = false;
    if (liveKeys_ != lastLiveKeys_) {
        liveNames_.clear();
        for (auto* b : live_) liveNames_.push_back(&b->gameObject().name());
        std::sort(liveNames_.begin(), liveNames_.end(),
                  [](const std::string* a, const std::string* b) { return *a < *b; });
        changed = !std::equal(liveNames_.begin(), liveNames_.end(), lastLive_.begin(), lastLive_.end(),
                              [](const std::string* a, const std::string& b) { return *a == b; });
        liveKeys_.swap(lastLiveKeys_);
    }
    if (changed) {
        lastLive_.clear();
        for (auto* n : liveNames_) lastLive_.push_back(*n);
        changedAt_ = now;
        // A new screen or panel (or a button come or gone on one): taken in before acting.
        reaction_ = DrawReaction();
    }
    if (live_.empty() || now - changedAt_ < reaction_) return {};
    Engine::Button* choice = Choose(app, live_);
    if (!choice) return {};
    lastPressed_ = choice->gameObject().name();
    lastPressAt_ = now;
    // Wait for the screen to settle again before the next press.
    changedAt_ = now;
    return tapOn(choice);
}

} // namespace FashionDuel
