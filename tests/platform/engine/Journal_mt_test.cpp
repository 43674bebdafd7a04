/*
 * Four threads record into one open journal while the main thread steps frames; the file read back
 * afterwards must hold whole lines, with the records of one thread in their order.
 */
#include "platform/engine/Application.h"
#include "support/TempDir.h"

#include <fstream>
#include <gtest/gtest.h>
#include <thread>

TEST(JournalThreads, CallbackThreadsWriteWholeLinesWhileFramesRun)
{
    constexpr int kThreads = 4;
    constexpr int kRecords = 500;
    TestSupport::TempDir dir;
    Engine::Application app;
    std::string error;
    ASSERT_TRUE(app.Journal().Open(dir / "journal.jsonl", error)) << error;

    std::atomic<int> finished{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop changes it while the threads already run.
        threads.emplace_back([&, t] {
            for (int n = 0; n < kRecords; ++n)
                app.Journal().Record("MAX", "onAdRevenuePaid",
                                     {{"thread", t}, {"n", n}, {"pad", std::string(200, 'p')}});
            ++finished;
        });
    }
    // The main thread keeps advancing the clock that the records read.
    while (finished.load() < kThreads)
        app.Step();
    for (auto& thread : threads)
        thread.join();
    // Closed after the joins, so no thread can still be recording when the file is read.
    ASSERT_TRUE(app.Journal().Close());

    std::ifstream in(dir / "journal.jsonl");
    // next[t] is the n expected next from thread t; lines of different threads may interleave
    // freely.
    std::vector<int> next(kThreads, 0);
    int lines = 0;
    for (std::string line; std::getline(in, line); ++lines) {
        auto entry = nlohmann::json::parse(line); // throws on a torn line
        int t = entry["args"]["thread"];
        EXPECT_EQ(entry["args"]["n"], next[t]) << "records of one thread keep their order";
        next[t] = entry["args"]["n"].get<int>() + 1;
    }
    EXPECT_EQ(lines, kThreads * kRecords);
    EXPECT_EQ(app.Journal().TotalRecorded(), static_cast<std::uint64_t>(kThreads * kRecords));
}
