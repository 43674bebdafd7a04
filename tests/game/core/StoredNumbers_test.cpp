#include "LevelFixture.h"
#include "game/core/SaveDataProgress.h"
#include "game/core/WinMultiplier.h"
#include "game/ui/UiRewardProbe.h"

#include <climits>
#include <string>

// A returning player whose stored numbers sit at the int limits plays a whole level: every
// sum on them stops at the limit (UBSan reports any that would wrap).
TEST_F(LevelFixture, NumbersAtTheIntLimitsSaturateThroughALevel)
{
    app.Store().SetString(SaveDataProgress::kKey, R"({"score": 2147483600, "selectedLevel": 2147483647,
        "levelRewardIndex": 2147483647, "levellikesIndex": 999999999, "earnedCoinslastMatch": 2147483640})");
    GameConstants::LoadData();
    auto& record = GameConstants::Instance();
    BootToStartScreen();
    EXPECT_EQ(ui().battleNumber->text, "Level 1000000001");
    EXPECT_EQ(ui().prizeUpgradePriceText->text, "2147483647");
    EXPECT_EQ(ui().likesUpgradePriceText->text, "2147483647");
    EXPECT_GE(Controller::levelIndex(), 0);

    UiRewardProbe::LikesUpgrade(ui());
    UiRewardProbe::LikesUpgrade(ui());
    EXPECT_EQ(record.levellikesIndex, GameConstants::kMaxCount + 1);

    WalkToTheEnd([](int) { return 0; });
    RunThroughGradingAndFight();
    EXPECT_EQ(record.earnedCoinslastMatch, INT_MAX);

    gm().winner = &player();
    gm().winnerScore = 30;
    ui().winPanel->SetActive(true);
    app.Step();
    ASSERT_TRUE(PressButton("ClaimButton"));
    EXPECT_EQ(record.score, INT_MAX);
    EXPECT_EQ(ui().scoreText->text, "2147483647");

    // A price at the limit is paid like any other.
    ui().UpgradePrizeIndex();
    EXPECT_EQ(record.score, 0);
    EXPECT_EQ(record.levelRewardIndex, GameConstants::kMaxCount + 1);
}
