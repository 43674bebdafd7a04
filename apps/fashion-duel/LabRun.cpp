#include "Lab.h"

#include "Commands.h"
#include "ReportPage.h"
#include "platform/engine/ContentPack.h"
#include "platform/engine/SqliteStore.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <fmt/format.h>
#include <fstream>
#include <sched.h>
#include <sstream>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace FashionDuel::Lab {

namespace {

namespace fs = std::filesystem;

volatile std::sig_atomic_t g_stop = 0;
void OnStopSignal(int) { g_stop = 1; }

/// Counters the workers share with the parent (an anonymous shared mapping).
struct Shared
{
    std::atomic<int> next{0};
    std::atomic<int> done{0};
    std::atomic<long long> firstSessionMicros{0}, firstSessions{0}, laterSessionMicros{0}, laterSessions{0};
};

double ProcessCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

int Cores()
{
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof(set), &set) == 0) return std::max(1, CPU_COUNT(&set));
    return static_cast<int>(std::max(1L, sysconf(_SC_NPROCESSORS_ONLN)));
}

fs::path PlayerFile(const fs::path& out, int v, int i)
{
    return out / "players" / std::to_string(v) / (std::to_string(i) + ".jsonl");
}

bool WriteFile(const fs::path& file, const std::string& text)
{
    const fs::path tmp = file.string() + ".tmp";
    {
        std::ofstream o(tmp, std::ios::binary | std::ios::trunc);
        if (!o) return false;
        o << text;
        o.flush();
        if (!o) return false;
    }
    std::error_code ec;
    fs::rename(tmp, file, ec); // a reader sees the whole file or none
    return !ec;
}

std::optional<std::vector<nlohmann::json>> ReadPlayer(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<nlohmann::json> records;
    for (std::string line; std::getline(in, line);) {
        auto json = nlohmann::json::parse(line, nullptr, false);
        if (!json.is_object()) return std::nullopt;
        records.push_back(std::move(json));
    }
    return records;
}

/// The folder can hold the run's files: made if needed, and a file written in it.
bool CheckWritable(const fs::path& out, std::string& error)
{
    std::error_code ec;
    fs::create_directories(out, ec);
    const fs::path probe = out / ".write-test";
    std::ofstream o(probe);
    if (ec || !o) {
        error = fmt::format("--out {}: cannot write there", out.string());
        return false;
    }
    o.close();
    fs::remove(probe, ec);
    return true;
}

Plan PlanFromJson(const nlohmann::ordered_json& json)
{
    Plan plan;
    plan.players = json.at("players").get<int>();
    plan.days = json.at("days").get<int>();
    plan.seed = json.at("seed").get<std::uint64_t>();
    plan.d7Margin = json.at("d7_margin").get<double>();
    plan.grid = json.at("grid").get<bool>();
    for (const auto& v : json.at("variants")) {
        Variant variant;
        variant.name = v.at("name").get<std::string>();
        variant.remote = v.at("remote");
        variant.sandbox = v.at("sandbox");
        plan.variants.push_back(std::move(variant));
    }
    plan.model.document = json.at("model");
    return plan;
}

/// Every record of the plan's players, in order (players not in `out` left empty).
std::vector<std::vector<nlohmann::json>> Gather(const Plan& plan, const std::vector<fs::path>& dirs, int& missing)
{
    const std::size_t total = plan.variants.size() * static_cast<std::size_t>(plan.players);
    std::vector<std::vector<nlohmann::json>> all(total);
    missing = 0;
    for (std::size_t g = 0; g < total; ++g) {
        const int v = static_cast<int>(g / static_cast<std::size_t>(plan.players));
        const int i = static_cast<int>(g % static_cast<std::size_t>(plan.players));
        bool found = false;
        for (const auto& dir : dirs)
            if (auto records = ReadPlayer(PlayerFile(dir, v, i)); records && !records->empty()) {
                all[g] = std::move(*records);
                found = true;
                break;
            }
        missing += !found;
    }
    return all;
}

bool WriteResults(const Plan& plan, const std::vector<std::vector<nlohmann::json>>& all, const fs::path& out,
                  bool withSummary, bool partial, std::ostream& stdoutStream, std::ostream& stderrStream,
                  std::string& error)
{
    std::string sessions;
    for (const auto& player : all)
        for (const auto& r : player) sessions += r.dump() + "\n";
    if (!WriteFile(out / "sessions.jsonl", sessions)) {
        error = fmt::format("{}: could not be written", (out / "sessions.jsonl").string());
        return false;
    }
    if (!withSummary) return true;
    auto summary = Summarize(plan, all, partial);
    if (!WriteFile(out / "summary.json", summary.dump(2) + "\n")) {
        error = fmt::format("{}: could not be written", (out / "summary.json").string());
        return false;
    }
    // The page is for reading the summary: without it the run's results still stand.
    std::string pageError;
    if (auto library = ReadChartLibrary(pageError); !library)
        stderrStream << fmt::format("fashion-duel lab: {} not written: {}\n", (out / "report.html").string(),
                                    pageError);
    else if (!WriteFile(out / "report.html", LabPage(summary, *library)))
        stderrStream << fmt::format("fashion-duel lab: {}: could not be written\n", (out / "report.html").string());
    WriteTable(summary, stdoutStream);
    return true;
}

[[noreturn]] void Worker(const Plan& plan, const std::vector<std::pair<int, int>>& tasks, Shared& shared,
                         const fs::path& out, int stopAfter)
{
    // The game's console lines of every session go to one log instead of the terminal.
    const int log = ::open((out / "workers.log").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (log >= 0) {
        ::dup2(log, STDERR_FILENO);
        ::close(log);
    }
    Engine::ContentPack::ShareParsedFiles(true);
    // A player's launches follow one another on one device: its store opens once.
    Engine::SqliteStore::KeepClosedConnection(true);
    int exitCode = 0;
    bool first = true;
    try {
        for (int t = shared.next++; t < static_cast<int>(tasks.size()); t = shared.next++) {
            if (stopAfter > 0 && shared.done.load() >= stopAfter) {
                // As an interrupt that comes between two players: the parent stops the run.
                kill(getppid(), SIGTERM);
                pause();
            }
            const auto [v, i] = tasks[static_cast<std::size_t>(t)];
            const fs::path device = out / "devices" / std::to_string(v) / std::to_string(i);
            std::error_code ec;
            fs::remove_all(device, ec); // a player cut short starts again from a new install
            fs::create_directories(device, ec);
            const fs::path variantDir = out / "variants";
            const fs::path remote = variantDir / fmt::format("{}.remote.json", v);
            const fs::path sandbox = variantDir / fmt::format("{}.sandbox.json", v);
            const double start = ProcessCpuSeconds();
            auto records = PlayPlayer(plan, v, i, device, remote, sandbox);
            const double cpu = ProcessCpuSeconds() - start;
            // The cost of a launch in a worker that already has its content parsed, against the first.
            const long long micros = std::llround(cpu * 1e6);
            if (first && !records.empty()) {
                shared.firstSessionMicros += micros / static_cast<long long>(records.size());
                shared.firstSessions += 1;
            } else if (!records.empty()) {
                shared.laterSessionMicros += micros;
                shared.laterSessions += static_cast<long long>(records.size());
            }
            first = false;
            std::string text;
            for (const auto& r : records) text += r.dump() + "\n";
            if (!WriteFile(PlayerFile(out, v, i), text)) {
                std::fprintf(stderr, "lab worker: %s could not be written\n", PlayerFile(out, v, i).c_str());
                exitCode = 1;
                break;
            }
            ++shared.done;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "lab worker: %s\n", e.what());
        exitCode = 1;
    }
    // The last device's store is folded into its file, as a closing store is without keeping.
    Engine::SqliteStore::KeepClosedConnection(false);
    std::fflush(stderr);
    _exit(exitCode);
}

std::string Clock(double seconds)
{
    const long s = std::lround(seconds);
    return fmt::format("{}:{:02}", s / 60, s % 60);
}

} // namespace

int Run(const Options& options, std::ostream& out, std::ostream& err)
{
    std::string error;
    auto plan = MakePlan(options, error);
    if (!plan) {
        err << "fashion-duel lab: " << error << '\n';
        return kExitBadUsage;
    }
    if (options.check) return kExitSuccess;
    if (!CheckWritable(options.out, error)) {
        err << "fashion-duel lab: " << error << '\n';
        return kExitBadUsage;
    }
    const fs::path& dir = options.out;
    nlohmann::ordered_json run = plan->ToJson();
    run["shard"] = fmt::format("{}/{}", options.shard, options.shards);
    std::error_code ec;
    if (fs::exists(dir / "run.json", ec)) {
        nlohmann::ordered_json before;
        std::ifstream in(dir / "run.json");
        before = nlohmann::ordered_json::parse(in, nullptr, false);
        if (!options.resume) {
            err << fmt::format("fashion-duel lab: --out {}: holds a run already; --resume goes on with it\n",
                               dir.string());
            return kExitBadUsage;
        }
        if (before != run) {
            err << fmt::format("fashion-duel lab: --resume: {} was a run of other options\n",
                               (dir / "run.json").string());
            return kExitBadUsage;
        }
    }
    fs::create_directories(dir / "variants", ec);
    for (std::size_t v = 0; v < plan->variants.size(); ++v) {
        fs::create_directories(dir / "players" / std::to_string(v), ec);
        const auto& variant = plan->variants[v];
        if (!WriteFile(dir / "variants" / fmt::format("{}.remote.json", v), variant.remote.dump(2) + "\n") ||
            !WriteFile(dir / "variants" / fmt::format("{}.sandbox.json", v), variant.sandbox.dump(2) + "\n") ||
            (v == 0 && !WriteFile(dir / "run.json", run.dump(2) + "\n")))
            return Fail(err, "lab", fmt::format("--out {}: cannot write there", dir.string()));
    }

    const int total = static_cast<int>(plan->variants.size()) * plan->players;
    std::vector<std::pair<int, int>> tasks;
    int mine = 0;
    for (int g = 0; g < total; ++g) {
        if (g % options.shards != options.shard - 1) continue;
        ++mine;
        const int v = g / plan->players, i = g % plan->players;
        if (!fs::exists(PlayerFile(dir, v, i), ec)) tasks.emplace_back(v, i);
    }
    const int already = mine - static_cast<int>(tasks.size());
    const int jobs = std::max(1, std::min(options.jobs > 0 ? options.jobs : Cores(), static_cast<int>(tasks.size())));

    void* memory = mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) return Fail(err, "lab", "no shared memory for the workers");
    auto* shared = new (memory) Shared();

    g_stop = 0;
    auto previousInt = std::signal(SIGINT, OnStopSignal);
    auto previousTerm = std::signal(SIGTERM, OnStopSignal);
    out.flush();
    err.flush();
    std::fflush(nullptr);
    const auto wallStart = std::chrono::steady_clock::now();
    std::vector<pid_t> workers;
    // Held back while forking, so that a worker never runs with the parent's handler: it
    // takes its stop signals with the default action, set before they are let through.
    sigset_t stopSignals, before;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigprocmask(SIG_BLOCK, &stopSignals, &before);
    for (int j = 0; j < jobs && !tasks.empty(); ++j) {
        const pid_t pid = fork();
        if (pid == 0) {
            std::signal(SIGINT, SIG_DFL);
            std::signal(SIGTERM, SIG_DFL);
            sigprocmask(SIG_SETMASK, &before, nullptr);
            Worker(*plan, tasks, *shared, dir, options.stopAfter);
        }
        if (pid < 0) break;
        workers.push_back(pid);
    }
    sigprocmask(SIG_SETMASK, &before, nullptr);
    const bool progress = isatty(STDERR_FILENO);
    bool failed = workers.empty() && !tasks.empty();
    std::size_t running = workers.size();
    std::vector<bool> reaped(workers.size(), false);
    bool stopped = false;
    while (running > 0) {
        if (g_stop && !stopped) {
            stopped = true;
            for (std::size_t w = 0; w < workers.size(); ++w)
                if (!reaped[w]) kill(workers[w], SIGTERM);
        }
        for (std::size_t w = 0; w < workers.size(); ++w) {
            if (reaped[w]) continue;
            int status = 0;
            if (waitpid(workers[w], &status, WNOHANG) == workers[w]) {
                reaped[w] = true;
                --running;
                if (!stopped && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) failed = true;
            }
        }
        if (progress) {
            const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
            const int done = shared->done.load();
            const double left = done > 0 ? elapsed / done * (static_cast<double>(tasks.size()) - done) : 0;
            err << fmt::format("\rlab: {}/{} players, {} elapsed, {} left   ", already + done, mine, Clock(elapsed),
                               done > 0 ? Clock(left) : std::string("?"))
                << std::flush;
        }
        if (running > 0) {
            timespec pause{0, 50'000'000};
            nanosleep(&pause, nullptr);
        }
    }
    if (progress) err << "\n";
    std::signal(SIGINT, previousInt);
    std::signal(SIGTERM, previousTerm);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    rusage children{};
    getrusage(RUSAGE_CHILDREN, &children);
    const double cpu = static_cast<double>(children.ru_utime.tv_sec + children.ru_stime.tv_sec) +
                       static_cast<double>(children.ru_utime.tv_usec + children.ru_stime.tv_usec) * 1e-6;
    const auto firstMicros = shared->firstSessionMicros.load(), firsts = shared->firstSessions.load();
    const auto laterMicros = shared->laterSessionMicros.load(), laters = shared->laterSessions.load();
    const int doneNow = shared->done.load();
    shared->~Shared();
    munmap(memory, sizeof(Shared));
    if (failed) return Fail(err, "lab", fmt::format("a worker failed; see {}", (dir / "workers.log").string()));

    // This shard's players, in plan order.
    int missing = 0;
    auto all = Gather(*plan, {dir}, missing);
    for (int g = 0; g < total; ++g)
        if (g % options.shards != options.shard - 1) all[static_cast<std::size_t>(g)].clear();
    int sessions = 0;
    for (const auto& p : all) sessions += static_cast<int>(p.size());
    // A player-day is a day of the run's calendar for one player, played or not.
    const double playerDays = static_cast<double>(doneNow) * plan->days;
    nlohmann::ordered_json timing = {
        {"wall_seconds", wall},
        {"worker_cpu_seconds", cpu},
        {"jobs", jobs},
        {"players_run", doneNow},
        {"sessions", sessions},
        {"player_days", playerDays},
        {"first_session_cpu_seconds", firsts > 0 ? firstMicros / 1e6 / static_cast<double>(firsts) : 0},
        {"later_session_cpu_seconds", laters > 0 ? laterMicros / 1e6 / static_cast<double>(laters) : 0},
    };
    WriteFile(dir / "timing.json", timing.dump(2) + "\n");

    const bool interrupted = stopped;
    const bool whole = options.shards == 1;
    if (!WriteResults(*plan, all, dir, whole, interrupted, out, err, error)) return Fail(err, "lab", error);
    if (interrupted) {
        const int done = already + doneNow;
        return Fail(err, "lab",
                    fmt::format("interrupted with {} of {} players done; the summary is partial; run again with "
                                "--resume to go on",
                                done, mine));
    }
    // A launch that failed (a store that would not open, a bot stuck) is no player leaving.
    int failedSessions = 0;
    std::string firstFailure;
    for (const auto& p : all)
        for (const auto& r : p)
            if (r.contains("error") && failedSessions++ == 0)
                firstFailure = fmt::format("{} player {} session {}: {}", r.value("variant", std::string()),
                                           r.value("player", 0), r.value("session", 0), r.value("error", std::string()));
    if (failedSessions > 0)
        return Fail(err, "lab", fmt::format("{} sessions failed (the summary counts them); the first, {}",
                                            failedSessions, firstFailure));
    if (!whole)
        out << fmt::format("shard {}/{}: {} players written to {}; join the parts with `fashion-duel lab merge`\n",
                           options.shard, options.shards, mine, dir.string());
    return kExitSuccess;
}

int Merge(const std::vector<fs::path>& dirs, const fs::path& outDir, std::ostream& out, std::ostream& err)
{
    if (dirs.empty()) {
        err << "fashion-duel lab merge: name one or more out folders of shards\n";
        return kExitBadUsage;
    }
    std::optional<nlohmann::ordered_json> first;
    std::vector<bool> shardsSeen;
    for (const auto& dir : dirs) {
        std::ifstream in(dir / "run.json");
        auto run = nlohmann::ordered_json::parse(in, nullptr, false);
        if (!in.is_open() || !run.is_object() || !run.contains("shard")) {
            err << fmt::format("fashion-duel lab merge: {}: not the out folder of a lab run\n",
                               (dir / "run.json").string());
            return kExitBadUsage;
        }
        run.erase("shard");
        if (first && *first != run) {
            err << fmt::format("fashion-duel lab merge: {}: a run of other options than {}\n",
                               (dir / "run.json").string(), (dirs.front() / "run.json").string());
            return kExitBadUsage;
        }
        first = run;
    }
    Plan plan;
    try {
        plan = PlanFromJson(*first);
    } catch (const std::exception& e) {
        err << fmt::format("fashion-duel lab merge: {}: {}\n", (dirs.front() / "run.json").string(), e.what());
        return kExitBadUsage;
    }
    std::string error;
    if (!CheckWritable(outDir, error)) {
        err << "fashion-duel lab merge: " << error << '\n';
        return kExitBadUsage;
    }
    int missing = 0;
    auto all = Gather(plan, dirs, missing);
    if (missing > 0)
        return Fail(err, "lab merge", fmt::format("{} of {} players are in none of the parts", missing,
                                                  plan.variants.size() * static_cast<std::size_t>(plan.players)));
    nlohmann::ordered_json run = *first;
    run["shard"] = "1/1";
    if (!WriteFile(outDir / "run.json", run.dump(2) + "\n")) return Fail(err, "lab merge", "cannot write run.json");
    if (!WriteResults(plan, all, outDir, true, false, out, err, error)) return Fail(err, "lab merge", error);
    return kExitSuccess;
}

} // namespace FashionDuel::Lab
