#pragma once

#include "game/core/AiPlayerController.h"
#include "game/core/GameConstants.h"
#include "game/core/GameManager.h"
#include "game/core/GameplayScene.h"
#include "game/core/PlayerControler.h"
#include "game/core/PlayerProperties.h"
#include "game/ui/UiManager.h"
#include "platform/engine/Application.h"
#include "platform/engine/Button.h"
#include "platform/engine/Image.h"
#include "platform/engine/Text.h"
#include "platform/sandbox/SandboxPartners.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

/// A fresh process with the game's scenes and the sandbox partners, and the moves a player
/// makes: boot to the start screen, tap to play, pick at each gate, all through the scene's buttons.
struct LevelFixture : ::testing::Test
{
    Engine::Application app{Options()};

    static Engine::Application::Options Options()
    {
        Engine::Application::Options o;
        o.seed = 7;
        return o;
    }

    void SetUp() override
    {
        Sandbox::InstallAll();
        RegisterGameScenes(app.Scenes());
    }

    GameManager& gm() { return *GameManager::Instance(); }
    Controller& player() { return *gm().player; }
    Controller& ai() { return *gm().aiPlayer1; }
    UiManager& ui() { return *UiManager::Instance(); }

    /// Loads "Gameplay" and runs until both contestants are built and the loading curtain
    /// has lifted off the start screen.
    void BootToStartScreen()
    {
        app.Scenes().LoadNow("Gameplay");
        ASSERT_NE(GameManager::Instance(), nullptr);
        ASSERT_TRUE(app.RunUntil(
            [&] { return gm().player && gm().player->lvl_Player && !Shown("LoadingPanel"); }, 120));
    }

    /// The active scene object called `name`, or null.
    static Engine::GameObject* Shown(std::string_view name) { return Engine::CurrentWorld().Find(name); }

    /// Presses the shown button called `name`, as a tap on it would; whether it fired.
    static bool PressButton(std::string_view name)
    {
        auto* object = Shown(name);
        auto* button = object ? object->GetComponent<Engine::Button>() : nullptr;
        return button && button->Press();
    }

    /// How the player answers the rewarded offers met on the walk. Until ads pay, a tried
    /// offer stays open, so both ways end with ignore.
    enum class Offers
    {
        Ignore,
        TryThenIgnore,
    };

    /// Walks on the real UI until `until` holds, checked after every frame: taps to play
    /// first if the level has not started, at each newly opened gate presses the option
    /// button `choose(gate)` names (0 A, 1 B, 2 C) and then apply, or nothing for a negative
    /// choice, so that the countdown closes the panel; answers each offer as `offers` says.
    /// Whether `until` came true within `maxFrames`.
    bool WalkUntil(const std::function<bool()>& until, const std::function<int(int)>& choose,
                   Offers offers = Offers::Ignore, int maxFrames = 60 * 150)
    {
        static const char* const kOptions[] = {"OptionAButton", "OptionBButton", "OptionCButton"};
        static const std::pair<const char*, const char*> kOffers[] = {
            {"PerfectDressApplyButton", "PerfectDressIgnoreButton"},
            {"SpacialItemApplyButton", "SpacialItemIgnoreButton"},
        };
        if (!gm().isStarted) {
            EXPECT_TRUE(PressButton("TapToPlayButton"));
        }
        for (int i = 0; i < maxFrames; ++i) {
            app.Step();
            if (until()) return true;
            if (!Shown("SelectionPanel")) {
                answeredGate_ = 0;
            } else if (answeredGate_ == 0) {
                answeredGate_ = gm().dressIndex + 1;
                const int choice = choose(answeredGate_);
                if (choice >= 0) {
                    EXPECT_TRUE(PressButton(kOptions[choice])) << "gate " << answeredGate_;
                    EXPECT_TRUE(PressButton("ApplyButton")) << "gate " << answeredGate_;
                }
            }
            for (auto [apply, ignore] : kOffers) {
                if (!Shown(ignore)) continue;
                if (offers == Offers::TryThenIgnore) PressButton(apply);
                PressButton(ignore);
            }
        }
        return false;
    }

    /// Taps to play and walks to the end of the catwalk (see WalkUntil).
    void WalkToTheEnd(const std::function<int(int)>& choose, Offers offers = Offers::Ignore,
                      int maxFrames = 60 * 150)
    {
        bool finished = false;
        auto sub = GameManager::OnGameFinish().Subscribe([&] { finished = true; });
        const bool reached = WalkUntil([&] { return finished; }, choose, offers, maxFrames);
        GameManager::OnGameFinish().Unsubscribe(sub);
        ASSERT_TRUE(reached) << "the player never reached the end of the catwalk";
    }

    /// Walks (applying option A) until the selection panel of `gate` opens, and leaves that
    /// gate to the test: later walks do not answer it.
    void WalkToGate(int gate)
    {
        ASSERT_TRUE(WalkUntil([&] { return Shown("SelectionPanel") && gm().dressIndex == gate - 1; },
                              [](int) { return 0; }))
            << "gate " << gate << " never opened";
        answeredGate_ = gate;
    }

    /// The GameAnalytics design events sent so far, oldest first.
    std::vector<std::string> DesignEvents()
    {
        std::vector<std::string> out;
        for (auto& call : app.Journal().Calls("GameAnalytics", "design"))
            out.push_back(call["args"]["event"]);
        return out;
    }
    bool DesignEventSent(std::string_view event)
    {
        const auto events = DesignEvents();
        return std::find(events.begin(), events.end(), event) != events.end();
    }

    /// Runs until the fight has been decided and both result cues are in.
    void RunThroughGradingAndFight() { app.RunFor(22.0); }

private:
    /// The gate whose open panel has been answered, or 0.
    int answeredGate_ = 0;
};
