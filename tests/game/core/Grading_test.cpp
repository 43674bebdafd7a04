#include "LevelFixture.h"

namespace {
/// Dresses a contestant in garments of the given grade letters and grades it.
int GradeOutfit(Controller& c, const std::string& letters)
{
    for (int slot = 0; slot < 4; ++slot)
        c.currentDress[static_cast<std::size_t>(slot)]->SetName(std::string("garment_") + letters[static_cast<std::size_t>(slot)]);
    GameManager::Instance()->winnerScore = 0;
    c.CalculateGrades();
    return c.totalScore;
}
} // namespace

TEST_F(LevelFixture, GradesFollowTheLetterAtTheEndOfEachGarment)
{
    BootToStartScreen();
    struct Case
    {
        const char* letters;
        int ai, player;
    };
    // Deterministic letters only; c and g draw at random for the opponent.
    const Case cases[] = {
        {"aaaa", 30, 30}, {"bbbb", 10, 14}, {"xxxx", 0, 0}, {"Aaaa", 20, 20}, {"bxxx", 4, 5}, {"xxxb", 1, 2},
        {"gggg", -1, 4},
    };
    for (const Case& c : cases) {
        if (c.ai >= 0) {
            EXPECT_EQ(GradeOutfit(ai(), c.letters), c.ai) << "opponent " << c.letters;
        }
        EXPECT_EQ(GradeOutfit(player(), c.letters), c.player) << "player " << c.letters;
    }
    for (int i = 0; i < 50; ++i) {
        const int cc = GradeOutfit(ai(), "cccc");
        EXPECT_GE(cc, 4);
        EXPECT_LE(cc, 8);
        const int gg = GradeOutfit(ai(), "gggg");
        EXPECT_GE(gg, 0);
        EXPECT_LE(gg, 4);
    }
}

TEST_F(LevelFixture, BoardsShowSlotScoresCappedAtTen)
{
    BootToStartScreen();
    GradeOutfit(player(), "aaab");
    EXPECT_EQ(ui().board1->text, "10");
    EXPECT_EQ(ui().board2->text, "10");
    EXPECT_EQ(ui().board3->text, "7");
    EXPECT_TRUE(ui().scoreBoardsPanel->activeSelf());
    EXPECT_EQ(player().expressionSprite[0]->sprite, player().happy);
    EXPECT_EQ(player().expressionSprite[3]->sprite, player().smile);
}

TEST_F(LevelFixture, TheScoreCountsUpAfterASecond)
{
    BootToStartScreen();
    GradeOutfit(player(), "bbbb");
    app.RunFor(1.0);
    EXPECT_NE(player().score_text->text, "14");
    app.RunFor(2.0);
    EXPECT_EQ(player().score_text->text, "14");
}
