#include "CliTestSupport.h"
#include "Lab.h"
#include "ReportPage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <unistd.h>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using TestSupport::RunCli;

class LabTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir_ = fs::temp_directory_path() /
               ("fd-lab-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
                std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        control_ = Write("control.json", "{}");
        early_ = Write("early.json", R"({"Firebase": {"showAdsAfterLvl": 1, "InGameAdsPerLevel": 2}})");
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string Write(const std::string& name, const std::string& text)
    {
        std::ofstream(dir_ / name) << text;
        return (dir_ / name).string();
    }
    static std::string Read(const fs::path& file)
    {
        std::ifstream in(file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::vector<std::string> Lab(const std::string& out, std::vector<std::string> more = {}) const
    {
        std::vector<std::string> args = {"lab",       "--variant", "control=" + control_, "--variant",
                                         "early=" + early_, "--players", "5", "--days", "3", "--seed", "7",
                                         "--out",     (dir_ / out).string()};
        args.insert(args.end(), more.begin(), more.end());
        return args;
    }

    fs::path dir_;
    std::string control_, early_;
};

TEST_F(LabTest, SameFilesWhateverTheJobsAndHoweverTheRunIsSplit)
{
    auto one = RunCli(Lab("one", {"--jobs", "1"}));
    ASSERT_EQ(one.code, 0) << one.err;
    auto four = RunCli(Lab("four", {"--jobs", "4"}));
    ASSERT_EQ(four.code, 0) << four.err;
    const std::string summary = Read(dir_ / "one" / "summary.json");
    const std::string sessions = Read(dir_ / "one" / "sessions.jsonl");
    EXPECT_EQ(summary, Read(dir_ / "four" / "summary.json"));
    EXPECT_EQ(sessions, Read(dir_ / "four" / "sessions.jsonl"));

    std::vector<std::string> merge = {"lab", "merge"};
    for (int k = 1; k <= 3; ++k) {
        auto part = RunCli(Lab("part" + std::to_string(k), {"--jobs", "2", "--shard", std::to_string(k) + "/3"}));
        ASSERT_EQ(part.code, 0) << part.err;
        merge.push_back((dir_ / ("part" + std::to_string(k))).string());
    }
    merge.insert(merge.end(), {"--out", (dir_ / "merged").string()});
    auto merged = RunCli(merge);
    ASSERT_EQ(merged.code, 0) << merged.err;
    EXPECT_EQ(summary, Read(dir_ / "merged" / "summary.json"));
    EXPECT_EQ(sessions, Read(dir_ / "merged" / "sessions.jsonl"));
    // The page beside every summary, drawn from it alone; a shard has neither.
    const std::string page = Read(dir_ / "one" / "report.html");
    EXPECT_NE(page.find("<canvas id=\"retention\""), std::string::npos);
    EXPECT_EQ(page, Read(dir_ / "four" / "report.html"));
    EXPECT_EQ(page, Read(dir_ / "merged" / "report.html"));
    EXPECT_FALSE(fs::exists(dir_ / "part1" / "report.html"));

    // Every player played on a device store of its own, launch after launch, from day 0.
    auto json = nlohmann::json::parse(summary);
    EXPECT_FALSE(json["partial"].get<bool>());
    EXPECT_EQ(json["variants"]["control"]["installs"], 5);
    EXPECT_EQ(json["variants"]["control"]["dau"][0], 5);
    EXPECT_TRUE(json["against_control"]["early"].contains("ltv_usd"));
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(fs::exists(dir_ / "one" / "devices" / "1" / std::to_string(i) / "prefs.sqlite"));
    std::istringstream lines(sessions);
    int records = 0;
    for (std::string line; std::getline(lines, line); ++records) {
        auto r = nlohmann::json::parse(line);
        EXPECT_GE(r["levels"].get<int>(), 1) << line;
        EXPECT_FALSE(r.contains("error")) << line;
    }
    EXPECT_GE(records, 10);
}

TEST_F(LabTest, InterruptKeepsFinishedPlayersAndResumeGoesOnToTheSameSummary)
{
    auto whole = RunCli(Lab("whole", {"--jobs", "1"}));
    ASSERT_EQ(whole.code, 0) << whole.err;

    auto cut = RunCli(Lab("cut", {"--jobs", "1", "--stop-after", "3"}));
    EXPECT_EQ(cut.code, 1);
    EXPECT_NE(cut.err.find("--resume"), std::string::npos) << cut.err;
    auto partial = nlohmann::json::parse(Read(dir_ / "cut" / "summary.json"));
    EXPECT_TRUE(partial["partial"].get<bool>());
    EXPECT_EQ(partial["players_done"], 3);
    EXPECT_NE(Read(dir_ / "cut" / "report.html").find("Partial: the run was interrupted with 3 of 10 players done"),
              std::string::npos);
    // The finished players' records are whole: the same lines as in the uninterrupted run.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Read(dir_ / "cut" / "players" / "0" / (std::to_string(i) + ".jsonl")),
                  Read(dir_ / "whole" / "players" / "0" / (std::to_string(i) + ".jsonl")));

    auto again = RunCli(Lab("cut", {"--jobs", "2"}));
    EXPECT_EQ(again.code, 2) << "a second run into the same folder must ask for --resume";
    auto resumed = RunCli(Lab("cut", {"--jobs", "2", "--resume"}));
    ASSERT_EQ(resumed.code, 0) << resumed.err;
    EXPECT_EQ(Read(dir_ / "whole" / "summary.json"), Read(dir_ / "cut" / "summary.json"));
    EXPECT_EQ(Read(dir_ / "whole" / "sessions.jsonl"), Read(dir_ / "cut" / "sessions.jsonl"));
    EXPECT_EQ(Read(dir_ / "whole" / "report.html"), Read(dir_ / "cut" / "report.html"));
}

// Each day's share of installs still playing, with its 95 % Wilson interval: one that keeps a
// width at 0 % and 100 % and stays within them. A variant with no finished player has no share
// to give: [0, 1].
TEST(LabSummary, RetentionByDayIsEachDaysShareWithItsWilsonInterval)
{
    FashionDuel::Lab::Plan plan;
    plan.players = 10;
    plan.days = 2;
    plan.variants.resize(2);
    plan.variants[0].name = "control";
    plan.variants[1].name = "unfinished";
    // Control: all 10 install, 4 come back on day 1, none on day 2.
    std::vector<std::vector<nlohmann::json>> records(20);
    for (int i = 0; i < 10; ++i) {
        records[static_cast<std::size_t>(i)].push_back({{"day", 0}, {"levels", 1}});
        if (i < 4) records[static_cast<std::size_t>(i)].push_back({{"day", 1}, {"levels", 1}});
    }
    const auto summary = FashionDuel::Lab::Summarize(plan, records, true);
    struct Case
    {
        const char* variant;
        int day;
        double rate, low, high;
    };
    const Case cases[] = {
        {"control", 0, 1.0, 0.722467, 1.0},
        {"control", 1, 0.4, 0.16818, 0.687326},
        {"control", 2, 0.0, 0.0, 0.277533},
        {"unfinished", 1, 0.0, 0.0, 1.0},
    };
    for (const auto& c : cases) {
        const auto& day = summary["variants"][c.variant]["retention_by_day"][static_cast<std::size_t>(c.day)];
        EXPECT_DOUBLE_EQ(day["rate"].get<double>(), c.rate) << c.variant << " D" << c.day;
        EXPECT_DOUBLE_EQ(day["ci95_low"].get<double>(), c.low) << c.variant << " D" << c.day;
        EXPECT_DOUBLE_EQ(day["ci95_high"].get<double>(), c.high) << c.variant << " D" << c.day;
    }
    EXPECT_EQ(summary["variants"]["control"]["retention_by_day"].size(), 3u) << "days 0 to 2";
}

// A grid value is text from the command line and becomes a variant's name: on the page it is
// text in the tables and a string in the script, never markup, and it cannot end the script.
TEST(LabPage, VariantNamesStayTextInTheTablesAndInsideTheScript)
{
    const std::string hostile = "base:key=</script><img src=x><!--<script>";
    nlohmann::ordered_json summary = {
        {"partial", false}, {"players_done", 2}, {"players", 1}, {"days", 1}, {"seed", 1}, {"control", "control"},
        {"variants", {{"control", {{"installs", 1}}}, {hostile, {{"installs", 1}}}}},
        {"against_control",
         {{hostile,
           {{"ltv_usd",
             {{"control", 0.1}, {"variant", 0.2}, {"difference", 0.1}, {"ci95_low", -0.05}, {"ci95_high", 0.25},
              {"verdict", "no detectable difference"}}}}}}},
        {"grid", {{"retention_day", 1}, {"margin", 0.02}, {"points", {{{"variant", hostile}}}}, {"best", hostile}}}};
    std::string page = FashionDuel::LabPage(summary, "/* library */");
    EXPECT_NE(page.find("base:key=&lt;/script&gt;&lt;img src=x&gt;&lt;!--&lt;script&gt;"), std::string::npos);
    // In the script: the same string, written so that a browser reads it back unchanged.
    const std::string inScript = R"("base:key=<\/script><img src=x><\!--<script>")";
    int strings = 0;
    for (std::size_t at; (at = page.find(inScript)) != std::string::npos; ++strings) page.erase(at, inScript.size());
    EXPECT_GE(strings, 3) << "the variant, its comparison and its grid point";
    for (const char* markup : {"<img", "<!--", "</script><"})
        EXPECT_EQ(page.find(markup), std::string::npos) << markup;
}

TEST_F(LabTest, BadInputIsRefusedBeforeAnyWorkNamingFileAndField)
{
    const std::string notJson = Write("broken.json", "{\"Firebase\": ");
    const std::string badRemote = Write("bad-remote.json", R"({"Firebase": 3})");
    const std::string badSandbox = Write("bad-sandbox.json", R"({"UMP": 5})");
    std::string model = Read(fs::path(FD_CONTENT_DIR) / "Lab" / "PlayerModel.json");
    auto modelWith = [&](const std::string& from, const std::string& to) {
        std::string text = model;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    const std::string unknownKey =
        Write("unknown.json", modelWith("\"perLoss\"", "\"perLos\": {\"value\": 0, \"source\": \"typo\"}, \"perLoss\""));
    const std::string outOfRange = Write("range.json", modelWith("\"value\": 0.15", "\"value\": 1.57"));
    const std::string slowest = Write("slow.json", modelWith("\"value\": 0.85", "\"value\": 9"));
    const std::string aFile = Write("file", "x");

    struct Case
    {
        std::vector<std::string> args;
        std::vector<std::string> said;
    };
    const std::vector<Case> cases = {
        {{"--variant", "x=" + notJson}, {notJson, "not valid JSON"}},
        {{"--variant", "x=" + badRemote}, {badRemote, "Firebase"}},
        {{"--variant", "x=" + control_ + "," + badSandbox}, {badSandbox, "UMP"}},
        {{"--variant", "x=" + control_, "--model", unknownKey}, {unknownKey, "churn.perLos", "not a knob"}},
        {{"--variant", "x=" + control_, "--model", outOfRange}, {outOfRange, "segments[0].share.value", "1.57"}},
        {{"--variant", "x=" + control_, "--model", slowest}, {slowest, "segments[0].reactionScale.value", "9"}},
        {{"--variant", "x=" + control_, "--grid", "Firebase.showAdsAfterLevel=1,2"}, {"Firebase.showAdsAfterLevel"}},
        {{"--variant", "x=" + control_, "--grid", "GameAnalytics.AdConfig.gap=1"}, {"GameAnalytics.AdConfig.gap"}},
        {{"--variant", "x=" + control_, "--players", "0"}, {"--players", "0"}},
        {{"--variant", "x=" + control_, "--days", "366"}, {"--days", "366"}},
        {{"--variant", "x=" + control_, "--shard", "3/2"}, {"--shard", "3/2"}},
        {{"--variant", "x=" + control_, "--out", aFile + "/sub"}, {"--out", aFile}},
        {{}, {"--variant"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"lab"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const bool ownOut = std::find(c.args.begin(), c.args.end(), "--out") != c.args.end();
        if (!ownOut) args.insert(args.end(), {"--out", (dir_ / "never").string()});
        auto result = RunCli(args);
        EXPECT_EQ(result.code, 2) << args[2] << ": " << result.err;
        EXPECT_TRUE(TestSupport::IsOneLine(result.err)) << result.err;
        for (const auto& said : c.said) EXPECT_NE(result.err.find(said), std::string::npos) << result.err;
        EXPECT_FALSE(fs::exists(dir_ / "never")) << "work began before refusing: " << result.err;
    }
}

TEST_F(LabTest, ALaunchThatFailsFailsTheRunInsteadOfCountingAsAPlayerWhoLeft)
{
    // The sessions find no content pack where the environment points.
    fs::create_directories(dir_ / "no-content");
    ::setenv("FASHION_DUEL_CONTENT", (dir_ / "no-content").c_str(), 1);
    auto run = RunCli({"lab", "--variant", "control=" + control_, "--players", "2", "--days", "1", "--jobs", "1",
                       "--model", (fs::path(FD_CONTENT_DIR) / "Lab" / "PlayerModel.json").string(), "--out",
                       (dir_ / "failed").string()});
    ::unsetenv("FASHION_DUEL_CONTENT");
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.err.find("2 sessions failed"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("not a content folder"), std::string::npos) << run.err;
    auto summary = nlohmann::json::parse(Read(dir_ / "failed" / "summary.json"));
    EXPECT_EQ(summary["variants"]["control"]["session_errors"], 2);
}

TEST_F(LabTest, GridMakesOneVariantPerValueAndPicksTheBestLtvWithinTheMargin)
{
    nlohmann::ordered_json remote = {{"Firebase", {{"AdsSettings", {{"NextInterstitialDelay", 15}}}}},
                                     {"GameAnalytics", {{"AdConfig", R"({"defaultConfig":{"interstitialDelay":20}})"}}}};
    std::string error;
    struct Case
    {
        std::string key;
        nlohmann::ordered_json value;
        std::string server, field;
        std::string expected; // the field's value afterwards, as JSON
    };
    const std::vector<Case> cases = {
        {"Firebase.showAdsAfterLvl", 3, "Firebase", "showAdsAfterLvl", "3"},
        {"Firebase.AdsSettings.NextInterstitialDelay", 30, "Firebase", "AdsSettings", R"({"NextInterstitialDelay":30})"},
        {"GameAnalytics.AdConfig.interstitialDelay", 40, "GameAnalytics", "AdConfig",
         R"("{\"defaultConfig\":{\"interstitialDelay\":40}}")"},
        {"GameAnalytics.ShowGuidePanel", true, "GameAnalytics", "ShowGuidePanel", R"("true")"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(FashionDuel::Lab::SetRemoteValue(remote, c.key, c.value, error)) << error;
        EXPECT_EQ(remote[c.server][c.field].dump(), c.expected) << c.key;
    }
    EXPECT_FALSE(FashionDuel::Lab::SetRemoteValue(remote, "MAX.showAdsAfterLvl", 1, error));

    auto run = RunCli({"lab", "--variant", "control=" + control_, "--players", "3", "--days", "2", "--out",
                       (dir_ / "grid").string(), "--grid", "Firebase.showAdsAfterLvl=1,3", "--grid",
                       "GameAnalytics.AdConfig.interstitialDelay=5,60"});
    ASSERT_EQ(run.code, 0) << run.err;
    auto summary = nlohmann::json::parse(Read(dir_ / "grid" / "summary.json"));
    EXPECT_EQ(summary["variants"].size(), 5u) << summary["variants"].dump();
    EXPECT_TRUE(summary["variants"].contains("control:showAdsAfterLvl=1,interstitialDelay=60"));
    EXPECT_EQ(summary["grid"]["points"].size(), 5u);
    EXPECT_TRUE(summary["grid"]["best"].is_string());
}

// A segment sets its players' pace and whether they take rewarded offers: the same players
// (same seed, same draws) on the same bot play slower and earn rewards when told to.
TEST_F(LabTest, SegmentSetsReactionTimesAndRewardedOfferWillingness)
{
    auto modelFile = [&](const std::string& name, double scale, double willingness) {
        auto model = nlohmann::ordered_json::parse(Read(fs::path(FD_CONTENT_DIR) / "Lab" / "PlayerModel.json"));
        auto segment = model["segments"][0];
        segment["bot"] = "best";
        segment["share"]["value"] = 1;
        segment["churnPerSession"]["value"] = 0;
        segment["reactionScale"]["value"] = scale;
        segment["offerWillingness"]["value"] = willingness;
        model["segments"] = nlohmann::ordered_json::array({segment});
        return Write(name, model.dump());
    };
    auto sessions = [&](const std::string& model) {
        auto run = RunCli({"lab", "--variant", "control=" + control_, "--players", "3", "--days", "1", "--seed", "5",
                           "--model", model, "--out", model + ".out"});
        EXPECT_EQ(run.code, 0) << run.err;
        std::vector<nlohmann::json> records;
        std::istringstream lines(Read(model + ".out/sessions.jsonl"));
        for (std::string line; std::getline(lines, line);) records.push_back(nlohmann::json::parse(line));
        return records;
    };
    const auto quick = sessions(modelFile("quick.json", 0.5, 0));
    const auto slow = sessions(modelFile("slow.json", 2, 1));
    ASSERT_FALSE(quick.empty());
    ASSERT_GE(slow.size(), 1u);
    int quickRewards = 0, slowRewards = 0;
    for (const auto& r : quick) {
        EXPECT_GE(r["reaction_scale"].get<double>(), 0.375);
        EXPECT_LE(r["reaction_scale"].get<double>(), 0.625);
        EXPECT_FALSE(r["takes_offers"].get<bool>());
        quickRewards += r["rewards"].get<int>();
    }
    for (const auto& r : slow) {
        EXPECT_TRUE(r["takes_offers"].get<bool>());
        slowRewards += r["rewards"].get<int>();
    }
    EXPECT_EQ(quickRewards, 0);
    EXPECT_GT(slowRewards, 0);
    // Each player's first launch plays the same levels in both runs, at its own pace.
    int compared = 0;
    for (const auto& q : quick) {
        for (const auto& s : slow) {
            if (q["player"] != s["player"] || q["session"] != 0 || s["session"] != 0 || q["levels"] != s["levels"]) continue;
            EXPECT_GT(s["seconds"].get<double>(), q["seconds"].get<double>()) << q["player"];
            ++compared;
        }
    }
    EXPECT_GT(compared, 0);
}

// The shipped early-ads variant shows more interstitials a minute than the control: it once
// set "InGameAdsPerLevel" to 2, which puts the in-game ad on every second level, not two per level.
TEST_F(LabTest, ShippedEarlyAdsVariantShowsMoreInterstitialsAMinuteThanTheControl)
{
    const fs::path samples = fs::path(FD_CONTENT_DIR).parent_path() / "sandbox";
    auto run = RunCli({"lab", "--variant", "control=" + (samples / "lab-control.json").string(), "--variant",
                       "early=" + (samples / "lab-early-ads.json").string(), "--players", "40", "--days", "1", "--out",
                       (dir_ / "early").string()});
    ASSERT_EQ(run.code, 0) << run.err;
    auto variants = nlohmann::json::parse(Read(dir_ / "early" / "summary.json"))["variants"];
    EXPECT_GT(variants["early"]["interstitials_per_minute"].get<double>(),
              variants["control"]["interstitials_per_minute"].get<double>() * 1.1)
        << variants.dump();
}

// Revenue is split by format and network, and a network that refuses its shows is seen per
// variant: the refused shows are named by format and network, and the revenue they cost is gone.
TEST_F(LabTest, RevenueByFormatAndNetworkAndShowFailuresPerVariant)
{
    const std::string failing = Write("failing.json", R"({"MAX": {"interstitial.showFailureRate": 1}})");
    auto run = RunCli({"lab", "--variant", "control=" + early_, "--variant", "failing=" + early_ + "," + failing,
                       "--players", "4", "--days", "1", "--seed", "3", "--out", (dir_ / "failures").string()});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_NE(run.out.find("failures"), std::string::npos) << run.out;
    auto variants = nlohmann::json::parse(Read(dir_ / "failures" / "summary.json"))["variants"];
    for (const auto& [name, v] : variants.items()) {
        double sum = 0;
        for (const auto& [format, networks] : v["revenue_usd_by_format"].items())
            for (const auto& [network, usd] : networks.items()) sum += usd.get<double>();
        EXPECT_NEAR(sum, v["revenue_usd"].get<double>(), 1e-4) << name;
    }
    const auto& control = variants["control"];
    const auto& failed = variants["failing"];
    EXPECT_EQ(control["show_failures"], 0) << control.dump();
    EXPECT_GT(control["revenue_usd_by_format"]["Interstitial"]["AppLovin"].get<double>(), 0);
    EXPECT_GT(failed["show_failures_by_format"]["Interstitial"]["AppLovin"].get<int>(), 0) << failed.dump();
    EXPECT_EQ(failed["show_failures"], failed["show_failures_by_format"]["Interstitial"]["AppLovin"]);
    EXPECT_FALSE(failed["revenue_usd_by_format"].contains("Interstitial")) << failed.dump();
}

// The shipped model with no remote file lands in the published hyper-casual ranges. 2,400
// players: the 95 % interval of a retention near 40 % is 1.96 * sqrt(0.4 * 0.6 / N), at most
// 2 points from N = 2,305 on.
TEST_F(LabTest, DefaultModelLandsInHyperCasualRanges)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a question of numbers, not of memory: run in the release build";
#endif
    auto run = RunCli({"lab", "--variant", "control=" + control_, "--players", "2400", "--days", "7", "--out",
                       (dir_ / "calibration").string()});
    ASSERT_EQ(run.code, 0) << run.err;
    auto control = nlohmann::json::parse(Read(dir_ / "calibration" / "summary.json"))["variants"]["control"];
    const double d1 = control["retention"]["D1"], d7 = control["retention"]["D7"], arpdau = control["arpdau_usd"];
    EXPECT_GE(d1, 0.35);
    EXPECT_LE(d1, 0.45);
    EXPECT_GE(d7, 0.08);
    EXPECT_LE(d7, 0.14);
    EXPECT_GE(arpdau, 0.02);
    EXPECT_LE(arpdau, 0.10);
    std::cout << "calibration: D1 " << d1 << ", D7 " << d7 << ", ARPDAU " << arpdau << " USD\n";
}

} // namespace
