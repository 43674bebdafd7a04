#include "DataDir.h"
#include "support/TempDir.h"

#include <fstream>
#include <gtest/gtest.h>

using FashionDuel::DataDirFor;
using FashionDuel::ResolveDataDir;

TEST(DataDir, OverrideThenXdgDataHomeThenHome)
{
    struct Case
    {
        const char* overrideDir;
        const char* xdg;
        const char* home;
        const char* expected;
    };
    const Case cases[] = {
        {"/tmp/mine", "/xdg", "/home/ava", "/tmp/mine"},
        {"", "/xdg", "/home/ava", "/xdg/fashion-duel"},
        {"", nullptr, "/home/ava", "/home/ava/.local/share/fashion-duel"},
        {"", "", "/home/ava", "/home/ava/.local/share/fashion-duel"},
        {"", "relative/xdg", "/home/ava", "/home/ava/.local/share/fashion-duel"}, // relative: ignored
        {"", nullptr, nullptr, ""},
    };
    for (auto& c : cases) {
        EXPECT_EQ(DataDirFor(c.overrideDir, c.xdg, c.home), std::filesystem::path(c.expected))
            << (c.xdg ? c.xdg : "(unset)");
    }
}

TEST(DataDir, IsCreatedWhenMissingAndAFileInTheWayIsReported)
{
    TestSupport::TempDir dir;
    std::string error;
    auto created = ResolveDataDir(dir / "a" / "b", error);
    ASSERT_TRUE(created) << error;
    EXPECT_TRUE(std::filesystem::is_directory(*created));
    EXPECT_TRUE(ResolveDataDir(dir / "a" / "b", error)); // and found again

    std::ofstream(dir / "file") << "x";
    EXPECT_FALSE(ResolveDataDir(dir / "file", error));
    EXPECT_NE(error.find("is not a directory"), std::string::npos) << error;
}
