#include "CliTestSupport.h"
#include "support/TempDir.h"

#include <fmt/format.h>
#include <fstream>
#include <gtest/gtest.h>

using TestSupport::IsOneLine;
using TestSupport::RunCli;

namespace {

std::string Line(int frame, const char* sdk, const char* call)
{
    return fmt::format(R"({{"frame":{},"time":0.5,"realtime":0.5,"sdk":"{}","call":"{}","args":{{}}}})",
                       frame, sdk, call) +
           "\n";
}

} // namespace

TEST(Report, CountsCallsPerSdkAndCallSorted)
{
    TestSupport::TempDir dir;
    std::ofstream(dir / "journal.jsonl")
        << Line(3, "MAX", "trackEvent") << Line(3, "GameAnalytics", "progression")
        << Line(5, "GameAnalytics", "design") << Line(9, "MAX", "trackEvent")
        << Line(12, "GameAnalytics", "design") << "\n"
        << Line(40, "AdMob", "loadAd");
    auto r = RunCli({"report", (dir / "journal.jsonl").string()});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "6 records in frames 3 to 40\n"
                     "sdk\tcall\tcount\n"
                     "AdMob\tloadAd\t1\n"
                     "GameAnalytics\tdesign\t2\n"
                     "GameAnalytics\tprogression\t1\n"
                     "MAX\ttrackEvent\t2\n");

    std::ofstream(dir / "empty.jsonl");
    EXPECT_EQ(RunCli({"report", (dir / "empty.jsonl").string()}).out, "0 records\n");
}

TEST(Report, AMissingFileOrAMalformedLineIsAFailureNamingIt)
{
    TestSupport::TempDir dir;
    const std::string file = (dir / "journal.jsonl").string();
    struct Case
    {
        std::string second;
        std::string reason;
    };
    const Case cases[] = {
        {"{\"frame\":1,\n", file + ":2: not valid JSON"},
        {"[1, 2]\n", file + ":2: not a journal line: expected a JSON object"},
        {R"({"frame":1,"time":0,"realtime":0,"call":"x","args":{}})"
         "\n",
         file + ":2: not a journal line: \"sdk\" is missing"},
        {R"({"frame":"one","time":0,"realtime":0,"sdk":"MAX","call":"x","args":{}})"
         "\n",
         file + ":2: not a journal line: \"frame\" should be an integer"},
    };
    for (auto& c : cases) {
        std::ofstream(file) << Line(1, "MAX", "trackEvent") << c.second << Line(2, "MAX", "trackEvent");
        auto r = RunCli({"report", file});
        EXPECT_EQ(r.code, 1) << c.reason;
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(IsOneLine(r.err)) << r.err;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
    }

    auto missing = RunCli({"report", (dir / "nothing.jsonl").string()});
    EXPECT_EQ(missing.code, 1);
    EXPECT_TRUE(IsOneLine(missing.err)) << missing.err;
    EXPECT_NE(missing.err.find("cannot read " + (dir / "nothing.jsonl").string()), std::string::npos)
        << missing.err;
}
