/*
 * Pins down how Preferences entries map onto the key-value store: bools are kept as integers,
 * 64-bit values as decimal text, a missing key reads as the default, and a present value of the
 * wrong form reads as zero or false. Each test creates an Application first, since the entries
 * read and write its store. Values are then checked from both sides, through the entry and
 * directly in the store.
 */
#include "monetization/sdk/MonetizationPreferences.h"
#include "platform/engine/Application.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <string>

using Engine::Application;
using Engine::KeyValueStore;
using Monetization::Runtime::Preferences;

TEST(Preferences, FreshInstallReadsTheDefaultsAndWritesUnderTheExactKeys)
{
    Application app;
    struct Row
    {
        const Preferences<bool>* entry;
        const char* key;
        bool defaultValue;
    };
    const Row rows[] = {
        {&MonetizationPreferences::PrivacyPolicy, "VornPrefs_PrivacyPolicy", false},
        {&MonetizationPreferences::ConsentEuropeanArea, "VornPrefs_ConsentEuropeanArea", false},
        {&MonetizationPreferences::CanShowMaxAds, "CanShowMaxAds", true},
        {&MonetizationPreferences::CanShowMaxAppopen, "CanShowMaxAppopen", true},
        {&MonetizationPreferences::CanShowAdmobeAds, "CanShowAdmobeAds", true},
        {&MonetizationPreferences::CanShowAdmobeAppopen, "CanShowAdmobeAppopen", true},
        {&MonetizationPreferences::HasUserConsent_UMP, "VornPrefs_HasUserConsent_UMP", false},
        {&MonetizationPreferences::PersonalizedAds, "VornPrefs_PersonalizedAds", true},
    };
    // Each entry is set to the opposite of its default, so a Get that ignored the store would be
    // caught. CanShowMaxAds, for example, defaults to true, is set to false and must be stored as
    // the integer 0.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key);
        EXPECT_EQ(row.entry->Get(), row.defaultValue);
        EXPECT_FALSE(app.Store().HasKey(row.key)) << "reading must not write";
        row.entry->Set(!row.defaultValue);
        EXPECT_EQ(app.Store().TypeOf(row.key), KeyValueStore::Type::Int);
        EXPECT_EQ(app.Store().GetInt(row.key), row.defaultValue ? 0 : 1);
        EXPECT_EQ(row.entry->Get(), !row.defaultValue);
    }

    EXPECT_EQ(MonetizationPreferences::SessionCount.Get(), 0);
    MonetizationPreferences::SessionCount.Set(MonetizationPreferences::SessionCount.Get() + 1);
    EXPECT_EQ(app.Store().GetInt("VornPrefs_SessionCount"), 1);
    // The eight rows above plus SessionCount make nine; a write under an extra key would raise the
    // number.
    EXPECT_EQ(app.Store().Entries().size(), 9u);
}

TEST(Preferences, BoolIsTrueExactlyForAPositiveInteger)
{
    Application app;
    // The default is true so that the false rows cannot pass by falling back to it.
    const Preferences<bool> flag{"Flag", true};
    struct Row
    {
        const char* what;
        void (*write)(KeyValueStore&);
        bool expected;
    };
    const Row rows[] = {
        {"5", [](KeyValueStore& s) { s.SetInt("Flag", 5); }, true},
        {"1", [](KeyValueStore& s) { s.SetInt("Flag", 1); }, true},
        {"0", [](KeyValueStore& s) { s.SetInt("Flag", 0); }, false},
        {"-1", [](KeyValueStore& s) { s.SetInt("Flag", -1); }, false},
        // Written by another type's writer: unreadable as an integer, so false, not the default.
        {"string 1", [](KeyValueStore& s) { s.SetString("Flag", "1"); }, false},
        {"float 1", [](KeyValueStore& s) { s.SetFloat("Flag", 1.0f); }, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        row.write(app.Store());
        EXPECT_EQ(flag.Get(), row.expected);
        // Removing the key lets the next row start without a value left by another writer.
        app.Store().DeleteKey("Flag");
    }
}

TEST(Preferences, IntFloatAndStringRoundTripAndReadTheStoreEveryTime)
{
    Application app;
    const Preferences<int> count{"Count", 7};
    const Preferences<float> ratio{"Ratio", 0.5f};
    const Preferences<std::string> name{"Name", "none"};
    EXPECT_EQ(count.Get(), 7);
    EXPECT_EQ(ratio.Get(), 0.5f);
    EXPECT_EQ(name.Get(), "none");

    count.Set(-3);
    ratio.Set(2.25f);
    name.Set("");
    EXPECT_EQ(count.Get(), -3);
    EXPECT_EQ(ratio.Get(), 2.25f);
    EXPECT_EQ(name.Get(), "") << "an empty string is a value, not a missing key";

    app.Store().SetInt("Count", 40); // another writer of the same key is seen at once
    EXPECT_EQ(count.Get(), 40);
    // The string replaces the integer under the same key. The int entry neither parses it to 12
    // nor falls back to its default of 7.
    app.Store().SetString("Count", "12");
    EXPECT_EQ(count.Get(), 0);
}

TEST(Preferences, LongIsKeptAsDecimalTextAndReadsZeroWhenItDoesNotParse)
{
    Application app;
    // A nonzero default keeps "missing key" (9) apart from "text that does not parse" (0).
    const Preferences<std::int64_t> big{"Big", 9};
    EXPECT_EQ(big.Get(), 9);
    // Both ends of the range must survive the trip through text. The smallest value has a
    // magnitude one larger than the largest, so parsing the digits first and negating afterwards
    // would overflow.
    for (std::int64_t value : {std::numeric_limits<std::int64_t>::min(), std::int64_t{-1}, std::int64_t{0},
                               std::numeric_limits<std::int64_t>::max()}) {
        big.Set(value);
        EXPECT_EQ(app.Store().TypeOf("Big"), KeyValueStore::Type::String);
        EXPECT_EQ(app.Store().GetString("Big"), std::to_string(value));
        EXPECT_EQ(big.Get(), value);
    }

    struct Row
    {
        const char* text;
        std::int64_t expected;
    };
    // Spaces around the number and a single sign are accepted, but the rest must be decimal digits
    // throughout: "12x" gives 0, not 12. A number out of range also gives 0 and is not clamped to
    // the largest value.
    const Row rows[] = {{" 42 ", 42}, {"+7", 7},
                        {"-7", -7},   {"", 0},
                        {"abc", 0},   {"12x", 0},
                        {"1.5", 0},   {"+-3", 0},
                        {"0x10", 0},  {"9223372036854775808", 0}}; // one past the largest value
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        // Writing to the store directly bypasses Set, which produces only well-formed text.
        app.Store().SetString("Big", row.text);
        EXPECT_EQ(big.Get(), row.expected);
    }
    app.Store().SetInt("Big", 5);
    EXPECT_EQ(big.Get(), 0) << "an integer is not the decimal text a long is kept as";
}

TEST(Preferences, OtherTypesAreNeitherWrittenNorRead)
{
    Application app;
    const Preferences<double> unsupported{"Double", 3.5};
    // For an unsupported type Set does nothing, and Get looks only at whether the key exists. That
    // is why the 1.25 stored below reads back as 0.0.
    unsupported.Set(1.25);
    EXPECT_FALSE(app.Store().HasKey("Double"));
    EXPECT_EQ(unsupported.Get(), 3.5) << "missing key: the default";
    app.Store().SetFloat("Double", 1.25f);
    EXPECT_EQ(unsupported.Get(), 0.0) << "present key: the type's zero";
}
