/*
 * Walks the UI from the start screen through the settings, a gate's options, the exit prompt, the
 * offers and the remaining panels, and checks at each stage that the listed buttons can really be
 * tapped. ExpectTappable does the geometry and the hit test, while the fixture boots the game,
 * walks to gates and presses buttons by name. The stages share one running game, so a blocking
 * panel has to be closed before the next stage, or it would cover the buttons checked there. A
 * second test holds the scene to the naming rule that these lookups by name lean on.
 */
#include "game/core/LevelFixture.h"
#include "platform/engine/Input.h"
#include "platform/engine/RectTransform.h"
#include "platform/engine/Screen.h"
#include "platform/engine/UiHit.h"

#include <initializer_list>

namespace {

// ScreenRect gives a corner and a size, so half the size is added: a rectangle at 10, 20 that is
// 100 by 40 has its centre at 60, 40.
Engine::Vec2 Centre(const Engine::GameObject& o)
{
    const Engine::Rect r = o.GetComponent<Engine::RectTransform>()->ScreenRect();
    return {r.x + r.width / 2, r.y + r.height / 2};
}

/// Each named button is shown, lies on the screen and is what a tap at its centre reaches.
void ExpectTappable(std::initializer_list<const char*> names)
{
    const Engine::Rect screen = Engine::Screen::Get().rect();
    for (const char* name : names) {
        auto* object = Engine::CurrentWorld().Find(name);
        // A failed ASSERT leaves this helper but not the calling test, so the names after it in
        // the list go unchecked.
        ASSERT_NE(object, nullptr) << name << " is not shown";
        auto* button = object->GetComponent<Engine::Button>();
        ASSERT_NE(button, nullptr) << name;
        const Engine::Rect r = object->GetComponent<Engine::RectTransform>()->ScreenRect();
        // Touching an edge is allowed: a button from x 900 with width 100 still fits a screen 1000
        // wide.
        EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.width <= screen.width && r.y + r.height <= screen.height)
            << name << " is off screen";
        // The pointers are compared, so a different button drawn over the centre fails the check
        // even when this one is active and on screen.
        EXPECT_EQ(Engine::UiHit::ButtonAt(Centre(*object)), button) << name << " is covered";
    }
}

} // namespace

TEST_F(LevelFixture, EveryControlIsOnScreenAndTakesATapAtItsCentre)
{
    // Set before the boot, because the start screen is laid out from this record: level 0 has no
    // home buttons, and the ranking button follows its flag.
    GameConstants::Instance().selectedLevel = 1;
    GameConstants::Instance().isRankingOn = true;
    BootToStartScreen();
    ExpectTappable({"TapToPlayButton", "SettingButton", "RankingEventButton", "CustomizationButton",
                    "LikesUpgradeButton", "PrizeUpgradeButton"});
    ASSERT_TRUE(PressButton("SettingButton"));
    // Lets the settings panel unfold before its buttons are measured.
    app.RunFor(0.2);
    ExpectTappable({"HypticsButton", "MusicButton", "SfxButton", "CloseSettingButton", "ExitButton",
                    "ReloadGameButton", "SettingButton"});
    ASSERT_TRUE(PressButton("SettingButton"));

    // A real tap starts the level.
    auto* tapToPlay = Shown("TapToPlayButton");
    EXPECT_EQ(Engine::UiHit::Tap(Centre(*tapToPlay)), tapToPlay->GetComponent<Engine::Button>());
    EXPECT_TRUE(gm().isStarted);

    WalkToGate(1);
    // ApplyButton is missing from this list because it appears only after an option is picked,
    // which the next press does.
    ExpectTappable({"OptionAButton", "OptionBButton", "OptionCButton"});
    ASSERT_TRUE(PressButton("OptionBButton"));
    ExpectTappable({"ApplyButton", "OptionAButton", "OptionBButton", "OptionCButton"});

    // Blocking panels keep taps from the controls underneath.
    Engine::Input::Get().PressKey(Engine::KeyCode::Escape);
    // The key press takes effect when a frame runs, so the exit panel can be looked up only after
    // this step.
    app.Step();
    ExpectTappable({"AcceptExitButton", "DeclineExitButton"});
    // Option A is still shown underneath; the tap at its centre must land on the backdrop instead.
    EXPECT_EQ(Engine::UiHit::ButtonAt(Centre(*Shown("OptionAButton")))->gameObject().name(),
              "ExitBackdropButton");
    ASSERT_TRUE(PressButton("DeclineExitButton"));

    ui().ActivateSpacialItemPanel();
    ExpectTappable({"SpacialItemApplyButton", "SpacialItemIgnoreButton"});
    EXPECT_EQ(Engine::UiHit::ButtonAt(Centre(*Shown("ApplyButton")))->gameObject().name(),
              "SpacialItemBackdropButton");
    ASSERT_TRUE(PressButton("SpacialItemIgnoreButton"));
    // The perfect dress is not offered at level 1, so without this the call would open nothing.
    GameConstants::Instance().selectedLevel = 2;
    ui().ActivatePerfectDressPanel();
    ExpectTappable({"PerfectDressApplyButton", "PerfectDressIgnoreButton"});
    ASSERT_TRUE(PressButton("PerfectDressIgnoreButton"));

    struct Panel
    {
        // A pointer to member lets the table name a panel without an object; it is applied to ui()
        // in the loop.
        Engine::Ref<Engine::GameObject> UiManager::*panel;
        std::initializer_list<const char*> buttons;
    };
    const Panel panels[] = {
        {&UiManager::failPanel, {"RematchButton", "NextBattleButton", "RestartButton"}},
        {&UiManager::conceptUnlockPanel, {"NextLevelButton"}},
        {&UiManager::inappReviewPanel,
         {"Star1Button", "Star2Button", "Star3Button", "Star4Button", "Star5Button", "CloseRatePanelButton"}},
        {&UiManager::modelGauidePanel, {"UseHerCollectionButton", "NoThanksButton"}},
    };
    // These panels are switched on directly, without playing up to them, and off again so that
    // none covers the next.
    for (const Panel& p : panels) {
        (ui().*p.panel)->SetActive(true);
        ExpectTappable(p.buttons);
        (ui().*p.panel)->SetActive(false);
    }
}

TEST_F(LevelFixture, EveryButtonOfTheSceneIsNamedAsAButton)
{
    BootToStartScreen();
    std::size_t buttons = 0;
    for (auto* button : Engine::FindAll<Engine::Button>(true)) {
        const std::string& name = button->gameObject().name();
        // "Button" has six letters, so a bare "Button" fails and at least one letter must come
        // before it.
        EXPECT_TRUE(name.size() > 6 && name.ends_with("Button")) << name;
        ++buttons;
    }
    // Keeps the loop from passing on a scene where few or no buttons were found.
    EXPECT_GT(buttons, 40u);
}
