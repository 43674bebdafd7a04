#include "SdkTestSupport.h"
#include "monetization/sdk/DelayedActionManager.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

using Monetization::Runtime::Utilities::DelayedActionManager;

TEST(DelayedActions, ANamedActionLogsWhenAddedAndWhenItRunsAfterItsRealDelay)
{
    SdkTest::SdkApp sdk;
    int runs = 0;
    DelayedActionManager::Add([&] { ++runs; }, 2, "Create Internet Panel");
    EXPECT_EQ(sdk.NativeLog(),
              (std::vector<std::string>{
                  "[SDK] Added action 'Create Internet Panel' to be invoked after 2s delay"}));

    sdk.app.RunFrames(119); // 1/60 s frames: one short of two seconds
    EXPECT_EQ(runs, 0);
    sdk.app.Step();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(sdk.NativeLog().back(),
              "[SDK] Invoking action 'Create Internet Panel', Elapsed 2000 milliseconds");
    sdk.app.RunFrames(200);
    EXPECT_EQ(runs, 1);
}

TEST(DelayedActions, TheDelayPrintsInItsShortestForm)
{
    SdkTest::SdkApp sdk;
    struct Row
    {
        float delay;
        const char* text;
    };
    for (Row row : {Row{2, "2"}, Row{0.5f, "0.5"}, Row{0.1f, "0.1"}, Row{64, "64"}, Row{1.25f, "1.25"}}) {
        DelayedActionManager::Add([] {}, row.delay, "Retry");
        EXPECT_EQ(sdk.NativeLog().back(),
                  std::string("[SDK] Added action 'Retry' to be invoked after ") + row.text + "s delay");
    }
}

TEST(DelayedActions, CountsRealTimeWhateverTheTimeScale)
{
    SdkTest::SdkApp sdk;
    Engine::SetTimeScale(0); // a blocking panel is open
    bool ran = false;
    DelayedActionManager::Add([&] { ran = true; }, 0.1f, "UMP Timeout");
    sdk.app.RunFrames(5);
    EXPECT_FALSE(ran);
    sdk.app.Step(); // 6 frames of 1/60 s: exactly 0.1 s
    EXPECT_TRUE(ran);
    EXPECT_EQ(sdk.NativeLog().back(), "[SDK] Invoking action 'UMP Timeout', Elapsed 100 milliseconds");
}

TEST(DelayedActions, DueActionsRunNewestFirstAndOnesAddedDuringAPassWaitForTheNextFrame)
{
    SdkTest::SdkApp sdk;
    std::vector<std::string> ran;
    DelayedActionManager::Add([&] { ran.push_back("old, due later"); }, 2 / 60.0f);
    DelayedActionManager::Add([&] { ran.push_back("first added"); }, 0);
    DelayedActionManager::Add(
        [&] {
            ran.push_back("second added");
            DelayedActionManager::Add([&] { ran.push_back("added while running"); }, 0);
            DelayedActionManager::GetTickable().Tick(); // a nested tick must not disturb the walk
        },
        -1);
    sdk.app.Step();
    EXPECT_EQ(ran, (std::vector<std::string>{"second added", "first added"}));
    sdk.app.Step();
    EXPECT_EQ(ran, (std::vector<std::string>{"second added", "first added", "added while running",
                                             "old, due later"}));
}

TEST(DelayedActions, UnnamedActionsLogNothingAndAbsentActionsAreIgnored)
{
    SdkTest::SdkApp sdk;
    int runs = 0;
    DelayedActionManager::Add([&] { ++runs; }, 0.5f);
    DelayedActionManager::Add(nullptr, 0.5f, "Nothing");
    sdk.app.RunFor(1);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(sdk.NativeLog().empty());
}

TEST(DelayedActions, AThrowingActionIsLoggedAndDroppedAndTheOthersRun)
{
    SdkTest::SdkApp sdk;
    int runs = 0;
    DelayedActionManager::Add([&] { ++runs; }, 0);
    DelayedActionManager::Add([] { throw std::runtime_error("panel template missing"); }, 0);
    sdk.app.RunFrames(3);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(sdk.NativeLog(),
              (std::vector<std::string>{"[SDK] Exception > Message : panel template missing, StackTrace : "}))
        << "logged once, not again every frame";
}
