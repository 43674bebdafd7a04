#include "Commands.h"
#include "Lab.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <limits>
#include <memory>

namespace FashionDuel {

namespace {

/// "K/M" with whole numbers; anything else is left for the plan to refuse as 0/0.
void ParseShard(const std::string& text, int& shard, int& shards)
{
    shard = shards = 0;
    const auto slash = text.find('/');
    if (slash == std::string::npos) return;
    auto number = [](std::string_view part, int& value) {
        auto [ptr, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
        if (ec != std::errc() || ptr != part.data() + part.size()) value = 0;
    };
    number(std::string_view(text).substr(0, slash), shard);
    number(std::string_view(text).substr(slash + 1), shards);
}

} // namespace

void AddLabCommand(CLI::App& cli, CommandRun& run)
{
    auto options = std::make_shared<Lab::Options>();
    auto shard = std::make_shared<std::string>("1/1");
    auto model = std::make_shared<std::string>();
    auto outDir = std::make_shared<std::string>("lab-out");
    auto mergeDirs = std::make_shared<std::vector<std::string>>();
    auto mergeOut = std::make_shared<std::string>("lab-merged");

    auto* lab = cli.add_subcommand(
        "lab", "Cohorts of simulated players through real sessions of the game, under remote-values variants");
    lab->add_option("--variant", options->variantSpecs,
                    "NAME=REMOTE.json[,SANDBOX.json]; the first is the control (repeat for more)");
    AddWholeNumber(*lab, "--players", options->players, 1, 1'000'000, "Players per variant")->capture_default_str();
    AddWholeNumber(*lab, "--days", options->days, 1, 365, "Days after the install day (the run covers days 0 to D)")->capture_default_str();
    AddWholeNumber(*lab, "--seed", options->seed, 0, std::numeric_limits<std::uint64_t>::max(),
                   "Seed of every player's draws")
        ->capture_default_str();
    AddWholeNumber(*lab, "--jobs", options->jobs, 0, 4096, "Worker processes (0: every core)")->capture_default_str();
    lab->add_option("--model", *model, "Player model file (default: content/Lab/PlayerModel.json)");
    lab->add_option("--out", *outDir, "Out folder: sessions.jsonl, summary.json, report.html, players/, devices/")
        ->capture_default_str();
    lab->add_option("--grid", options->gridSpecs,
                    "KEY=V1,V2,...: one variant per value of a remote value of the last --variant (repeat: product)");
    lab->add_option("--d7-margin", options->d7Margin,
                    "Points of D7 retention (0.02 = 2 points) a grid's choice may lose against the control")
        ->capture_default_str()
        ->check(CLI::Range(0.0, 1.0));
    lab->add_option("--shard", *shard, "K/M: run the K-th of M slices of the players and write its part")
        ->capture_default_str();
    lab->add_flag("--resume", options->resume, "Go on with the players an interrupted run left undone");
    lab->add_flag("--check", options->check, "Check the options and files, then stop without running anything");
    AddWholeNumber(*lab, "--stop-after", options->stopAfter, 0, std::numeric_limits<int>::max(),
                   "Stop as on SIGTERM once N players are done")
        ->group("");

    auto* merge = lab->add_subcommand("merge", "Join the parts of `lab --shard` runs into one summary");
    merge->add_option("dirs", *mergeDirs, "Out folders of the shards")->required();
    merge->add_option("--out", *mergeOut, "Folder of the merged summary")->capture_default_str();

    lab->callback([&run, options, shard, model, outDir, mergeDirs, mergeOut, merge] {
        if (merge->parsed()) {
            run = [mergeDirs, mergeOut](std::ostream& out, std::ostream& err) {
                std::vector<std::filesystem::path> dirs(mergeDirs->begin(), mergeDirs->end());
                return Lab::Merge(dirs, *mergeOut, out, err);
            };
            return;
        }
        ParseShard(*shard, options->shard, options->shards);
        options->shardText = *shard;
        options->model = *model;
        options->out = *outDir;
        run = [options](std::ostream& out, std::ostream& err) { return Lab::Run(*options, out, err); };
    });
}

} // namespace FashionDuel
