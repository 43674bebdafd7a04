/*
 * Checks that consent settings survive a bad asset, and how they become the parameters of a
 * consent request. LoadFrom writes the given text as the configuration asset of a temporary
 * content directory and loads it through an Application pointed there. Fields that cannot be used
 * keep their defaults.
 */
#include "monetization/consent/ConsentTypes.h"
#include "monetization/consent/UmpRequest.h"
#include "platform/engine/Application.h"
#include "support/TempDir.h"

#include <fstream>
#include <gtest/gtest.h>

namespace {

using namespace Monetization::Runtime::Consent;

ConsentConfiguration LoadFrom(const std::string& text)
{
    TestSupport::TempDir dir;
    std::filesystem::create_directories(dir / "Resources/Configurations");
    // The temporary stream closes at the end of this statement, so the text is written out before
    // Load reads it.
    std::ofstream(dir / "Resources/Configurations/ConsentDebugging.json") << text;
    Engine::Application::Options options;
    options.contentDir = dir.Path();
    Engine::Application app(options);
    return ConsentConfiguration::Load();
}

TEST(ConsentConfiguration, ReadsTheAssetAndKeepsTheDefaultOfEveryUnreadableField)
{
    const ConsentConfiguration defaults;
    auto read = LoadFrom(R"({"UMPLoadingTimeout": 4, "Geography": 2, "DeviceIds": ["A"]})");
    EXPECT_EQ(read.UMPLoadingTimeout, 4);
    EXPECT_EQ(read.Geography, DebugGeography::Other);
    EXPECT_EQ(read.DeviceIds, std::vector<std::string>{"A"});

    // Covers out-of-range numbers, wrong types, a fraction where a whole number is needed, a root
    // that is not an object, and text that is not JSON. One bad entry, the 3, discards the whole
    // device list and not just itself.
    for (const char* hostile : {R"({"UMPLoadingTimeout": -1, "Geography": 7, "DeviceIds": ["A", 3]})",
                                R"({"UMPLoadingTimeout": 1e12, "Geography": "GDPR", "DeviceIds": "A"})",
                                R"({"UMPLoadingTimeout": 2.5, "Geography": null})", "[1]", "not json"}) {
        auto kept = LoadFrom(hostile);
        EXPECT_EQ(kept.UMPLoadingTimeout, defaults.UMPLoadingTimeout) << hostile;
        EXPECT_EQ(kept.Geography, defaults.Geography) << hostile;
        EXPECT_EQ(kept.DeviceIds, defaults.DeviceIds) << hostile;
    }
    EXPECT_EQ(defaults.DeviceIds.size(), 3u);
    EXPECT_EQ(defaults.DeviceIds[0], "SIMULATOR");
}

TEST(ConsentConfiguration, OnlyADebugGeographyAttachesDebugSettings)
{
    ConsentConfiguration settings;
    EXPECT_FALSE(GetRequestParameters(settings).debugSettings) << "Disabled ignores the device ids";
    settings.Geography = DebugGeography::GDPR;
    auto parameters = GetRequestParameters(settings);
    ASSERT_TRUE(parameters.debugSettings);
    EXPECT_FALSE(parameters.tagForUnderAgeOfConsent);
    EXPECT_EQ(parameters.debugSettings->geography, Partners::UmpDebugGeography::EEA);
    EXPECT_EQ(parameters.debugSettings->testDeviceHashedIds, settings.DeviceIds);
    EXPECT_EQ(GetDebugGeography(DebugGeography::Other), Partners::UmpDebugGeography::Other);
    // A value outside the enum falls back to Disabled, so it cannot force a geography.
    EXPECT_EQ(GetDebugGeography(static_cast<DebugGeography>(9)), Partners::UmpDebugGeography::Disabled);
}

} // namespace
