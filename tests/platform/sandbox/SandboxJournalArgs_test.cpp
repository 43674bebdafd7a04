// The text-built args of the sandboxes' frequent journal lines: the same bytes as a dump of
// the ordered_json they replace, for the values where a hand-written writer goes wrong.
#include "platform/sandbox/SandboxJournalArgs.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using Sandbox::JournalArgs;

std::string Dumped(const nlohmann::ordered_json& args)
{
    return args.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

TEST(SandboxJournalArgs, StringsAreWrittenAsTheDumpWritesThem)
{
    const std::string cases[] = {
        "",
        "Sandbox Exchange",
        "say \"hi\"",
        "back\\slash",
        "tab\tand\nnewline",
        std::string("nul\0inside", 10),
        "\x7f delete",
        "caf\xc3\xa9 ok",     // UTF-8 stays as it is
        "bad \xff byte",      // replaced as the journal replaces it
        "cut \xc3",           // a sequence cut short
    };
    for (const auto& text : cases) {
        SCOPED_TRACE(text);
        JournalArgs args;
        args.String("k", text).String("we\"ird", "v");
        EXPECT_EQ(args.Text(), Dumped({{"k", text}, {"we\"ird", "v"}}));
    }
}

TEST(SandboxJournalArgs, NumbersBooleansAndNullsAreWrittenAsTheDumpWritesThem)
{
    const double cases[] = {0.0,    -0.0,  1.0,    0.1,     1e-7,   0.0012799218377550112, 123456789.0,
                            1e21,   1e-300, 5e-324, -2.5,   std::numeric_limits<double>::max(),
                            std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()};
    for (double value : cases) {
        SCOPED_TRACE(value);
        JournalArgs args;
        args.Number("revenue", value).Bool("dropped", true).Bool("shown", false);
        EXPECT_EQ(args.Text(), Dumped({{"revenue", value}, {"dropped", true}, {"shown", false}}));
    }
    JournalArgs args;
    args.StringOrNull("source", std::nullopt).StringOrNull("network", std::string("x"));
    EXPECT_EQ(args.Text(), Dumped({{"source", nullptr}, {"network", "x"}}));
    EXPECT_EQ(JournalArgs().Text(), Dumped(nlohmann::ordered_json::object()));
}

} // namespace
