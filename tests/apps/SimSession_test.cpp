#include "SimSession.h"
#include "game/core/GameConstants.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sstream>

TEST(SimSession, TheBotVisitsTheRankingEventAndLeavesItByItsButton)
{
    TestSupport::TempDir dir;
    FashionDuel::SimOptions options;
    options.levels = 4;
    options.dataDir = dir.Path();
    options.format = FashionDuel::SimFormat::Jsonl;
    std::string error;
    auto session = FashionDuel::SimSession::Start(options, Engine::Clock::Mode::Virtual, error);
    ASSERT_NE(session, nullptr) << error;
    session->app().Logger().SetEcho(false);
    GameConstants::Instance().isRankingOn = true;
    std::ostringstream out;
    bool sawEvent = false;
    while (!session->Done()) {
        session->Step(out);
        sawEvent |= session->app().Scenes().GetActiveScene()->name == "Event";
    }
    EXPECT_TRUE(sawEvent);
    EXPECT_EQ(session->levelsPlayed(), 4) << "the bot came back from the event scene and went on";
    EXPECT_NE(out.str().find("\"next_scene\":\"Event\""), std::string::npos) << out.str();
    std::ostringstream summary, err;
    EXPECT_EQ(session->Finish(summary, err, 0), 0) << err.str();
}
