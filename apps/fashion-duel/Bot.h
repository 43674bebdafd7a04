#pragma once

#include "BotMetaScreens.h"
#include "play/AdViews.h"
#include "platform/engine/Math.h"
#include "platform/engine/UiHit.h"

#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Engine {
class Application;
class Button;
} // namespace Engine

namespace FashionDuel {

/// A simulated player. Once per frame it looks at the buttons a person could press and
/// answers with screen taps to make before the next frame; it never writes game state.
/// Its own draws use a generator of its own, so that a bot's choices do not shift the
/// game's random draws.
class Bot
{
public:
    /// "best", "random" or "idle"; null for any other name.
    static std::unique_ptr<Bot> Create(std::string_view name, std::uint64_t seed);
    static const std::vector<std::string>& Names();

    virtual ~Bot() = default;

    /// The object names of the privacy-policy panel and its accept button.
    static constexpr std::string_view kPrivacyPanel = "PrivacyPolicyPanel";
    static constexpr std::string_view kPrivacyAccept = "AcceptButton";

    /// How long a person takes to see a new screen or panel and act on it: a lognormal
    /// draw (the usual shape of human response times) with this median and spread (the
    /// sigma of its logarithm), kept within [shortest, longest] seconds.
    struct ReactionTime
    {
        double median;
        double sigma;
        double shortest;
        double longest;
    };
    virtual ReactionTime Reaction() const = 0;

    /// How long after a full-screen ad may be closed the bot closes it, at most.
    static constexpr double kAdCloseReaction = 1.2;

    /// The taps to make now, in screen coordinates. Start-up screens (the privacy panel,
    /// the consent form) are answered always; the levels are played only when `playLevels`.
    std::vector<Engine::Vec2> Decide(Engine::Application& app, bool playLevels = true);

    const std::string& name() const { return name_; }

    /// A player's own pace: every reaction time (median and bounds) times `scale`; 1 leaves the bot's own.
    void SetReactionScale(double scale) { reactionScale_ = scale; }
    /// Whether this player takes the rewarded offers they see, in place of the bot's own habit.
    void SetTakesOffers(std::optional<bool> takes) { takesOffers_ = takes; }
    /// When the bot next means to act on what it sees now without anything changing first
    /// (real time; infinity when it waits for the screen): a paused frame may skip to it.
    double NextActionAt() const;

protected:
    explicit Bot(std::string name, std::uint64_t seed)
        : name_(std::move(name)), random_(seed), adRandom_(seed ^ 0x5eedad5ull), reactionRandom_(seed ^ 0x7eac71e5ull)
    {}

    /// Which option (0 A, 1 B, 2 C) to pick at a gate; -1 to press none.
    virtual int PickOption() = 0;
    /// Whether to press apply after picking (otherwise the countdown closes the panel).
    virtual bool Applies() = 0;
    /// Whether to try rewarded offers (perfect dress, special item, multiplied claim).
    virtual bool TakesRewardedOffers() = 0;
    /// Which unlocked final move to take, among `count`.
    virtual int PickFinalAction(int count) = 0;
    /// The chance of leaving a rewarded video before it pays, per video.
    virtual double EarlyCloseChance() = 0;

    int Draw(int count) { return count <= 1 ? 0 : static_cast<int>(random_() % static_cast<unsigned>(count)); }
    bool Chance(double p) { return static_cast<double>(random_() % 1000) < p * 1000; }

private:
    struct Pending
    {
        std::string button;
        double due;
    };
    Engine::Button* Choose(Engine::Application& app, const std::vector<Engine::Button*>& live);
    /// The answer to a start-up screen on show: null when none is up or it is too soon.
    /// Its reaction time draws from the reaction stream, so the levels' choices stay as they were.
    std::optional<Engine::Button*> StartUpAnswer(Engine::Application& app, const std::vector<Engine::Button*>& live);
    /// The answer to a full-screen ad on show: null when none is up, or not yet time to close it.
    /// Draws from its own stream, so a level without ads plays as it did before ads.
    std::optional<Engine::Button*> AdAnswer(Engine::Application& app);

    std::string name_;
    std::mt19937_64 random_;
    std::mt19937_64 adRandom_;
    // Reaction times draw from a stream of their own, so that they never move a choice.
    std::mt19937_64 reactionRandom_;
    double DrawReaction();
    bool WantsOffers() { return takesOffers_ ? *takesOffers_ : TakesRewardedOffers(); }
    double reactionScale_ = 1;
    std::optional<bool> takesOffers_;
    // The full-screen ad being answered: when it was first seen, and when to press close.
    std::uint64_t adSeen_ = 0;
    double adCloseAt_ = -1;
    bool adLeavesEarly_ = false;
    // Scratch kept between frames: a frame in which nothing is pressed allocates nothing.
    std::vector<Engine::UiHit::Target> targets_;
    std::vector<Engine::Button*> live_;
    std::vector<const std::string*> liveNames_;
    std::vector<Engine::Button*> actions_;
    std::vector<Play::AdViewBox> adViews_;
    // A person needs a moment to see a new button before pressing it.
    std::vector<std::string> lastLive_;
    // The buttons (id, renames of their object) behind lastLive_.
    std::vector<std::pair<std::uint64_t, std::uint32_t>> liveKeys_, lastLiveKeys_;
    double changedAt_ = 0;
    double reaction_ = 0;
    int gatePick_ = -1;
    bool pickedThisGate_ = false;
    std::string lastPressed_;
    double lastPressAt_ = -1;
    std::string startUpScreen_;
    double startUpSince_ = 0;
    double startUpReaction_ = 0;
    BotMetaScreens metaScreens_;
};

} // namespace FashionDuel
