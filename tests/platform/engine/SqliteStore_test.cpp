#include "platform/engine/Application.h"
#include "platform/engine/SqliteStore.h"
#include "support/TempDir.h"

#include <cmath>
#include <fmt/format.h>
#include <fstream>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <functional>
#include <csignal>
#include <sqlite3.h>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using Engine::KeyValueStore;
using Engine::SqliteStore;

namespace {

std::unique_ptr<SqliteStore> OpenOrFail(const std::filesystem::path& file)
{
    std::string error;
    auto store = SqliteStore::Open(file, error);
    EXPECT_TRUE(store) << error;
    return store;
}

std::string ReadBytes(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::vector<std::string> Listing(const std::filesystem::path& dir)
{
    std::vector<std::string> names;
    for (auto& entry : std::filesystem::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

/// Runs SQL on a file with a plain connection, to build files the store did not write.
void RunSql(const std::filesystem::path& file, const char* sql)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.string().c_str(), &db), SQLITE_OK);
    char* message = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &message), SQLITE_OK) << (message ? message : "");
    sqlite3_free(message);
    sqlite3_close(db);
}

/// Runs SQL in a child process that then dies without closing, as a crashed program
/// leaves its database: the "-wal" and "-shm" files stay beside it.
void RunSqlAndCrash(const std::filesystem::path& file, const char* sql)
{
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        sqlite3* db = nullptr;
        if (sqlite3_open(file.string().c_str(), &db) != SQLITE_OK) _exit(3);
        _exit(sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK ? 0 : 4);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

/// The bytes of a database and of its two companions; a missing file reads as "absent".
std::vector<std::string> Snapshot(const std::filesystem::path& file)
{
    std::vector<std::string> files;
    for (const char* suffix : {"", "-wal", "-shm"}) {
        auto path = file.string() + suffix;
        files.push_back(std::filesystem::exists(path) ? ReadBytes(path) : "absent");
    }
    return files;
}

constexpr const char* kOtherWalProgram =
    "PRAGMA journal_mode = WAL; CREATE TABLE scores (name TEXT, points INTEGER); "
    "INSERT INTO scores VALUES ('a', 1);";

} // namespace

TEST(SqliteStore, TypedValuesRoundTripAndOtherTypesReadTheDefault)
{
    TestSupport::TempDir dir;
    auto store = OpenOrFail(dir / SqliteStore::kFileName);
    ASSERT_TRUE(store);

    store->SetInt("i", -2147483647 - 1);
    store->SetFloat("f", 0.1f);
    store->SetString("s", "text");

    EXPECT_EQ(store->GetInt("i"), -2147483647 - 1);
    EXPECT_EQ(store->GetFloat("f"), 0.1f);
    EXPECT_EQ(store->GetString("s"), "text");
    EXPECT_EQ(store->TypeOf("i"), KeyValueStore::Type::Int);
    EXPECT_EQ(store->TypeOf("f"), KeyValueStore::Type::Float);
    EXPECT_EQ(store->TypeOf("s"), KeyValueStore::Type::String);
    EXPECT_EQ(store->TypeOf("missing"), std::nullopt);

    // A getter of another type, or a missing key, gives the caller's default.
    EXPECT_EQ(store->GetFloat("i", 7.5f), 7.5f);
    EXPECT_EQ(store->GetString("i", "d"), "d");
    EXPECT_EQ(store->GetInt("f", 3), 3);
    EXPECT_EQ(store->GetString("f"), "");
    EXPECT_EQ(store->GetInt("s", 4), 4);
    EXPECT_EQ(store->GetFloat("s", 2.0f), 2.0f);
    EXPECT_EQ(store->GetInt("missing", 9), 9);

    // Writing another type replaces the value and its type.
    store->SetString("i", "now a string");
    EXPECT_EQ(store->TypeOf("i"), KeyValueStore::Type::String);
    EXPECT_EQ(store->GetInt("i", 1), 1);
    EXPECT_TRUE(store->lastError().empty()) << store->lastError();
}

TEST(SqliteStore, FloatsKeepEveryBitAndListInShortestForm)
{
    struct Case
    {
        float value;
        const char* listed;
    };
    const Case cases[] = {
        {0.1f, "0.1"},
        {1.0f, "1"},
        {-0.0f, "-0"},
        {3.4028235e38f, "3.4028235e+38"},
        {1e-45f, "1e-45"}, // the smallest denormal
        {std::numeric_limits<float>::infinity(), "inf"},
        {std::numeric_limits<float>::quiet_NaN(), "nan"},
    };
    TestSupport::TempDir dir;
    auto store = OpenOrFail(dir / SqliteStore::kFileName);
    ASSERT_TRUE(store);
    for (auto& c : cases) {
        SCOPED_TRACE(c.listed);
        store->SetFloat("f", c.value);
        float back = store->GetFloat("f", 42.0f);
        if (std::isnan(c.value)) {
            EXPECT_TRUE(std::isnan(back));
        } else {
            EXPECT_EQ(back, c.value);
            EXPECT_EQ(std::signbit(back), std::signbit(c.value));
        }
        auto entries = store->Entries();
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].value, c.listed);
    }
    EXPECT_TRUE(store->lastError().empty()) << store->lastError();
}

TEST(SqliteStore, ValuesSurviveReopeningAndListSortedByKey)
{
    TestSupport::TempDir dir;
    auto file = dir / SqliteStore::kFileName;
    {
        auto store = OpenOrFail(file);
        ASSERT_TRUE(store);
        store->SetString("b", "two");
        store->SetInt("a", 1);
        store->SetFloat("c", 2.5f);
        store->SetInt("a", 11); // the last write wins
        store->Save();
        EXPECT_TRUE(store->lastError().empty()) << store->lastError();
    }
    auto store = OpenOrFail(file);
    ASSERT_TRUE(store);
    auto entries = store->Entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].key, "a");
    EXPECT_EQ(entries[0].type, KeyValueStore::Type::Int);
    EXPECT_EQ(entries[0].value, "11");
    EXPECT_EQ(entries[1].key, "b");
    EXPECT_EQ(entries[1].type, KeyValueStore::Type::String);
    EXPECT_EQ(entries[1].value, "two");
    EXPECT_EQ(entries[2].key, "c");
    EXPECT_EQ(entries[2].type, KeyValueStore::Type::Float);
    EXPECT_EQ(entries[2].value, "2.5");
}

TEST(SqliteStore, WritesSurviveAProcessThatDiesWithoutClosingTheStore)
{
    // The dead process leaves its log and index; a copied data dir may hold the log alone.
    for (bool keepIndex : {true, false}) {
        SCOPED_TRACE(keepIndex ? "log and index left" : "log left alone");
        TestSupport::TempDir dir;
        auto file = dir / SqliteStore::kFileName;
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            std::string error;
            auto store = SqliteStore::Open(file, error);
            if (!store) _exit(3);
            // Past SQLite's automatic checkpoint, so the log has wrapped around once.
            for (int i = 0; i < 1500; ++i) {
                store->SetInt("counter", i);
                if (i % 100 == 0) store->Save();
            }
            store->SetString("GameData", std::string(10000, 'x'));
            // No Save, no destructor: the process just ends, as a crash would end it.
            _exit(store->lastError().empty() ? 0 : 4);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_EQ(WEXITSTATUS(status), 0);
        ASSERT_TRUE(std::filesystem::exists(file.string() + "-wal"));
        if (!keepIndex) std::filesystem::remove(file.string() + "-shm");

        auto store = OpenOrFail(file);
        ASSERT_TRUE(store);
        EXPECT_EQ(store->GetInt("counter"), 1499);
        EXPECT_EQ(store->GetString("GameData"), std::string(10000, 'x'));
    }
}

TEST(SqliteStore, DeleteKeyAndDeleteAll)
{
    TestSupport::TempDir dir;
    auto store = OpenOrFail(dir / SqliteStore::kFileName);
    ASSERT_TRUE(store);
    store->SetInt("a", 1);
    store->SetString("b", "x");
    EXPECT_TRUE(store->HasKey("a"));

    store->DeleteKey("a");
    EXPECT_FALSE(store->HasKey("a"));
    EXPECT_EQ(store->GetInt("a", -1), -1);
    EXPECT_TRUE(store->HasKey("b"));
    store->DeleteKey("never there");

    store->DeleteAll();
    EXPECT_FALSE(store->HasKey("b"));
    EXPECT_TRUE(store->Entries().empty());
    EXPECT_TRUE(store->lastError().empty()) << store->lastError();
}

TEST(SqliteStore, KeysAndValuesAreStoredByteForByte)
{
    const std::string cases[] = {
        "",
        "it's",
        "\"double\"",
        "x'); DROP TABLE prefs; --",
        "%_*?",
        "ключ ✓ 🎉",
        std::string("nul\0inside", 10),
        "line\nbreak\ttab",
        std::string(100000, 'g'),
    };
    TestSupport::TempDir dir;
    auto file = dir / SqliteStore::kFileName;
    {
        auto store = OpenOrFail(file);
        ASSERT_TRUE(store);
        for (auto& text : cases)
            store->SetString(text, text);
        store->SetString("empty value", "");
    }
    auto store = OpenOrFail(file);
    ASSERT_TRUE(store);
    for (auto& text : cases) {
        EXPECT_TRUE(store->HasKey(text)) << text.substr(0, 40);
        EXPECT_EQ(store->GetString(text, "default"), text) << text.substr(0, 40);
    }
    EXPECT_TRUE(store->HasKey("empty value"));
    EXPECT_EQ(store->GetString("empty value", "default"), "");
    EXPECT_EQ(store->Entries().size(), std::size(cases) + 1);
    EXPECT_FALSE(store->HasKey("it"));
}

TEST(SqliteStore, FilesThatAreNotAStoreAreReportedAndLeftUntouched)
{
    struct Case
    {
        const char* name;
        std::function<void(const std::filesystem::path&)> make;
        const char* reason;
    };
    auto write = [](std::string bytes) {
        return [bytes](const std::filesystem::path& file) { std::ofstream(file, std::ios::binary) << bytes; };
    };
    // A store whose second close keeps its log and index beside it (the first folds the new
    // store's log, marking its file). The second write grows the store, so that its log holds
    // the first page, schema included.
    auto storeWithKeptLog = [](const std::filesystem::path& file) {
        OpenOrFail(file)->SetInt("coins", 5);
        OpenOrFail(file)->SetString("GameData", std::string(6000, 'x'));
        ASSERT_TRUE(std::filesystem::exists(file.string() + "-wal"));
    };
    const Case cases[] = {
        {"text", write("{\"GameData\": 1}\n"), "not a SQLite database"},
        {"text put in place of a store whose log and index stay beside it",
         [&](auto& file) {
             storeWithKeptLog(file);
             std::ofstream(file, std::ios::binary | std::ios::trunc) << "{\"GameData\": 1}\n";
         },
         "not a SQLite database"},
        {"another program's database put in place of a store whose log and index stay beside it",
         [&](auto& file) {
             storeWithKeptLog(file);
             const auto other = file.string() + ".other";
             RunSql(other, "CREATE TABLE scores (name TEXT, points INTEGER); INSERT INTO scores VALUES ('a', 1);");
             std::filesystem::rename(other, file);
         },
         "not a device store"},
        {"another program's database put in place of a store whose log stays beside it alone",
         [&](auto& file) {
             storeWithKeptLog(file);
             std::filesystem::remove(file.string() + "-shm");
             const auto other = file.string() + ".other";
             RunSql(other, kOtherWalProgram);
             std::filesystem::rename(other, file);
         },
         "not a device store"},
        {"truncated header", write(std::string("SQLite format 3\0", 16) + std::string(84, '\x7f')),
         "not a SQLite database"},
        {"another program's database",
         [](auto& file) { RunSql(file, "CREATE TABLE scores (name TEXT, points INTEGER);"); },
         "not a device store"},
        {"prefs table of another shape",
         [](auto& file) { RunSql(file, "CREATE TABLE prefs (k, v); PRAGMA user_version = 1;"); },
         "not a device store"},
        {"a store's shape under another program's application id",
         [](auto& file) {
             RunSql(file, "CREATE TABLE prefs (key, type, value); PRAGMA user_version = 1; "
                          "PRAGMA application_id = 7;");
         },
         "not a device store"},
        {"newer schema version",
         [](auto& file) { RunSql(file, "CREATE TABLE prefs (key, type, value); PRAGMA user_version = 2;"); },
         "not a device store"},
        {"another program's WAL database, closed", [](auto& file) { RunSql(file, kOtherWalProgram); },
         "not a device store"},
        {"another program's WAL database left with its log and index",
         [](auto& file) { RunSqlAndCrash(file, kOtherWalProgram); }, "not a device store"},
        {"another program's WAL database left with its log alone",
         [](auto& file) {
             RunSqlAndCrash(file, kOtherWalProgram);
             std::filesystem::remove(file.string() + "-shm");
         },
         "not a device store"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestSupport::TempDir dir;
        auto file = dir / SqliteStore::kFileName;
        c.make(file);
        const auto before = Snapshot(file);
        const auto listing = Listing(dir.Path());

        std::string error;
        EXPECT_EQ(SqliteStore::Open(file, error), nullptr);
        EXPECT_NE(error.find(file.string()), std::string::npos) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;

        const auto after = Snapshot(file);
        EXPECT_TRUE(after[0] == before[0]) << "the file was changed";
        EXPECT_TRUE(after[1] == before[1]) << "its -wal was changed";
        EXPECT_TRUE(after[2] == before[2]) << "its -shm was changed";
        EXPECT_EQ(Listing(dir.Path()), listing);
    }

    TestSupport::TempDir dir;
    std::filesystem::create_directory(dir / SqliteStore::kFileName);
    std::string error;
    EXPECT_EQ(SqliteStore::Open(dir / SqliteStore::kFileName, error), nullptr);
    EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
    EXPECT_EQ(SqliteStore::Open(dir / "missing-folder" / SqliteStore::kFileName, error), nullptr);
    EXPECT_NE(error.find("cannot open"), std::string::npos) << error;
}

TEST(SqliteStore, AStoreIsMarkedInItsHeaderAndOneMadeBeforeTheMarkGetsItWithItsFirstWrite)
{
    auto headerId = [](const std::filesystem::path& file) {
        const std::string bytes = ReadBytes(file);
        if (bytes.size() < 100) return std::int64_t{-1};
        std::uint32_t id = 0;
        for (int i = 68; i < 72; ++i)
            id = (id << 8) | static_cast<unsigned char>(bytes[static_cast<std::size_t>(i)]);
        return std::int64_t{static_cast<std::int32_t>(id)};
    };
    {
        TestSupport::TempDir dir;
        auto file = dir / SqliteStore::kFileName;
        OpenOrFail(file)->SetInt("coins", 5);
        EXPECT_EQ(headerId(file), SqliteStore::kApplicationId);
        EXPECT_EQ(OpenOrFail(file)->GetInt("coins"), 5);
    }
    // A player's file from before the mark: opened and listed as it is, marked by the first write.
    TestSupport::TempDir dir;
    auto file = dir / SqliteStore::kFileName;
    RunSql(file, "PRAGMA journal_mode = WAL; CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value) WITHOUT ROWID; "
                 "PRAGMA user_version = 1; INSERT INTO prefs VALUES ('coins', 'int', 12);");
    const std::string before = ReadBytes(file);
    EXPECT_EQ(OpenOrFail(file)->GetInt("coins"), 12);
    EXPECT_TRUE(ReadBytes(file) == before) << "reading changed the file";
    {
        auto store = OpenOrFail(file);
        store->BeginBatch();
        store->SetInt("level", 3);
        store->EndBatch();
    }
    EXPECT_EQ(headerId(file), SqliteStore::kApplicationId);
    auto store = OpenOrFail(file);
    EXPECT_EQ(store->GetInt("coins"), 12);
    EXPECT_EQ(store->GetInt("level"), 3);
}

TEST(SqliteStore, LaunchesMostlyCloseWithoutTouchingTheFilesAndKeepTheLogWithinItsBound)
{
    // Each launch writes a saved game and a counter and saves, as the game does. Its close
    // either leaves every file as it was (a close that folded the log synced twice) or, once
    // the log is as long as the automatic checkpoint's, folds and removes it; the log beside
    // the store never holds more than 100 KB however many launches have passed (its index is
    // a fixed 32 KB).
    TestSupport::TempDir dir;
    auto file = dir / SqliteStore::kFileName;
    auto size = [](const std::filesystem::path& path) {
        std::error_code ec;
        const auto bytes = std::filesystem::file_size(path, ec);
        return ec ? std::uintmax_t{0} : bytes;
    };
    constexpr int kLaunches = 300;
    int untouched = 0;
    for (int launch = 0; launch < kLaunches; ++launch) {
        SCOPED_TRACE(launch);
        auto store = OpenOrFail(file);
        ASSERT_TRUE(store);
        EXPECT_EQ(store->GetInt("launches"), launch);
        store->SetInt("launches", launch + 1);
        store->SetString("GameData", fmt::format("{{\"selectedLevel\": {}, \"pad\": \"{}\"}}", launch,
                                                 std::string(1500 + launch % 7 * 100, 'x')));
        store->Save();
        EXPECT_EQ(store->lastError(), "");
        const auto saved = Snapshot(file);
        store.reset();
        const auto closed = Snapshot(file);
        if (closed == saved)
            ++untouched;
        else
            EXPECT_TRUE(closed[1] == "absent" && closed[2] == "absent") << "a close changed the files and kept the log";
        ASSERT_LE(size(file.string() + "-wal"), 100u * 1024);
    }
    EXPECT_GE(untouched, kLaunches * 3 / 4);
    EXPECT_EQ(OpenOrFail(file)->GetInt("launches"), kLaunches);
}

TEST(SqliteStore, AKeptConnectionServesOnlyTheSameFileUntouchedSinceItClosed)
{
    SqliteStore::KeepClosedConnection(true);
    struct Case
    {
        const char* name;
        std::function<void(const std::filesystem::path&)> between;
        std::optional<int> value; // what the next store reads; nothing: it does not open
    };
    auto removeAll = [](const std::filesystem::path& file) {
        for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(file.string() + suffix);
    };
    const Case cases[] = {
        {"untouched", [](auto&) {}, 7},
        {"written by another program meanwhile",
         [](auto& file) { RunSql(file, "UPDATE prefs SET value = 8 WHERE key = 'k';"); }, 8},
        {"removed and made anew by another store", [&](auto& file) {
             removeAll(file);
             if (auto store = OpenOrFail(file)) store->SetInt("k", 9);
         }, 9},
        {"removed: a fresh install", removeAll, 0},
        {"replaced by a file that is not a store",
         [&](auto& file) {
             removeAll(file);
             std::ofstream(file) << "{\"GameData\": 1}\n";
         },
         std::nullopt},
        {"another store closed after it", [](auto& file) {
             if (auto store = OpenOrFail(file.parent_path() / "other.sqlite")) store->SetInt("k", 1);
         }, 7},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestSupport::TempDir dir;
        auto file = dir / SqliteStore::kFileName;
        if (auto store = OpenOrFail(file)) store->SetInt("k", 7);
        c.between(file);
        std::string error;
        auto store = SqliteStore::Open(file, error);
        if (!c.value) {
            EXPECT_EQ(store, nullptr);
            EXPECT_NE(error.find("not a SQLite database"), std::string::npos) << error;
            continue;
        }
        ASSERT_NE(store, nullptr) << error;
        EXPECT_EQ(store->GetInt("k"), *c.value);
        store->SetInt("k", 10);
        store.reset();
        EXPECT_EQ(OpenOrFail(file)->GetInt("k"), 10);
    }
    // Off, the kept store closes and folds its log into its file (a new store's is folded).
    TestSupport::TempDir dir;
    OpenOrFail(dir / SqliteStore::kFileName)->SetInt("k", 7);
    EXPECT_TRUE(std::filesystem::exists(dir / "prefs.sqlite-wal"));
    SqliteStore::KeepClosedConnection(false);
    EXPECT_FALSE(std::filesystem::exists(dir / "prefs.sqlite-wal"));
    EXPECT_EQ(OpenOrFail(dir / SqliteStore::kFileName)->GetInt("k"), 7);
}

TEST(SqliteStore, TwoStoresOnOneFileSeeEachOthersWrites)
{
    // Another connection may read and change the store while a game has it open.
    TestSupport::TempDir dir;
    auto game = OpenOrFail(dir / SqliteStore::kFileName);
    auto tool = OpenOrFail(dir / SqliteStore::kFileName);
    ASSERT_TRUE(game && tool);
    game->SetInt("VornPrefs_SessionCount", 3);
    EXPECT_EQ(tool->GetInt("VornPrefs_SessionCount"), 3);
    tool->SetInt("UseLogs", 1);
    EXPECT_EQ(game->GetInt("UseLogs"), 1);
}

TEST(SqliteStore, ABatchCommitsItsWritesTogetherWhenTheOutermostBatchEnds)
{
    TestSupport::TempDir dir;
    auto game = OpenOrFail(dir / SqliteStore::kFileName);
    auto tool = OpenOrFail(dir / SqliteStore::kFileName);
    ASSERT_TRUE(game && tool);
    game->SetString("revenue", "0.5");
    {
        KeyValueStore::Batch outer(*game);
        game->SetString("revenue", "0.75");
        {
            KeyValueStore::Batch inner(*game);
            game->SetInt("count", 2);
        }
        EXPECT_EQ(game->GetInt("count"), 2); // the batch reads its own writes
        EXPECT_EQ(tool->GetString("revenue"), "0.5");
        EXPECT_FALSE(tool->HasKey("count"));
    }
    EXPECT_EQ(tool->GetString("revenue"), "0.75");
    EXPECT_EQ(tool->GetInt("count"), 2);
    EXPECT_EQ(game->lastError(), "");
}

TEST(SqliteStore, ABatchThatCannotCommitReportsEveryWriteItHeldAndStoresNone)
{
    Engine::Application app;
    TestSupport::TempDir dir;
    auto file = dir / SqliteStore::kFileName;
    auto store = OpenOrFail(file);
    ASSERT_TRUE(store);
    store->SetString("revenue", "0.5");
    store->BeginBatch();
    store->SetString("revenue", "0.75");
    store->SetInt("count", 2);
    // No file may grow any more: the commit's log write fails as on a full disk.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
    const rlimit capped{static_cast<rlim_t>(std::filesystem::file_size(file.string() + "-wal")), limit.rlim_max};
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &capped), 0);
    store->EndBatch();
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, previous);
    EXPECT_NE(store->lastError().find("cannot write \"count\""), std::string::npos) << store->lastError();
    EXPECT_TRUE(app.Logger().Contains("cannot write \"revenue\""));
    auto reader = OpenOrFail(file);
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->GetString("revenue"), "0.5");
    EXPECT_FALSE(reader->HasKey("count"));

    // Writing them again stores them and clears the report.
    store->SetString("revenue", "0.75");
    store->SetInt("count", 2);
    EXPECT_EQ(store->lastError(), "");
    EXPECT_EQ(reader->GetInt("count"), 2);
}

TEST(SqliteStore, ABatchThatCannotBeginStoresNoneOfItsWritesEvenWhenTheLockIsFreedMidway)
{
    Engine::Application app;
    TestSupport::TempDir dir;
    auto file = dir / SqliteStore::kFileName;
    auto store = OpenOrFail(file);
    ASSERT_TRUE(store);
    store->SetBusyTimeout(0); // the other process holds the lock for longer than any wait
    store->SetString("revenue_add", "0.5");
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.string().c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    {
        KeyValueStore::Batch batch(*store);
        store->SetString("revenue_add", "0.75");
        // The other process lets go before the impression's other counters are written.
        ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
        store->SetString("revenue_add_OnImpression", "0.75");
        store->SetInt("ImpressionCount", 3);
    }
    sqlite3_close(other);
    for (const char* key : {"revenue_add", "revenue_add_OnImpression", "ImpressionCount"})
        EXPECT_TRUE(app.Logger().Contains(fmt::format("cannot write \"{}\" (database is locked)", key))) << key;
    auto reader = OpenOrFail(file);
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->GetString("revenue_add"), "0.5");
    EXPECT_FALSE(reader->HasKey("revenue_add_OnImpression"));
    EXPECT_FALSE(reader->HasKey("ImpressionCount"));

    // The next batch begins and stores all of them.
    {
        KeyValueStore::Batch batch(*store);
        store->SetString("revenue_add", "0.75");
        store->SetString("revenue_add_OnImpression", "0.75");
        store->SetInt("ImpressionCount", 3);
    }
    EXPECT_EQ(store->lastError(), "");
    EXPECT_EQ(reader->GetInt("ImpressionCount"), 3);
}

TEST(SqliteStore, AFailureIsReportedUntilWhatWasNotStoredIsStored)
{
    Engine::Application app;
    TestSupport::TempDir dir;
    auto file = dir / SqliteStore::kFileName;
    auto store = OpenOrFail(file);
    ASSERT_TRUE(store);
    store->SetInt("kept", 1);
    RunSql(file, "DROP TABLE prefs;");

    store->SetInt("lost", 2);
    EXPECT_NE(store->lastError().find(file.string()), std::string::npos) << store->lastError();
    EXPECT_NE(store->lastError().find("cannot write \"lost\""), std::string::npos) << store->lastError();
    EXPECT_TRUE(app.Logger().Contains("cannot write \"lost\""));
    EXPECT_EQ(store->GetInt("lost", -1), -1);
    EXPECT_NE(store->lastError().find("cannot read \"lost\""), std::string::npos) << store->lastError();

    // The file works again: reads, other keys and saves succeed, but "lost" is still not stored.
    RunSql(file, "PRAGMA journal_mode = WAL; CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value) WITHOUT ROWID;");
    EXPECT_EQ(store->GetInt("lost", -1), -1);
    store->SetInt("other", 3);
    store->Save();
    EXPECT_NE(store->lastError().find("cannot write \"lost\""), std::string::npos) << store->lastError();

    store->SetInt("lost", 4);
    EXPECT_EQ(store->lastError(), "");
    EXPECT_EQ(store->GetInt("lost"), 4);
}

TEST(SqliteStore, ASaveWhileAnotherConnectionCheckpointsReportsNothingAndLosesNothing)
{
    TestSupport::TempDir dir;
    auto file = dir / SqliteStore::kFileName;
    auto store = OpenOrFail(file);
    ASSERT_TRUE(store);
    store->SetString("GameData", "{\"selectedLevel\": 3}");

    // The other connection holds the checkpoint lock while it waits for a writer to finish;
    // its busy handler is the moment to save.
    sqlite3* writer = nullptr;
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.string().c_str(), &writer), SQLITE_OK);
    ASSERT_EQ(sqlite3_open(file.string().c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "SELECT count(*) FROM prefs", nullptr, nullptr, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(writer, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    int calls = 0;
    struct Context
    {
        SqliteStore* store;
        int* calls;
    } context{store.get(), &calls};
    sqlite3_busy_handler(
        other,
        [](void* data, int) {
            auto* c = static_cast<Context*>(data);
            if ((*c->calls)++ == 0) c->store->Save();
            return 0;
        },
        &context);
    EXPECT_EQ(sqlite3_wal_checkpoint_v2(other, nullptr, SQLITE_CHECKPOINT_FULL, nullptr, nullptr), SQLITE_BUSY);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(store->lastError(), "");
    sqlite3_exec(writer, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(writer);
    sqlite3_close(other);

    store.reset();
    store = OpenOrFail(file);
    ASSERT_TRUE(store);
    EXPECT_EQ(store->GetString("GameData"), "{\"selectedLevel\": 3}");
}
