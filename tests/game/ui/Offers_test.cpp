/*
 * Covers the two offers made during a level, the perfect dress and the special item: when they
 * open, how they pause the game, and what a refusal or a reward does. Pressing an apply button
 * asks for a video but brings no reward in these tests, so UiRewardProbe delivers the reward
 * directly on ui(). An open offer sets the time scale to 0, and waits behave accordingly:
 * app.RunFor still runs, but the player and the offer's own timer stand still. Answering an offer
 * sets the scale back to 1.
 */
#include "UiRewardProbe.h"
#include "game/core/LevelFixture.h"
#include "platform/engine/Input.h"

namespace {

/// Wears option A's garment in the first `right` slots and option C's (never an "a" in the
/// first template's first three slots) in the others.
void Dress(Controller& c, int right)
{
    // Option indexes are 0 for A and 2 for C, so `right` 2 dresses the four slots as 0, 0, 2, 2.
    for (int slot = 0; slot < 4; ++slot)
        c.UpdateDress(slot < right ? 0 : 2, slot);
}

} // namespace

TEST_F(LevelFixture, ThePerfectDressIsOfferedFromTheThirdLevelToAnOutfitShortOfThreeRightGarments)
{
    BootToStartScreen();
    struct Case
    {
        int selectedLevel, right;
        bool offered;
    };
    // selectedLevel counts from 0, so 2 is the third level. The rows lie on both sides of each
    // limit: level 1 against 2, and two right garments against three.
    const Case cases[] = {{1, 0, false}, {2, 0, true}, {2, 2, true}, {2, 3, false}, {7, 1, true}};
    for (const Case& c : cases) {
        GameConstants::Instance().selectedLevel = c.selectedLevel;
        Dress(player(), c.right);
        // Makes sure that the outfit really has the intended count, since the offer depends on it.
        ASSERT_EQ(player().CalculateRightDressCount(), c.right);
        ui().ActivatePerfectDressPanel();
        EXPECT_EQ(ui().perfectDressPanel->activeSelf(), c.offered) << c.selectedLevel << "/" << c.right;
        EXPECT_EQ(Engine::TimeScale(), c.offered ? 0.0f : 1.0f) << "the offer pauses the game";
        if (!c.offered) continue;

        // The log still holds earlier cases, whose ad request would otherwise satisfy the check
        // below.
        app.Logger().Clear();
        ASSERT_TRUE(PressButton("PerfectDressApplyButton"));
        EXPECT_TRUE(app.Logger().Contains("ShowRewardedAd")) << "a rewarded video is asked for";
        app.RunFor(1);
        EXPECT_TRUE(ui().perfectDressPanel->activeSelf()) << "no reward: the offer stays";
        EXPECT_EQ(Engine::TimeScale(), 0.0f);
        ASSERT_TRUE(PressButton("PerfectDressIgnoreButton"));
        EXPECT_FALSE(ui().perfectDressPanel->activeSelf());
        EXPECT_EQ(Engine::TimeScale(), 1.0f);
    }
    // Level 2 was offered twice above and never rewarded, so no claim may have been reported.
    EXPECT_FALSE(DesignEventSent("PerfectDressClaimed:2"));
}

TEST_F(LevelFixture, ARewardedPerfectDressPutsOnOptionAGateByGate)
{
    GameConstants::Instance().selectedLevel = 2;
    BootToStartScreen();
    Dress(player(), 0);
    ui().ActivatePerfectDressPanel();
    UiRewardProbe::PerfectDress(ui());
    EXPECT_FALSE(ui().perfectDressPanel->activeSelf());
    EXPECT_EQ(Engine::TimeScale(), 1.0f);
    EXPECT_TRUE(DesignEventSent("PerfectDressClaimed:2"));
    // One garment is changed immediately and the rest follow at 0.1, 0.2 and 0.3 s. At 0.15 s that
    // makes two, and at 0.45 s all four.
    EXPECT_EQ(player().CalculateRightDressCount(), 1) << "the first gate at once";
    app.RunFor(0.15);
    EXPECT_EQ(player().CalculateRightDressCount(), 2) << "then one every 0.1 s";
    app.RunFor(0.3);
    EXPECT_EQ(player().CalculateRightDressCount(), 4);
}

TEST_F(LevelFixture, TheSpecialItemOfferShowsTheLevelsItemAndHoldsTheWalkUntilAnswered)
{
    BootToStartScreen();
    // The item's number doubles as its place: 0 is no item, and item k has the picture at child k
    // - 1, so item 4 shows child 3.
    const int item = static_cast<int>(player().lvl_Player->level.spacialItem);
    ASSERT_NE(item, 0) << "the first template carries an item";
    // Met on the walk, in the item area between the second and the third gate.
    ASSERT_TRUE(WalkUntil([] { return Shown("SpacialItemPanel") != nullptr; }, [](int) { return 0; }));
    EXPECT_EQ(Engine::TimeScale(), 0.0f);
    for (int k = 1; k <= 9; ++k)
        EXPECT_EQ(ui().spacialItems->GetChild(static_cast<std::size_t>(k - 1))->activeSelf(), k == item) << k;

    ASSERT_TRUE(PressButton("SpacialItemApplyButton"));
    // z is the direction of the walk; an exact match after two seconds proves that the player did
    // not move at all.
    const float z = player().gameObject().position().z;
    app.RunFor(2);
    EXPECT_TRUE(Shown("SpacialItemPanel")) << "an unpaid video keeps the offer open";
    EXPECT_EQ(player().gameObject().position().z, z) << "and the game paused";
    ASSERT_TRUE(PressButton("SpacialItemIgnoreButton"));
    EXPECT_FALSE(ui().spacialItemPanel->activeSelf());
    EXPECT_FALSE(ui().spacialItems->activeSelf());
    EXPECT_EQ(Engine::TimeScale(), 1.0f);
    // Refusing leaves neither a score nor an event behind.
    EXPECT_EQ(gm().spacialItemScore, 0);
    EXPECT_FALSE(DesignEventSent("SpacialItem:0"));
}

TEST_F(LevelFixture, AnUnansweredSpecialItemOfferClosesASecondAfterTheGameResumes)
{
    BootToStartScreen();
    // Cleared before the panel opens, because the panel chooses its picture from this value.
    player().lvl_Player->level.spacialItem = SpacialItem::none;
    ui().ActivateSpacialItemPanel();
    for (auto* picture : ui().spacialItems->children())
        EXPECT_FALSE(picture->activeSelf()) << "no item, no picture";
    // Three seconds would be enough for the closing timer if it ran on real time.
    app.RunFor(3);
    ASSERT_TRUE(ui().spacialItemPanel->activeSelf()) << "game time stands still while paused";
    // The exit panel, declined, gives the paused game normal speed.
    Engine::Input::Get().PressKey(Engine::KeyCode::Escape);
    app.Step();
    ASSERT_TRUE(PressButton("DeclineExitButton"));
    EXPECT_EQ(Engine::TimeScale(), 1.0f);
    // Taken after the exit panel is declined, since the offer's one second starts to pass only
    // when game time moves again.
    const double resumed = app.Time().time();
    ASSERT_TRUE(app.RunUntil([&] { return !ui().spacialItemPanel->activeSelf(); }, 120));
    EXPECT_NEAR(app.Time().time() - resumed, 1.0, 0.05);
    EXPECT_EQ(Engine::TimeScale(), 1.0f);
}

TEST_F(LevelFixture, ARewardedSpecialItemGoesToThePlayerAndScores)
{
    BootToStartScreen();
    int picked = 0;
    auto sub = GameManager::OnSpacialItemPicked().Subscribe([&] { ++picked; });
    // Items count from 1 and the player's list from 0, hence item - 1 below; the level must carry
    // an item, or the index would wrap around.
    const auto item = static_cast<std::size_t>(player().lvl_Player->level.spacialItem);
    ui().ActivateSpacialItemPanel();
    UiRewardProbe::SpacialItem(ui());
    EXPECT_TRUE(DesignEventSent("SpacialItem:0"));
    EXPECT_EQ(gm().spacialItemScore, 3);
    EXPECT_EQ(picked, 1);
    EXPECT_TRUE(player().spacialItems[item - 1]->activeSelf()) << "the player holds the item";
    // The pickup is switched off two levels above the entry in the list, so the whole object
    // disappears and not just one picture.
    EXPECT_FALSE(gm().spacialItems[0]->parent()->parent()->activeSelf()) << "the pickup is gone";
    EXPECT_FALSE(ui().spacialItemPanel->activeSelf());
    EXPECT_FALSE(ui().spacialItems->activeSelf());
    EXPECT_EQ(Engine::TimeScale(), 1.0f);
    GameManager::OnSpacialItemPicked().Unsubscribe(sub);
}

TEST_F(LevelFixture, OffersOpenOnlyOnTheWalk)
{
    GameConstants::Instance().selectedLevel = 3; // a template with an item, and the perfect dress on offer
    BootToStartScreen();
    // Places the player directly and runs two frames so that the game can react to the new
    // position.
    auto moveTo = [&](float z) {
        player().gameObject().localPosition.z = z;
        app.RunFrames(2);
    };
    moveTo(32);
    EXPECT_FALSE(ui().spacialItemPanel->activeSelf()) << "before tap to play";
    // Back to the start, so that the walk below covers the whole way.
    moveTo(0);
    WalkToTheEnd([](int) { return -1; });
    // Moved back over the offer as the fight may move the player.
    moveTo(56);
    EXPECT_FALSE(ui().perfectDressPanel->activeSelf()) << "after the end of the catwalk";
    EXPECT_EQ(Engine::TimeScale(), 1.0f);
}
