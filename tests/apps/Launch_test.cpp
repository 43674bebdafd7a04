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
