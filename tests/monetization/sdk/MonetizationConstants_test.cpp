/*
 * Covers the stored switch that turns SDK logs on, and the toast that confirms it. UseLogs() reads
 * the switch from the key-value store on a device but is simply true in the editor. EnableLogs()
 * writes it, saves the store and asks for a toast, which is recorded at once but reaches Android
 * only with the next frame.
 */
#include "SdkTestSupport.h"
#include "monetization/sdk/MobileToast.h"
#include "monetization/sdk/MonetizationConstants.h"
#include "platform/engine/MemoryStore.h"
#include "platform/engine/Platform.h"

#include <gtest/gtest.h>

using Monetization::Runtime::Sdk::MonetizationConstants;
using Monetization::Runtime::Utilities::MobileToast;

TEST(MonetizationConstants, UseLogsOnADeviceIsTrueOnlyForTheInteger1)
{
    Engine::Application app;
    EXPECT_FALSE(MonetizationConstants::UseLogs()) << "fresh device";
    struct Row
    {
        const char* what;
        void (*write)(Engine::KeyValueStore&);
        bool expected;
    };
    // The rows share one store, each writing over the value before it. The last one leaves a
    // string under the key, which must read as off although its text is 1.
    const Row rows[] = {
        {"1", [](Engine::KeyValueStore& s) { s.SetInt("UseLogs", 1); }, true},
        {"2", [](Engine::KeyValueStore& s) { s.SetInt("UseLogs", 2); }, false},
        {"0", [](Engine::KeyValueStore& s) { s.SetInt("UseLogs", 0); }, false},
        {"string 1", [](Engine::KeyValueStore& s) { s.SetString("UseLogs", "1"); }, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        row.write(app.Store());
        EXPECT_EQ(MonetizationConstants::UseLogs(), row.expected);
    }
}

TEST(MonetizationConstants, UseLogsIsAlwaysOnInTheEditor)
{
    Engine::Application app;
    Engine::Platform::Get().platform = Engine::RuntimePlatform::WindowsEditor;
    EXPECT_TRUE(MonetizationConstants::UseLogs());
    // The editor's answer leaves no trace in the store, so it cannot carry over to a device run.
    EXPECT_FALSE(app.Store().HasKey("UseLogs"));
}

TEST(MonetizationConstants, EnableLogsToastsStoresAndFlushes)
{
    SdkTest::SdkApp sdk;
    // Saves and value types can only be inspected on the in-memory store; the cast throws if the
    // application uses another kind.
    auto& store = dynamic_cast<Engine::MemoryStore&>(sdk.app.Store());
    MonetizationConstants::EnableLogs();

    EXPECT_TRUE(MonetizationConstants::UseLogs());
    EXPECT_EQ(store.TypeOf("UseLogs"), Engine::KeyValueStore::Type::Int);
    EXPECT_EQ(store.saveCount(), 1);
    ASSERT_EQ(MobileToast::Shown().size(), 1u);
    EXPECT_EQ(MobileToast::Shown()[0].message, "Logs Enabled");
    EXPECT_FALSE(MobileToast::Shown()[0].isLong);

    EXPECT_TRUE(sdk.app.Journal().Calls("Android", "show").empty()) << "made on the UI thread, not in the call";
    sdk.app.Step();
    auto shown = sdk.app.Journal().Calls("Android", "show");
    ASSERT_EQ(shown.size(), 1u);
    // Duration 0 is Android's short toast, in line with isLong being false above.
    EXPECT_EQ(shown[0]["args"],
              (nlohmann::json{{"class", "android.widget.Toast"}, {"text", "Logs Enabled"}, {"duration", 0}}));
    EXPECT_EQ(sdk.android->LiveObjectCount(), 0u) << "the toast handle is released";
}

TEST(MobileToast, WithoutAnActivityTheToastIsOnlyKeptAndWarnedAbout)
{
    Engine::Application app; // no Android bridge installed
    MobileToast::ShowLong("Sorry, No Internet Connection!");
    ASSERT_EQ(MobileToast::Shown().size(), 1u);
    EXPECT_TRUE(MobileToast::Shown()[0].isLong);
    EXPECT_TRUE(app.Logger().Contains("AndroidToastService: currentActivity is null"));
}
