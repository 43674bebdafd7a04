#include "monetization/sdk/MobileToast.h"
#include "monetization/sdk/SdkTestSupport.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using Monetization::Runtime::Utilities::AndroidToastService;
using Monetization::Runtime::Utilities::MobileToast;

TEST(AndroidToast, IsMadeOnTheUiThreadAtTheNextFrameAndGivesBackItsHandles)
{
    SdkTest::SdkApp sdk;
    std::thread::id madeOn;
    sdk.android->DefineStatic("android.widget.Toast", "probe", [&](std::span<const Partners::AndroidValue>) {
        madeOn = std::this_thread::get_id();
        return Partners::AndroidValue{};
    });
    MobileToast::ShowLong("Sorry, No Internet Connection!");
    EXPECT_EQ(sdk.android->PendingOnUiThread(), 1u);
    EXPECT_TRUE(sdk.app.Journal().Calls("Android", "show").empty());
    sdk.android->RunOnUiThread(std::get<Partners::AndroidObject>(sdk.android->GetStatic(Partners::kPlayerClass, "currentActivity")),
                               [&] { sdk.android->CallStatic("android.widget.Toast", "probe", {}); });
    sdk.app.Step();
    const auto shown = sdk.app.Journal().Calls("Android", "show");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]["args"]["text"], "Sorry, No Internet Connection!");
    EXPECT_EQ(shown[0]["args"]["duration"], 1);
    EXPECT_NE(madeOn, std::this_thread::get_id()) << "the UI thread is not the main thread";
    EXPECT_EQ(sdk.android->LiveObjectCount(), 0u);
}

TEST(AndroidToast, AToastMadeOffTheUiThreadIsRefusedAsOnADevice)
{
    SdkTest::SdkApp sdk;
    const Partners::AndroidValue args[] = {sdk.android->GetStatic(Partners::kPlayerClass, "currentActivity"),
                                           std::string("hi"), std::int32_t{0}};
    EXPECT_THROW(sdk.android->CallStatic("android.widget.Toast", "makeText", args), Partners::AndroidException);
}

TEST(AndroidToast, FailuresOnEitherThreadAreLoggedAndNeverReachTheCaller)
{
    struct Case
    {
        const char* what;
        const char* logged;
        std::function<void(Sandbox::SandboxAndroidBridge&)> breakIt;
    };
    const Case cases[] = {
        {"makeText throws on the UI thread", "the toast could not be shown",
         [](Sandbox::SandboxAndroidBridge& a) {
             a.DefineStatic("android.widget.Toast", "makeText", [](std::span<const Partners::AndroidValue>)
                                -> Partners::AndroidValue { throw Partners::AndroidException("toast service dead"); });
         }},
        {"the activity cannot be read", "the toast could not be posted",
         [](Sandbox::SandboxAndroidBridge& a) {
             a.DefineField(std::string(Partners::kPlayerClass), "currentActivity",
                           []() -> Partners::AndroidValue { throw Partners::AndroidException("no player"); });
         }},
    };
    for (const auto& c : cases) {
        SdkTest::SdkApp sdk;
        c.breakIt(*sdk.android);
        EXPECT_NO_THROW(AndroidToastService().Show("Video Ad not Available!", false)) << c.what;
        EXPECT_NO_THROW(sdk.app.Step()) << c.what;
        EXPECT_TRUE(sdk.app.Logger().Contains(c.logged)) << c.what;
        EXPECT_TRUE(sdk.app.Journal().Calls("Android", "uiThreadThrew").empty()) << "caught inside the action";
        EXPECT_EQ(sdk.android->LiveObjectCount(), 0u) << c.what;
    }
}

} // namespace
