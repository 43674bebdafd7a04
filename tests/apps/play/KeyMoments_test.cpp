#include "SimSession.h"
#include "play/KeyMoments.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <sstream>

TEST(PlayKeyMoments, EachLevelShowsItsMomentsOnceInOrderAndTheOtherScreensOnceARun)
{
    TestSupport::TempDir dir;
    FashionDuel::SimOptions options;
    options.levels = 2;
    options.dataDir = dir.Path();
    std::string error;
    auto session = FashionDuel::SimSession::Start(options, Engine::Clock::Mode::Virtual, error);
    ASSERT_NE(session, nullptr) << error;
    session->app().Logger().SetEcho(false);
    FashionDuel::Play::KeyMoments moments;
    std::vector<std::string> seen;
    std::ostringstream out;
    while (!session->Done()) {
        session->Step(out);
        if (auto m = moments.Observe()) seen.push_back(m->FileName());
    }
    const std::vector<std::string> expected{
        "level1-start.png",   "level1-selection.png",     "level1-grading.png",   "level1-result.png",
        "level1-concept.png", // the screens a run may reach come once a run
        "level2-start.png",   "level2-customization.png", "level2-selection.png", "level2-grading.png",
        "level2-result.png",
    };
    EXPECT_EQ(seen, expected);
}
