#include "CliTestSupport.h"
#include "play/Play.h"
#include "support/TempDir.h"

#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <sstream>
#include <sys/wait.h>

using TestSupport::IsOneLine;

namespace {

struct Run
{
    int code;
    std::string out, err;
};

/// Runs the real executable with `env` before it, its streams captured in `dir`.
Run Launch(const TestSupport::TempDir& dir, const std::string& env, const std::string& args)
{
    const auto out = dir / "stdout.txt", err = dir / "stderr.txt";
    const std::string command =
        env + " '" + std::string(FD_EXECUTABLE) + "' " + args + " >'" + out.string() + "' 2>'" + err.string() + "'";
    const int status = std::system(command.c_str());
    auto slurp = [](const std::filesystem::path& file) {
        std::ifstream in(file);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    };
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(out), slurp(err)};
}

} // namespace

TEST(Launch, OnlyPlayLoadsTheWindowAndNoOtherCommandLoadsAWindowOrAudioLibrary)
{
    TestSupport::TempDir dir;
    const std::string data = (dir / "data").string(), journal = (dir / "j.jsonl").string();
    // The dynamic loader names every library it initialises, those opened later included.
    const std::regex windowOrAudio("calling init: \\S*/lib(SDL2|X11|xcb|wayland|pulse|asound|glib|gio|dbus|"
                                   "systemd|sndio|decor|Xext|Xcursor|drm|gbm|freetype)[^/\\s]*\n");
    for (const std::string& args : {"sim --levels 0 --data-dir '" + data + "' --journal '" + journal + "'",
                                   "prefs --data-dir '" + data + "' list", "report '" + journal + "'"}) {
        SCOPED_TRACE(args);
        const auto r = Launch(dir, "LD_DEBUG=libs", args);
        ASSERT_EQ(r.code, 0) << r.err;
        // The trace is read: the store's library shows in it.
        EXPECT_NE(r.err.find("calling init: "), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("libsqlite3"), std::string::npos);
        std::smatch loaded;
        EXPECT_FALSE(std::regex_search(r.err, loaded, windowOrAudio)) << loaded.str();
    }
}

TEST(Launch, WithoutAWorkingSdlOnlyPlayFailsAndItNamesTheLibrary)
{
    if (!FashionDuel::HasWindow()) GTEST_SKIP() << "this build has no window";
    TestSupport::TempDir dir;
    // A library of SDL's name that does not load, found before the installed one.
    std::filesystem::create_directory(dir / "lib");
    std::ofstream(dir / "lib" / "libSDL2-2.0.so.0").put('\n');
    const std::string env = "LD_LIBRARY_PATH='" + (dir / "lib").string() + "'";
    const std::string data = " --data-dir '" + (dir / "data").string() + "'";

    const auto sim = Launch(dir, env, "sim --levels 0" + data);
    EXPECT_EQ(sim.code, 0) << sim.err;
    const auto play = Launch(dir, env, "play --frames 2" + data);
    EXPECT_EQ(play.code, 1) << play.err;
    EXPECT_TRUE(IsOneLine(play.err)) << play.err;
    EXPECT_EQ(play.err.rfind("fashion-duel play: cannot load the window: ", 0), 0u) << play.err;
    EXPECT_NE(play.err.find("libSDL2-2.0.so.0"), std::string::npos) << play.err;
    EXPECT_EQ(play.out, "");
}

TEST(Launch, ASimProcessThatEndsItselfLeavesWhatARunTakenApartLeaves)
{
    // The process ends right after its run, without taking the scenes and the partners
    // apart; an in-process run (as in a test) takes them apart. Both write, log and save
    // the same, and both close the store: a new store's first close folds its log into the
    // file (a process that skipped the close would leave the log beside it), later ones
    // keep a short log.
    auto slurp = [](const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    };
    auto withoutSummary = [](const std::string& out) {
        std::istringstream lines(out);
        std::string line, kept;
        while (std::getline(lines, line))
            if (line.find("summary") == std::string::npos) kept += line + "\n";
        return kept;
    };
    TestSupport::TempDir dir;
    struct Side
    {
        std::filesystem::path data, journal;
    } process{dir / "process", dir / "process.jsonl"}, inProcess{dir / "in-process", dir / "in-process.jsonl"};
    for (const char* levels : {"0", "1", "0"}) {
        SCOPED_TRACE(levels);
        const std::string args = std::string("sim --levels ") + levels + " --seed 4 --format jsonl";
        const auto r = Launch(dir, "", args + " --data-dir '" + process.data.string() + "' --journal '" +
                                           process.journal.string() + "'");
        ASSERT_EQ(r.code, 0) << r.err;
        const auto c = TestSupport::RunCli({"sim", "--levels", levels, "--seed", "4", "--format", "jsonl", "--data-dir",
                                            inProcess.data.string(), "--journal", inProcess.journal.string()});
        ASSERT_EQ(c.code, 0) << c.err;
        // The store's file holds the same, and its log was folded in, or kept, alike (a log's
        // bytes differ by its random salts, not its length).
        EXPECT_EQ(slurp(process.data / "prefs.sqlite"), slurp(inProcess.data / "prefs.sqlite"));
        EXPECT_EQ(slurp(process.data / "prefs.sqlite-wal").size(), slurp(inProcess.data / "prefs.sqlite-wal").size());
        EXPECT_EQ(std::filesystem::exists(process.data / "prefs.sqlite-wal"),
                  std::filesystem::exists(inProcess.data / "prefs.sqlite-wal"));
        EXPECT_EQ(withoutSummary(r.out), withoutSummary(c.out));
        EXPECT_NE(r.out.find("{\"summary\":"), std::string::npos) << r.out;
        EXPECT_EQ(slurp(process.journal), slurp(inProcess.journal));
        EXPECT_EQ(slurp(process.data / "device.log"), slurp(inProcess.data / "device.log"));
        const auto listed = Launch(dir, "", "prefs --data-dir '" + process.data.string() + "' list");
        EXPECT_NE(listed.out.find("GameData"), std::string::npos) << listed.out << listed.err;
        EXPECT_EQ(listed.out, TestSupport::RunCli({"prefs", "--data-dir", inProcess.data.string(), "list"}).out);
    }
}
