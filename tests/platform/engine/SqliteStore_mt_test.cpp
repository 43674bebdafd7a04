/*
 * Races four threads to open one store file that does not exist yet, and repeats this thirty times
 * with a fresh directory each round. A barrier releases the threads together, then each opens its
 * own connection and writes one key. After the join the main thread checks their errors and
 * reopens the file to count the entries.
 */
#include "platform/engine/SqliteStore.h"
#include "support/TempDir.h"

#include <barrier>
#include <gtest/gtest.h>
#include <thread>

using Engine::SqliteStore;

// Each connection stands for a process: the game and the prefs command may open a data dir
// that does not exist yet at the same moment.
TEST(SqliteStoreThreads, ConnectionsOpeningOneFreshFileAtOnceAllGetTheStore)
{
    constexpr int kConnections = 4;
    constexpr int kRounds = 30;
    for (int round = 0; round < kRounds; ++round) {
        TestSupport::TempDir dir;
        const auto file = dir / SqliteStore::kFileName;
        std::barrier start(kConnections);
        std::vector<std::string> errors(kConnections);
        std::vector<std::thread> threads;
        for (int c = 0; c < kConnections; ++c) {
            threads.emplace_back([&, c] {
                start.arrive_and_wait();
                // Each thread touches just its own element of errors, so the vector needs no lock.
                auto store = SqliteStore::Open(file, errors[c]);
                if (!store) return;
                store->SetInt("opened by " + std::to_string(c), c);
                if (!store->lastError().empty()) errors[c] = store->lastError();
            });
        }
        for (auto& thread : threads)
            thread.join();
        for (int c = 0; c < kConnections; ++c)
            ASSERT_EQ(errors[c], "") << "round " << round << ", connection " << c;

        std::string error;
        auto store = SqliteStore::Open(file, error);
        ASSERT_TRUE(store) << error;
        // The keys differ by connection, so four entries mean that no opening wiped out another's
        // write.
        EXPECT_EQ(store->Entries().size(), static_cast<std::size_t>(kConnections)) << "round " << round;
    }
}
