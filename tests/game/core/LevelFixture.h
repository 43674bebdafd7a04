#pragma once

#include "game/core/AiPlayerController.h"
#include "game/core/GameConstants.h"
#include "game/core/GameManager.h"
#include "game/core/GameplayScene.h"
#include "game/core/PlayerControler.h"
#include "game/core/PlayerProperties.h"
#include "game/ui/UiManager.h"
#include "platform/engine/Application.h"
#include "platform/engine/Image.h"
#include "platform/engine/Text.h"
#include "platform/sandbox/SandboxPartners.h"

#include <gtest/gtest.h>

#include <functional>

/// A fresh process with the game's scenes and the sandbox partners, and the moves a player
/// makes: boot to the start screen, tap to play, pick at each gate.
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

    /// Loads "Gameplay" and runs until both contestants are built.
    void BootToStartScreen()
    {
        app.Scenes().LoadNow("Gameplay");
        ASSERT_NE(GameManager::Instance(), nullptr);
        ASSERT_TRUE(app.RunUntil([&] { return gm().player && gm().player->lvl_Player; }, 120));
    }

    /// Stands in for the selection panel: when a gate opens it, wears `choose(gate)` and closes it.
    void WalkToTheEnd(const std::function<int(int)>& choose, int maxFrames = 60 * 120)
    {
        bool finished = false;
        auto sub = GameManager::OnGameFinish().Subscribe([&] { finished = true; });
        ui().StartGame();
        for (int i = 0; i < maxFrames && !finished; ++i) {
            app.Step();
            if (ui().selectionPanel && ui().selectionPanel->activeSelf()) {
                const int slot = gm().dressIndex;
                player().UpdateDress(choose(slot + 1), slot);
                ui().selectionPanel->SetActive(false);
                GameManager::OnDressApply().Raise();
            }
        }
        GameManager::OnGameFinish().Unsubscribe(sub);
        ASSERT_TRUE(finished) << "the player never reached the end of the catwalk";
    }

    /// Runs until the fight has been decided and both result cues are in.
    void RunThroughGradingAndFight() { app.RunFor(22.0); }
};
