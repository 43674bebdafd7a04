/*
 * Checks how the stored TCF purpose consents become a yes or no for personalised ads.
 * GrantsPersonalizedAds is tried alone with plain strings and needs no app. UpdateAdServingMode
 * reads the two IABTCF keys from the store, sets the European-area and personalised-ads
 * preferences and logs what it read, so its tests create an app first, fill the store next and
 * call it last.
 */
#include "monetization/consent/TcfPurposes.h"
#include "monetization/sdk/MonetizationPreferences.h"
#include "monetization/sdk/SdkTestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using Monetization::Runtime::Consent::GrantsPersonalizedAds;
using Monetization::Runtime::Consent::UpdateAdServingMode;

// An absent value and an empty string are separate cases: nullopt stands for a key that was never
// stored.
struct PurposeCase
{
    const char* what;
    std::optional<std::string> purposes;
    bool personalized;
};

TEST(TcfPurposeRule, OnlyPurposes1234And7And9And10Count)
{
    // Character n, counted from one, belongs to purpose n. "1111011011" has its zeros at 5 and 8,
    // which do not count, so it grants; "1111110111" has its zero at 7 and refuses. Nine ones
    // refuse as well, because purpose 10 has no character.
    const PurposeCase cases[] = {
        {"none stored", std::nullopt, false},
        {"empty", std::string(), false},
        {"nine characters", std::string("111111111"), false},
        {"exactly ten, all granted", std::string("1111111111"), true},
        {"purposes 5 and 8 refused", std::string("1111011011"), true},
        {"purpose 1 refused", std::string("0111111111"), false},
        {"purpose 7 refused", std::string("1111110111"), false},
        {"purpose 10 refused", std::string("1111111110"), false},
        {"longer than ten, extra refused", std::string("11111111110000"), true},
        {"all refused", std::string("00000000000"), false},
    };
    for (const auto& c : cases) {
        std::optional<std::string_view> view;
        if (c.purposes) view = *c.purposes;
        EXPECT_EQ(GrantsPersonalizedAds(view), c.personalized) << c.what;
    }
}

TEST(TcfPurposeRule, HostileStringsNeverGrantByAccidentAndNeverCrash)
{
    using namespace std::string_literals;
    // The literal is split after \0 because the digits behind it would otherwise be read as part
    // of the octal escape. The s suffix keeps the characters after the NUL, giving ten in all. The
    // NUL then stands at purpose 5, which is ignored, and replace(3, 1, ...) puts another at
    // purpose 4, which is needed.
    const PurposeCase cases[] = {
        {"NUL in a needed position", "1111\0" "11111"s.replace(3, 1, "\0"s), false},
        {"NUL in an ignored position", "1111\0" "11111"s, true},
        {"digits other than 0 and 1", "1111111112"s, false},
        {"letters", "yyyyyyyyyy"s, false},
        {"high bytes", std::string(10, '\xff'), false},
        {"very long and granted", "1111111111"s + std::string(1 << 20, '1'), true},
        {"very long and junk", std::string(1 << 20, '\x80'), false},
        {"a TC string where the purposes belong", "CQSandboxAAAAAAAAAA.YAAA"s, false},
    };
    for (const auto& c : cases) EXPECT_EQ(GrantsPersonalizedAds(std::string_view(*c.purposes)), c.personalized) << c.what;
}

TEST(TcfPurposeRule, ReadsTheStoreAndSetsBothPreferencesWhateverItHolds)
{
    struct StoreCase
    {
        const char* what;
        std::function<void(Engine::KeyValueStore&)> fill;
        bool europeanArea;
        bool personalized;
    };
    const StoreCase cases[] = {
        {"nothing stored", [](auto&) {}, false, false},
        {"granted in the EEA",
         [](auto& s) {
             // Purposes 5 and 8 are refused here, so this case also shows that the rule holds for
             // a value read from the store.
             s.SetString("IABTCF_PurposeConsents", "1111011011");
             s.SetInt("IABTCF_gdprApplies", 1);
         },
         true, true},
        {"gdprApplies of another kind reads as 0",
         [](auto& s) {
             // The two preferences are decided apart: the flag stored as text does not count as
             // the number 1, yet the purposes still grant personalised ads.
             s.SetString("IABTCF_PurposeConsents", "1111111111");
             s.SetString("IABTCF_gdprApplies", "1");
         },
         false, true},
        {"gdprApplies 2 is not 1", [](auto& s) { s.SetInt("IABTCF_gdprApplies", 2); }, false, false},
        {"purposes stored as a number", [](auto& s) { s.SetInt("IABTCF_PurposeConsents", 1111111111); }, false, false},
    };
    for (const auto& c : cases) {
        // Each case gets its own app, so keys filled in by one case are not seen by the next.
        SdkTest::SdkApp sdk;
        c.fill(sdk.app.Store());
        UpdateAdServingMode();
        EXPECT_EQ(MonetizationPreferences::ConsentEuropeanArea.Get(), c.europeanArea) << c.what;
        EXPECT_EQ(MonetizationPreferences::PersonalizedAds.Get(), c.personalized) << c.what;
    }
}

TEST(TcfPurposeRule, LogsTheValuesButNotAFloodOrControlBytes)
{
    SdkTest::SdkApp sdk;
    // The value is 100000 ones followed by a line break and a fake log line. The log entry must
    // stay below 200 characters and on one line, so the value cannot be written out whole.
    sdk.app.Store().SetString("IABTCF_PurposeConsents", std::string(100000, '1') + "\n[SDK] forged");
    sdk.app.Store().SetInt("IABTCF_gdprApplies", 1);
    UpdateAdServingMode();
    const auto log = sdk.NativeLog();
    ASSERT_FALSE(log.empty());
    EXPECT_TRUE(log.back().starts_with("[UMP] PurposeConsents = 1111")) << log.back().substr(0, 40);
    EXPECT_LT(log.back().size(), 200u);
    EXPECT_EQ(log.back().find('\n'), std::string::npos);

    // Only the purposes are removed. The missing value is logged as the word null, while
    // gdprApplies keeps its 1.
    sdk.app.Store().DeleteKey("IABTCF_PurposeConsents");
    UpdateAdServingMode();
    EXPECT_EQ(sdk.NativeLog().back(), "[UMP] PurposeConsents = null, gdprApplies = 1");
}

} // namespace
