/*
 * Plays whole levels frame by frame under five plans, each saying what to press at the four gates
 * and at the offers. After every step the visible panels decide what the time scale must be, with
 * the exit panel ahead of an offer and an offer ahead of the selection panel. Then at most the
 * plan's next action is taken, and its effect is judged from the following frame on. A level
 * passes when four gate panels have closed, an offer was met and the speed is back to 1 on the
 * catwalk and on the result screen.
 */
#include "game/core/LevelFixture.h"
#include "platform/engine/Input.h"

#include <array>

// The selection panel slows the game to a quarter, the offers and the exit panel stop it:
// whatever the order in which they open and close, each level ends at normal speed.

namespace {

// What is done at one gate. The values differ in whether a choice is applied and in which phase of
// the panel the exit panel interrupts it.
enum class Gate
{
    Apply,            // option A, then apply
    Countdown,        // nothing pressed
    PickOnly,         // option B, never applied
    ExitAtOnce,       // the back key while the panel is still opening
    ApplyThenExit,    // apply, then the back key while the panel closes
    ExitMidCountdown, // the back key halfway through the countdown
};

// Each way ends with the ignore button, since that is the press that closes the offer here.
enum class Offer
{
    Ignore,
    TryThenIgnore,  // the rewarded video, which never pays, then ignore
    ExitThenIgnore, // the back key over the paused offer, declined, then ignore
};

// The gates are used in the order they are reached, the first at index 0, while the one offers
// value applies to every offer of the level.
struct Plan
{
    const char* name;
    int selectedLevel;
    std::array<Gate, 4> gates;
    Offer offers;
};

// Between them the plans use every gate action and every offer action at least once.
const Plan kPlans[] = {
    {"EveryGateApplied", 0, {Gate::Apply, Gate::Apply, Gate::Apply, Gate::Apply}, Offer::Ignore},
    {"EveryGateTimesOut",
     3,
     {Gate::Countdown, Gate::Countdown, Gate::Countdown, Gate::Countdown},
     Offer::TryThenIgnore},
    {"PicksAndExitsInEveryPhase",
     3,
     {Gate::PickOnly, Gate::ExitAtOnce, Gate::ApplyThenExit, Gate::ExitMidCountdown},
     Offer::ExitThenIgnore},
    {"ExitsThenApplies",
     0,
     {Gate::ExitMidCountdown, Gate::Apply, Gate::ApplyThenExit, Gate::PickOnly},
     Offer::TryThenIgnore},
    {"PerfectDressAfterTwoMisses",
     2,
     {Gate::Apply, Gate::Countdown, Gate::Apply, Gate::ExitAtOnce},
     Offer::Ignore},
};

void Back()
{
    // Only registers the key; the exit panel shows after the next step, so callers move on to the
    // next frame.
    Engine::Input::Get().PressKey(Engine::KeyCode::Escape);
}

} // namespace

TEST_F(LevelFixture, EveryWayThroughThePanelsEndsTheLevelAtNormalSpeed)
{
    for (const Plan& plan : kPlans) {
        SCOPED_TRACE(plan.name);
        // Starts each plan from a default record, so coins and upgrades from the level before have
        // no influence.
        GameConstants::Instance() = GameConstants{};
        GameConstants::Instance().selectedLevel = plan.selectedLevel;
        BootToStartScreen();
        int closes = 0, offersMet = 0;
        bool finished = false;
        auto closed = GameManager::OnDressApply().Subscribe([&] { ++closes; });
        auto end = GameManager::OnGameFinish().Subscribe([&] { finished = true; });

        ASSERT_TRUE(PressButton("TapToPlayButton"));
        // openGate is 0 while no gate is being handled, otherwise the gate's number from 1.
        // openFrames counts from the frame in which that gate was first seen.
        int openGate = 0, openFrames = 0, exitFrames = 0;
        const char* openOffer = nullptr;
        bool exitDeclinedOverOffer = false;
        // At most 200 seconds at 60 frames each, so a level that gets stuck ends as a failure
        // instead of running on.
        for (int frame = 0; frame < 60 * 200 && !finished; ++frame) {
            app.Step();
            const bool selecting = Shown("SelectionPanel"), exiting = Shown("ExitPanel");
            const char* offer = Shown("PerfectDressPanel")  ? "PerfectDress"
                                : Shown("SpacialItemPanel") ? "SpacialItem"
                                                            : nullptr;

            // What the time scale must be in this frame.
            if (exiting) {
                EXPECT_EQ(Engine::TimeScale(), 0.0f) << "the exit panel stops the game";
            } else if (offer && !exitDeclinedOverOffer) {
                // Not checked once the exit panel was declined over this offer: the speed is then
                // 1 although the offer is still open.
                EXPECT_EQ(Engine::TimeScale(), 0.0f) << offer << " stops the game";
            } else if (selecting) {
                EXPECT_EQ(Engine::TimeScale(), 0.25f) << "gate " << openGate;
            }

            if (exiting) {
                // The exit panel stays for 30 frames, half a second, so the stopped game is
                // checked over a stretch and not just once.
                if (++exitFrames == 30) {
                    ASSERT_TRUE(PressButton("DeclineExitButton"));
                    exitFrames = 0;
                    if (offer) {
                        exitDeclinedOverOffer = true;
                        EXPECT_EQ(Engine::TimeScale(), 1.0f)
                            << "declining over a stopped game gives normal speed";
                    }
                }
                // Nothing else is pressed under the exit panel, and the frames spent there do not
                // count towards the gate's openFrames.
                continue;
            }
            if (offer) {
                if (openOffer != offer) {
                    openOffer = offer;
                    ++offersMet;
                    if (plan.offers == Offer::ExitThenIgnore) {
                        Back();
                        // The next frames belong to the exit panel. After it is declined the offer
                        // is no longer new, so the loop goes straight to the ignore button.
                        continue;
                    }
                    if (plan.offers == Offer::TryThenIgnore) {
                        // The video never pays, so the offer is still open and can be ignored in
                        // the same frame.
                        ASSERT_TRUE(PressButton(std::string(offer) + "ApplyButton"));
                    }
                }
                ASSERT_TRUE(PressButton(std::string(offer) + "IgnoreButton"));
                EXPECT_EQ(Engine::TimeScale(), 1.0f) << offer << " ignored";
                // Cleared so that the next offer is again required to stop the game.
                exitDeclinedOverOffer = false;
                continue;
            }
            openOffer = nullptr;
            if (!selecting) {
                // With the panel gone, the next one to open is taken as a new gate.
                openGate = 0;
                continue;
            }
            ++openFrames;
            if (openGate == 0) {
                // dressIndex counts from 0; adding 1 keeps 0 free for "no gate", and the lookup
                // below takes it off again.
                openGate = gm().dressIndex + 1;
                openFrames = 0;
                switch (plan.gates[static_cast<std::size_t>(openGate - 1)]) {
                case Gate::Apply:
                    ASSERT_TRUE(PressButton("OptionAButton"));
                    ASSERT_TRUE(PressButton("ApplyButton"));
                    break;
                case Gate::PickOnly:
                    ASSERT_TRUE(PressButton("OptionBButton"));
                    break;
                case Gate::ExitAtOnce:
                    Back();
                    break;
                case Gate::ApplyThenExit:
                    ASSERT_TRUE(PressButton("OptionAButton"));
                    ASSERT_TRUE(PressButton("ApplyButton"));
                    Back();
                    break;
                case Gate::Countdown:
                case Gate::ExitMidCountdown:
                    // Nothing to do on opening: one gate is left to time out, the other gets its
                    // back key later.
                    break;
                }
            } else if (openFrames == 120 &&
                       plan.gates[static_cast<std::size_t>(openGate - 1)] == Gate::ExitMidCountdown) {
                // Frame 120 after the gate was first seen, two seconds at 60 frames a second.
                Back();
            }
        }
        // The handlers write to this round's locals, so they are removed before the next round
        // creates new ones.
        GameManager::OnDressApply().Unsubscribe(closed);
        GameManager::OnGameFinish().Unsubscribe(end);
        ASSERT_TRUE(finished) << "the walk never ended";
        // One close for each of the four gates, including those where nothing was applied.
        EXPECT_EQ(closes, 4) << "every gate's panel closed once";
        EXPECT_GT(offersMet, 0) << "the plan meets an offer";
        EXPECT_EQ(Engine::TimeScale(), 1.0f) << "at the end of the catwalk";
        // Winning or losing is equally good here; the fight has up to a minute, 3600 frames, to
        // show either panel.
        ASSERT_TRUE(app.RunUntil([&] { return ui().winPanel->activeSelf() || ui().failPanel->activeSelf(); },
                                 60 * 60))
            << "the fight never ended";
        EXPECT_EQ(Engine::TimeScale(), 1.0f) << "on the result screen";
    }
}
