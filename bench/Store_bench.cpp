// One GameData save through the device store beside the plain durable way to replace a file
// with the same bytes (write, fsync, rename, fsync of the folder). Both count the fsync and
// fdatasync calls they make, SQLite's included.

#include "platform/engine/SqliteStore.h"

#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sqlite3.h>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace {

std::atomic<long> gSyncs{0};

template <class Fn> Fn Next(const char* name)
{
    return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

} // namespace

// Every sync in the process passes through here, so a benchmark can count what it costs.
extern "C" int fsync(int fd)
{
    static auto real = Next<int (*)(int)>("fsync");
    gSyncs.fetch_add(1, std::memory_order_relaxed);
    return real(fd);
}

extern "C" int fdatasync(int fd)
{
    static auto real = Next<int (*)(int)>("fdatasync");
    gSyncs.fetch_add(1, std::memory_order_relaxed);
    return real(fd);
}

namespace {

/// A data dir of its own, on the same file system as a player's.
class ScratchDir
{
public:
    ScratchDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "fd-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a scratch directory");
        path_ = pattern;
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    ~ScratchDir()
    {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

/// A saved game of a player some way into the game, in the stored form (indented JSON);
/// `score` changes what each save writes.
std::string GameData(int score)
{
    nlohmann::json doc = {
        {"previousSelectedModle", 3},
        {"curSelectedModle", 4},
        {"curSelectedAnim", 2},
        {"isRankingOn", true},
        {"MaxAdmobImpression", true},
        {"checkInternetConnection", false},
        {"score", score},
        {"selectedLevel", 250 + score % 7},
        {"curSuperLevel", 2},
        {"superLevelNumber", 5},
        {"superLevelName", "Red Carpet"},
        {"conceptUnlockIndex", 6},
        {"conceptFillAmount", 0.45},
        {"levelRewardIndex", 11},
        {"levellikesIndex", 9},
        {"eventLikesCount", 1825},
        {"earnedCoinslastMatch", 90},
        {"gameStarsCounts", 412},
        {"curposIndex_Event", 3},
        {"curEventIndex", 1},
        {"curTrackRepCount", 2},
        {"isSfxOn", true},
        {"isHypticsOn", true},
        {"isMusicOn", false},
        {"playerName", "Player 12345"},
    };
    auto& unlockAds = doc["rAds_UnlockModle"] = nlohmann::json::array();
    auto& animationAds = doc["rAds_UnlockAnimation"] = nlohmann::json::array();
    auto& models = doc["unlockedModle"] = nlohmann::json::array();
    auto& animations = doc["unlockAnimation"] = nlohmann::json::array();
    for (int i = 0; i < 48; ++i) {
        unlockAds.push_back(i % 5);
        animationAds.push_back(i % 4);
        models.push_back(i < 9);
        animations.push_back(i < 7);
    }
    doc["finalActionUnlocked"] = {true, true, false, false};
    return doc.dump(2);
}

void BM_GameDataSave(benchmark::State& state)
{
    ScratchDir dir;
    std::string error;
    auto store = Engine::SqliteStore::Open(dir.Path() / Engine::SqliteStore::kFileName, error);
    if (!store) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::size_t bytes = GameData(0).size();
    int score = 0;
    const long syncsBefore = gSyncs.load();
    for (auto _ : state) {
        store->SetString("GameData", GameData(++score));
        store->Save();
    }
    if (!store->lastError().empty()) state.SkipWithError(store->lastError().c_str());
    state.counters["fsyncs"] = benchmark::Counter(static_cast<double>(gSyncs.load() - syncsBefore),
                                                  benchmark::Counter::kAvgIterations);
    state.counters["bytes"] = static_cast<double>(bytes);
}
// Enough saves to pass SQLite's automatic checkpoint (every 1000 log pages, a page a save),
// so its syncs are in the average.
BENCHMARK(BM_GameDataSave)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(2000);

/// A launch's open and close of the store a previous launch left, holding a saved game. Arg 1
/// is a store with its header's mark, as this version writes it; arg 0 one from before the
/// mark, which is checked first by a connection of its own.
void BM_StoreOpenClose(benchmark::State& state)
{
    ScratchDir dir;
    const auto file = dir.Path() / Engine::SqliteStore::kFileName;
    std::string error;
    {
        auto store = Engine::SqliteStore::Open(file, error);
        if (!store) {
            state.SkipWithError(error.c_str());
            return;
        }
        store->SetString("GameData", GameData(1));
        store->Save();
    }
    if (state.range(0) == 0) {
        sqlite3* db = nullptr;
        sqlite3_open(file.c_str(), &db);
        sqlite3_exec(db, "PRAGMA application_id = 0", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    for (auto _ : state) {
        auto store = Engine::SqliteStore::Open(file, error);
        if (!store) {
            state.SkipWithError(error.c_str());
            break;
        }
        benchmark::DoNotOptimize(store->GetString("GameData").size());
    }
}
BENCHMARK(BM_StoreOpenClose)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

/// The same document made durable as its own file: written beside it, synced, renamed over
/// it and the folder synced.
void BM_DurableFileWrite(benchmark::State& state)
{
    ScratchDir dir;
    const std::string target = (dir.Path() / "GameData.json").string();
    const std::string temp = target + ".tmp";
    const int folder = open(dir.Path().c_str(), O_RDONLY | O_DIRECTORY);
    std::size_t bytes = GameData(0).size();
    int score = 0;
    const long syncsBefore = gSyncs.load();
    for (auto _ : state) {
        const std::string text = GameData(++score);
        const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        bool ok = fd >= 0 && write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
        ok = ok && fsync(fd) == 0;
        if (fd >= 0) close(fd);
        ok = ok && rename(temp.c_str(), target.c_str()) == 0 && fsync(folder) == 0;
        if (!ok) {
            state.SkipWithError("the durable write failed");
            break;
        }
    }
    close(folder);
    state.counters["fsyncs"] = benchmark::Counter(static_cast<double>(gSyncs.load() - syncsBefore),
                                                  benchmark::Counter::kAvgIterations);
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_DurableFileWrite)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(2.0);

} // namespace
