#include "game/core/GameConstants.h"
#include "game/core/SaveDataProgress.h"
#include "platform/engine/Application.h"
#include "platform/engine/MemoryStore.h"
#include "platform/engine/SqliteStore.h"
#include "support/TempDir.h"

#include <bit>
#include <climits>
#include <functional>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <limits>
#include <memory>
#include <string>

using namespace std::string_literals;

namespace {

const char* const kFreshDocument = R"({
  "previousSelectedModle": 0,
  "curSelectedModle": 0,
  "curSelectedAnim": 0,
  "rAds_UnlockModle": [
    3,
    3,
    4,
    4
  ],
  "rAds_UnlockAnimation": [
    0,
    1,
    1,
    1,
    2,
    2,
    3,
    3,
    4,
    4,
    4,
    4
  ],
  "unlockedModle": [
    true,
    false,
    false,
    false,
    false,
    false,
    false,
    false,
    false,
    false,
    false,
    false
  ],
  "unlockAnimation": [
    true,
    false,
    false,
    false,
    false,
    false,
    false,
    false,
    false,
    false,
    false,
    false
  ],
  "finalActionUnlocked": [
    true,
    false,
    false,
    false
  ],
  "isRankingOn": false,
  "MaxAdmobImpression": true,
  "checkInternetConnection": false,
  "score": 100,
  "selectedLevel": 0,
  "curSuperLevel": 0,
  "superLevelNumber": -1,
  "superLevelName": "",
  "conceptUnlockIndex": 0,
  "conceptFillAmount": 0.0,
  "levelRewardIndex": 1,
  "levellikesIndex": 1,
  "eventLikesCount": 0,
  "earnedCoinslastMatch": 0,
  "gameStarsCounts": 0,
  "curposIndex_Event": 0,
  "curEventIndex": 0,
  "curTrackRepCount": 0,
  "isSfxOn": true,
  "isHypticsOn": true,
  "isMusicOn": true,
  "playerName": "You"
})";

std::string StoredDocument()
{
    return Engine::Application::Current().Store().GetString(SaveDataProgress::kKey);
}

std::size_t Logged(std::string_view fragment)
{
    return Engine::Application::Current().Logger().Count(fragment);
}

bool LoggedAt(Engine::LogLevel level, std::string_view fragment)
{
    for (const auto& line : Engine::Application::Current().Logger().Lines())
        if (line.level == level && line.text.find(fragment) != std::string::npos) return true;
    return false;
}

/// A device store that can be made to drop string writes, as a full disk would.
class DroppingStore : public Engine::MemoryStore
{
public:
    bool dropping = false;
    void SetString(std::string_view key, std::string_view value) override
    {
        if (!dropping) MemoryStore::SetString(key, value);
    }
};

/// A device store that counts the game document's writes and the flushes.
class CountingStore : public Engine::MemoryStore
{
public:
    int documentWrites = 0;
    int saves = 0;
    void SetString(std::string_view key, std::string_view value) override
    {
        if (key == SaveDataProgress::kKey) ++documentWrites;
        MemoryStore::SetString(key, value);
    }
    void Save() override
    {
        ++saves;
        MemoryStore::Save();
    }
};

} // namespace

TEST(SavedState, FreshRecordIsWrittenInTheIndentedForm)
{
    Engine::Application app;
    EXPECT_EQ(SaveDataProgress::ToJson(GameConstants{}), kFreshDocument);
}

TEST(SavedState, MembersOfANewerVersionSurviveLoadAndSave)
{
    std::string text;
    {
        Engine::Application app;
        app.Store().SetString(SaveDataProgress::kKey, R"({"score": -5, "selectedLevel": 4,
            "wardrobe": {"hats": [1, 2], "note": "n\u00e9e"}, "seasonPass": 3.5, "zz": null})");
        GameConstants::LoadData();
        GameConstants::Instance().selectedLevel = 5;
        GameConstants::SaveData();
        text = StoredDocument();
        const auto saved = nlohmann::json::parse(text);
        EXPECT_EQ(saved["wardrobe"], nlohmann::json::parse(R"({"hats": [1, 2], "note": "n\u00e9e"})"));
        EXPECT_EQ(saved["seasonPass"], 3.5);
        ASSERT_TRUE(saved.contains("zz"));
        EXPECT_TRUE(saved["zz"].is_null());
        // The known members are still read, repaired and saved as before.
        EXPECT_EQ(saved["score"], 0);
        EXPECT_EQ(saved["selectedLevel"], 5);
        EXPECT_TRUE(LoggedAt(Engine::LogLevel::Warning, "\"score\" in \"GameData\" is -5"));
    }
    // A later launch reads back what it wrote, and writes it again unchanged.
    Engine::Application next;
    next.Store().SetString(SaveDataProgress::kKey, text);
    GameConstants::LoadData();
    GameConstants::SaveData();
    EXPECT_EQ(StoredDocument(), text);
}

TEST(SavedState, FirstLaunchWritesTheFreshRecordAtOnce)
{
    Engine::Application app;
    EXPECT_TRUE(SaveDataProgress::isFirstTime());
    GameConstants::LoadData();
    EXPECT_EQ(StoredDocument(), kFreshDocument);
    EXPECT_EQ(Logged("Data Saved."), 1u);
    EXPECT_EQ(Logged("Data Loaded."), 0u);
    EXPECT_FALSE(SaveDataProgress::isFirstTime());
}

TEST(SavedState, StoredDocumentsLoadLeniently)
{
    struct Case
    {
        const char* name;
        const char* stored;
        std::function<void(GameConstants&)> expected; // applied to a fresh record
        const char* warning;                          // nullptr: no warning expected
    };
    const Case cases[] = {
        {"older document without some members", R"({"score": 250, "selectedLevel": 7})",
         [](GameConstants& r) {
             r.score = 250;
             r.selectedLevel = 7;
         },
         nullptr},
        {"unknown members are kept for the next save", R"({"score": 3, "coins": 9, "extra": {"a": [1, 2]}})",
         [](GameConstants& r) {
             r.score = 3;
             r.otherMembers = {{"coins", "9"}, {"extra", R"({"a":[1,2]})"}};
         },
         nullptr},
        {"arrays take the stored length",
         R"({"rAds_UnlockModle": [1], "unlockedModle": [true, true, false, true, false, false, false,
             false, false, false, false, false, true, true], "finalActionUnlocked": []})",
         [](GameConstants& r) {
             r.rAds_UnlockModle = {1};
             r.unlockedModle = {true,  true,  false, true,  false, false, false,
                                false, false, false, false, false, true,  true};
             r.finalActionUnlocked = {};
         },
         nullptr},
        {"every kind of member", R"({"superLevelName": "gala", "conceptFillAmount": 0.25, "isSfxOn": false,
             "playerName": "Mia", "superLevelNumber": 4, "levelRewardIndex": 6.0})",
         [](GameConstants& r) {
             r.superLevelName = "gala";
             r.conceptFillAmount = 0.25f;
             r.isSfxOn = false;
             r.playerName = "Mia";
             r.superLevelNumber = 4;
             r.levelRewardIndex = 6;
         },
         nullptr},
        {"a member of the wrong type keeps its default", R"({"score": "abc", "selectedLevel": 2})",
         [](GameConstants& r) { r.selectedLevel = 2; }, "\"score\" in \"GameData\" is not an int"},
        {"a fraction where an int belongs keeps its default", R"({"score": 12.5})", [](GameConstants&) {},
         "\"score\" in \"GameData\" is not an int"},
        {"an array entry of the wrong type reads as its default", R"({"unlockAnimation": [true, "yes", 1]})",
         [](GameConstants& r) {
             r.unlockAnimation = {true, false, false};
         },
         "entry 1 of \"unlockAnimation\" in \"GameData\" is not true or false (\"yes\"); using its default. "
         "Entries replaced in all: 2."},
        {"a scalar where an array belongs keeps the default array", R"({"rAds_UnlockAnimation": 5})",
         [](GameConstants&) {}, "\"rAds_UnlockAnimation\" in \"GameData\" is not an array"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::Application app;
        app.Store().SetString(SaveDataProgress::kKey, c.stored);
        GameConstants::LoadData();
        GameConstants expected;
        c.expected(expected);
        EXPECT_EQ(SaveDataProgress::ToJson(GameConstants::Instance()), SaveDataProgress::ToJson(expected));
        EXPECT_EQ(Logged("Data Loaded."), 1u);
        EXPECT_EQ(Logged("Data Saved."), 0u); // loading does not write the document back
        if (c.warning) {
            EXPECT_TRUE(LoggedAt(Engine::LogLevel::Warning, c.warning));
            // What was replaced stays on the device, beyond the saves that follow.
            EXPECT_TRUE(LoggedAt(Engine::LogLevel::Warning, "kept under \"GameData_unreadable\""));
            app.SetFocus(false);
            EXPECT_NE(StoredDocument(), c.stored);
            EXPECT_EQ(app.Store().GetString(SaveDataProgress::kUnreadableKey), c.stored);
        } else {
            EXPECT_FALSE(LoggedAt(Engine::LogLevel::Warning, "SaveDataProgress"));
            EXPECT_FALSE(app.Store().HasKey(SaveDataProgress::kUnreadableKey));
        }
    }
}

TEST(SavedState, OutOfRangeNumbersReadAsTheNearestSoundValue)
{
    struct Case
    {
        const char* stored;
        std::function<double(const GameConstants&)> field;
        double expected;
        const char* warning;
    };
    const auto score = [](const GameConstants& r) { return r.score; };
    const auto level = [](const GameConstants& r) { return r.selectedLevel; };
    const int kMax = GameConstants::kMaxCount;
    const Case cases[] = {
        {R"({"selectedLevel": -5})", level, 0, "\"selectedLevel\" in \"GameData\" is -5, out of range 0..1000000000; using 0."},
        {R"({"selectedLevel": 2147483647})", level, kMax, "\"selectedLevel\" in \"GameData\" is 2147483647"},
        {R"({"selectedLevel": 99999999999999999999})", level, kMax, "\"selectedLevel\" in \"GameData\" is 1e+20"},
        {R"({"score": -1})", score, 0, "\"score\" in \"GameData\" is -1, out of range 0..2147483647; using 0."},
        {R"({"score": 99999999999})", score, INT_MAX, "\"score\" in \"GameData\" is 99999999999"},
        {R"({"score": 1e30})", score, INT_MAX, "\"score\" in \"GameData\" is 1e+30"},
        {R"({"score": -1e30})", score, 0, "\"score\" in \"GameData\" is -1e+30"},
        {R"({"levelRewardIndex": 0})", [](const GameConstants& r) { return r.levelRewardIndex; }, 1,
         "\"levelRewardIndex\" in \"GameData\" is 0, out of range 1..1000000000; using 1."},
        {R"({"levellikesIndex": -2147483648})", [](const GameConstants& r) { return r.levellikesIndex; }, 1,
         "\"levellikesIndex\" in \"GameData\" is -2147483648"},
        {R"({"earnedCoinslastMatch": 4294967296})", [](const GameConstants& r) { return r.earnedCoinslastMatch; },
         INT_MAX, "\"earnedCoinslastMatch\" in \"GameData\" is 4294967296"},
        {R"({"conceptUnlockIndex": -1})", [](const GameConstants& r) { return r.conceptUnlockIndex; }, 0,
         "\"conceptUnlockIndex\" in \"GameData\" is -1"},
        // An index that the checked readers guard keeps any int; only what does not fit is clamped.
        {R"({"curSelectedModle": -1e30})", [](const GameConstants& r) { return r.curSelectedModle; }, INT_MIN,
         "\"curSelectedModle\" in \"GameData\" is -1e+30"},
        {R"({"rAds_UnlockModle": [1, 1e30, 3]})", [](const GameConstants& r) { return r.rAds_UnlockModle[1]; },
         INT_MAX, "entry 1 of \"rAds_UnlockModle\" in \"GameData\" is 1e+30"},
        {R"({"conceptFillAmount": 1e300})", [](const GameConstants& r) { return r.conceptFillAmount; },
         std::numeric_limits<float>::max(), "\"conceptFillAmount\" in \"GameData\" is 1e+300"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        Engine::Application app;
        app.Store().SetString(SaveDataProgress::kKey, c.stored);
        GameConstants::LoadData();
        EXPECT_EQ(c.field(GameConstants::Instance()), c.expected);
        EXPECT_TRUE(LoggedAt(Engine::LogLevel::Warning, c.warning));
        EXPECT_EQ(Logged("in \"GameData\" is"), 1u);
        EXPECT_EQ(Logged("Data Loaded."), 1u);

        // What is saved reads back unchanged and without complaint.
        GameConstants::SaveData();
        auto again = SaveDataProgress::FromJson(StoredDocument());
        ASSERT_TRUE(again.has_value());
        EXPECT_EQ(SaveDataProgress::ToJson(*again), StoredDocument());
        EXPECT_EQ(Logged("in \"GameData\" is"), 1u);
        EXPECT_EQ(app.Store().GetString(SaveDataProgress::kUnreadableKey), c.stored);
    }
}

TEST(SavedState, FloatsTakeTheShortestFormThatReadsBack)
{
    struct Case
    {
        float value;
        const char* written;
    };
    const Case cases[] = {{0.0f, "0.0"},
                          {0.25f, "0.25"},
                          {1.0f, "1.0"},
                          {0.1f, "0.1"},
                          {0.7f, "0.7"},
                          {1.0f / 3.0f, "0.33333334"},
                          {1e-5f, "0.00001"},
                          {1.5e-7f, "0.00000015"},
                          {1e20f, "100000000000000000000.0"},
                          {16777216.0f, "16777216.0"},
                          {-2.5f, "-2.5"},
                          // Its shortest digits round twice on the way back through a double.
                          {std::bit_cast<float>(0x15ae43fdu), "0.00000000000000000000000007038530691851209"}};
    Engine::Application app;
    for (const auto& c : cases) {
        GameConstants record;
        record.conceptFillAmount = c.value;
        std::string text = SaveDataProgress::ToJson(record);
        EXPECT_NE(text.find(std::string("\"conceptFillAmount\": ") + c.written + ",\n"), std::string::npos)
            << c.written;
        auto back = SaveDataProgress::FromJson(text);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(back->conceptFillAmount, c.value) << c.written;
    }
}

TEST(SavedState, SecondLoadChangesNothing)
{
    Engine::Application app;
    app.Store().SetString(SaveDataProgress::kKey, R"({"score": 250})");
    GameConstants::LoadData();
    app.Store().SetString(SaveDataProgress::kKey, R"({"score": 999})");
    GameConstants::LoadData();
    EXPECT_EQ(GameConstants::Instance().score, 250);
    EXPECT_EQ(Logged("Data Loaded."), 1u);
    EXPECT_EQ(StoredDocument(), R"({"score": 999})");
}

TEST(SavedState, SavesOnEveryFocusChangeAndOnQuit)
{
    Engine::Application app;
    GameConstants::LoadData();
    GameConstants::Instance().score = 120;
    app.SetFocus(false);
    EXPECT_EQ(SaveDataProgress::FromJson(StoredDocument())->score, 120);
    GameConstants::Instance().score = 130;
    app.SetFocus(true);
    EXPECT_EQ(SaveDataProgress::FromJson(StoredDocument())->score, 130);
    GameConstants::Instance().score = 140;
    app.Quit();
    app.Step();
    EXPECT_EQ(SaveDataProgress::FromJson(StoredDocument())->score, 140);
    EXPECT_EQ(Logged("Data Saved."), 4u); // first launch, two focus changes, quit
}

TEST(SavedState, AnUnchangedRecordIsFlushedButNotWrittenAgain)
{
    // Every full-screen ad changes focus twice; most of those saves have nothing new.
    Engine::Application app;
    auto owned = std::make_unique<CountingStore>();
    CountingStore& store = *owned;
    app.SetStore(std::move(owned));
    GameConstants::LoadData();
    const int writes = store.documentWrites, saves = store.saves;
    app.SetFocus(false);
    app.SetFocus(true);
    EXPECT_EQ(store.documentWrites, writes);
    EXPECT_EQ(store.saves, saves + 2);
    GameConstants::Instance().score = 130;
    app.SetFocus(false);
    EXPECT_EQ(store.documentWrites, writes + 1);
    EXPECT_EQ(SaveDataProgress::FromJson(StoredDocument())->score, 130);
    EXPECT_EQ(Logged("Data Saved."), 4u); // first launch and three focus changes
}

TEST(SavedState, FocusChangeBeforeLoadWritesNothing)
{
    Engine::Application app;
    GameConstants::Instance().score = 5;
    app.SetFocus(false);
    app.SetFocus(true);
    SaveDataProgress::Application_focusChanged(false);
    EXPECT_FALSE(app.Store().HasKey(SaveDataProgress::kKey));
    EXPECT_EQ(Logged("Data Saved."), 0u);
}

TEST(SavedState, ResetIsOverwrittenByTheNextSave)
{
    Engine::Application app;
    GameConstants::LoadData();
    GameConstants::Instance().score = 500;
    GameConstants::Instance().selectedLevel = 9;
    SaveDataProgress::ResetData();
    EXPECT_EQ(StoredDocument(), kFreshDocument);
    EXPECT_EQ(Logged("Data Reset."), 1u);
    EXPECT_EQ(GameConstants::Instance().score, 500);

    app.SetFocus(false);
    auto stored = SaveDataProgress::FromJson(StoredDocument());
    EXPECT_EQ(stored->score, 500);
    EXPECT_EQ(stored->selectedLevel, 9);
}

TEST(SavedState, EachApplicationStartsAtLaunchDefaults)
{
    {
        Engine::Application first;
        GameConstants::levelPerRankingScene() = 7;
        GameConstants::showAdsAfterLvl() = 2;
        GameConstants::showInGameAdsAfterLvl() = 9;
        GameConstants::InGameAdsPerLevel() = 3;
        GameConstants::canShowRatePenl() = false;
        GameConstants::moveSpeed_remoteVal() = 1.5f;
        GameConstants::canShowMaxAds() = false;
        GameConstants::canShowMaxAppopen() = false;
        GameConstants::canShowAdmobeAds() = false;
        GameConstants::canShowAdmobeAppopen() = false;
        GameConstants::aiWeakLvls() = 1;
        GameConstants::isEndingOn() = false;
        GameConstants::firebaseLoaded() = true;
        GameConstants::Instance().score = 1;
        GameConstants::LoadData();
    }
    Engine::Application second;
    EXPECT_EQ(GameConstants::levelPerRankingScene(), 3);
    EXPECT_EQ(GameConstants::showAdsAfterLvl(), 0);
    EXPECT_EQ(GameConstants::showInGameAdsAfterLvl(), 5);
    EXPECT_EQ(GameConstants::InGameAdsPerLevel(), 1);
    EXPECT_TRUE(GameConstants::canShowRatePenl());
    EXPECT_EQ(GameConstants::moveSpeed_remoteVal(), 1.0f);
    EXPECT_TRUE(GameConstants::canShowMaxAds());
    EXPECT_TRUE(GameConstants::canShowMaxAppopen());
    EXPECT_TRUE(GameConstants::canShowAdmobeAds());
    EXPECT_TRUE(GameConstants::canShowAdmobeAppopen());
    EXPECT_EQ(GameConstants::aiWeakLvls(), 5);
    EXPECT_TRUE(GameConstants::isEndingOn());
    EXPECT_FALSE(GameConstants::firebaseLoaded());
    EXPECT_TRUE(SaveDataProgress::isFirstTime());
    EXPECT_EQ(SaveDataProgress::ToJson(GameConstants::Instance()), kFreshDocument);
}

namespace {

/// `{"score": [[[...]]]}` with the array nested `depth` deep.
std::string NestedScore(int depth)
{
    return R"({"score": )" + std::string(static_cast<std::size_t>(depth), '[') +
           std::string(static_cast<std::size_t>(depth), ']') + "}";
}

} // namespace

TEST(SavedState, UnreadableDocumentIsKeptAndTheGameGoesOn)
{
    struct Case
    {
        const char* name;
        std::function<void(Engine::KeyValueStore&)> store;
        std::string kept;
    };
    const auto text = [](std::string stored) {
        return [stored](Engine::KeyValueStore& s) { s.SetString(SaveDataProgress::kKey, stored); };
    };
    const std::string nested = NestedScore(50000);
    const std::string deepObjects = [] {
        std::string t = "{";
        for (int i = 0; i < 50000; ++i) t += R"("a": {)";
        return t + std::string(50001, '}');
    }();
    const std::string nul = "{\"score\": 250}\0{\"score\": 9}"s;
    const Case cases[] = {
        {"broken JSON", text(R"({"score": 250,)"), R"({"score": 250,)"},
        {"empty text", text(""), ""},
        {"not an object", text("[1, 2]"), "[1, 2]"},
        {"stored as an int", [](auto& s) { s.SetInt(SaveDataProgress::kKey, 42); }, "42"},
        {"a member nested 50,000 deep", text(nested), nested},
        {"an unknown member nested 50,000 deep", text(deepObjects), deepObjects},
        {"nested one level past the bound", text(NestedScore(SaveDataProgress::kMaxDepth)),
         NestedScore(SaveDataProgress::kMaxDepth)},
        {"a NUL and more bytes after the document", text(nul), nul},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::Application app;
        c.store(app.Store());
        GameConstants::Instance().score = 7; // written before loading: not what the game goes on with
        ASSERT_NO_THROW(GameConstants::LoadData());

        // Compared whole but not printed: some of these texts are 100 KB long.
        EXPECT_TRUE(app.Store().GetString(SaveDataProgress::kUnreadableKey) == c.kept);
        EXPECT_TRUE(LoggedAt(Engine::LogLevel::Error, "kept under \"GameData_unreadable\""));
        EXPECT_EQ(SaveDataProgress::ToJson(GameConstants::Instance()), kFreshDocument);
        EXPECT_EQ(StoredDocument(), kFreshDocument);
        EXPECT_EQ(Logged("Data Loaded."), 0u);
        EXPECT_FALSE(SaveDataProgress::isFirstTime());

        GameConstants::Instance().score = 300;
        app.SetFocus(false);
        EXPECT_EQ(SaveDataProgress::FromJson(StoredDocument())->score, 300);
        EXPECT_TRUE(app.Store().GetString(SaveDataProgress::kUnreadableKey) == c.kept);
    }
}

TEST(SavedState, NestingUpToTheBoundReads)
{
    Engine::Application app;
    // The member's value is an array nested kMaxDepth - 1 deep inside the document's object.
    auto loaded = SaveDataProgress::FromJson(NestedScore(SaveDataProgress::kMaxDepth - 1));
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(loaded->score, 100);
    EXPECT_TRUE(LoggedAt(Engine::LogLevel::Warning, "\"score\" in \"GameData\" is not an int (an array of 1 entry)"));
}

TEST(SavedState, TheDeviceStoreKeepsBytesAfterANul)
{
    TestSupport::TempDir dir;
    const std::string stored = "{\"score\": 250}\0{\"score\": 9}"s;
    {
        std::string error;
        auto store = Engine::SqliteStore::Open(dir / Engine::SqliteStore::kFileName, error);
        ASSERT_TRUE(store) << error;
        store->SetString(SaveDataProgress::kKey, stored);
        store->Save();
    }
    Engine::Application app;
    std::string error;
    auto reopened = Engine::SqliteStore::Open(dir / Engine::SqliteStore::kFileName, error);
    ASSERT_TRUE(reopened) << error;
    app.SetStore(std::move(reopened));
    GameConstants::LoadData();
    EXPECT_EQ(app.Store().GetString(SaveDataProgress::kUnreadableKey), stored);
    EXPECT_EQ(GameConstants::Instance().score, 100);
}

TEST(SavedState, AnEarlierBackupIsNeverOverwritten)
{
    Engine::Application app;
    app.Store().SetString(SaveDataProgress::kUnreadableKey, "{older");
    app.Store().SetString(SaveDataProgress::kKey, "{newer");
    GameConstants::LoadData();
    EXPECT_EQ(app.Store().GetString(SaveDataProgress::kUnreadableKey), "{older");
    EXPECT_EQ(app.Store().GetString("GameData_unreadable_2"), "{newer");
    EXPECT_TRUE(LoggedAt(Engine::LogLevel::Error, "kept under \"GameData_unreadable_2\""));
}

TEST(SavedState, CheckedReadersFallBackToTheFreshDefaults)
{
    Engine::Application app;
    app.Store().SetString(SaveDataProgress::kKey, R"({"curSelectedModle": 40, "previousSelectedModle": -1,
        "curSelectedAnim": 12, "unlockedModle": [true, true], "rAds_UnlockAnimation": [0, 0],
        "rAds_UnlockModle": [1, 2, 3, 4, 5], "finalActionUnlocked": []})");
    GameConstants::LoadData();
    const GameConstants& record = GameConstants::Instance();

    EXPECT_EQ(record.CurSelectedModle(), 0);
    EXPECT_EQ(record.PreviousSelectedModle(), 0);
    EXPECT_EQ(record.CurSelectedAnim(), 0);
    EXPECT_TRUE(LoggedAt(Engine::LogLevel::Warning, "curSelectedModle 40 is out of range 0..11"));
    EXPECT_EQ(record.CurSelectedModle(), 0);
    EXPECT_EQ(Logged("curSelectedModle 40"), 1u); // each complaint once, however often it is read

    EXPECT_TRUE(record.UnlockedModle(1));
    EXPECT_FALSE(record.UnlockedModle(5));
    EXPECT_EQ(record.RAds_UnlockAnimation(1), 0);
    EXPECT_EQ(record.RAds_UnlockAnimation(11), 4); // missing: the fresh record's entry
    EXPECT_EQ(record.RAds_UnlockAnimation(12), 0);
    EXPECT_EQ(record.RAds_UnlockAnimation(-1), 0);
    EXPECT_EQ(record.RAds_UnlockModle(4), 5); // stored entries beyond the fresh length stay readable
    EXPECT_TRUE(record.FinalActionUnlocked(0));
    EXPECT_FALSE(record.FinalActionUnlocked(3));
    EXPECT_TRUE(LoggedAt(Engine::LogLevel::Warning, "unlockedModle has no entry 5 (stored length 2)"));

    // The stored values are kept as they are, so a save loses nothing.
    EXPECT_EQ(record.curSelectedModle, 40);
    EXPECT_EQ(record.unlockedModle.size(), 2u);
    EXPECT_EQ(record.rAds_UnlockModle.size(), 5u);
}

TEST(SavedState, CheckedWritersGrowShortArrays)
{
    Engine::Application app;
    GameConstants record;
    record.unlockedModle = {true};
    record.rAds_UnlockModle = {3, 3, 4, 4, 9};
    record.SetUnlockedModle(3, true);
    EXPECT_EQ(record.unlockedModle, (std::vector<bool>{true, false, false, true}));
    record.SetRAds_UnlockModle(4, 8); // beyond the fresh length, but stored
    EXPECT_EQ(record.rAds_UnlockModle[4], 8);
    record.SetUnlockAnimation(12, true);
    record.SetFinalActionUnlocked(-1, true);
    EXPECT_EQ(record.unlockAnimation.size(), 12u);
    EXPECT_EQ(record.finalActionUnlocked, (std::vector<bool>{true, false, false, false}));
    EXPECT_TRUE(LoggedAt(Engine::LogLevel::Warning, "unlockAnimation has no entry 12; the write is ignored"));
}

TEST(SavedState, FailedWritesAreNotReportedAsSaved)
{
    Engine::Application app;
    auto owned = std::make_unique<DroppingStore>();
    DroppingStore& store = *owned;
    app.SetStore(std::move(owned));
    GameConstants::LoadData();
    GameConstants::Instance().score = 400;
    GameConstants::SaveData();
    store.dropping = true;
    GameConstants::Instance().score = 450;
    GameConstants::SaveData();
    SaveDataProgress::ResetData();
    EXPECT_EQ(SaveDataProgress::FromJson(StoredDocument())->score, 400);
    EXPECT_EQ(Logged("Data Saved."), 2u);
    EXPECT_EQ(Logged("Data Reset."), 0u);
    EXPECT_TRUE(LoggedAt(Engine::LogLevel::Error, "the device store did not keep \"GameData\""));
}

TEST(SavedState, APlayerNameThatIsNotUtf8StillSaves)
{
    Engine::Application app;
    GameConstants::LoadData();
    GameConstants::Instance().playerName = "Mia\xff";
    GameConstants::Instance().score = 321;
    GameConstants::SaveData();
    auto stored = SaveDataProgress::FromJson(StoredDocument());
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->score, 321);
    EXPECT_EQ(stored->playerName, "Mia\xef\xbf\xbd");
}
