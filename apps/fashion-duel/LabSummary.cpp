#include "Lab.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <map>
#include <ostream>

namespace FashionDuel::Lab {

namespace {

constexpr int kResamples = 1000;

double R6(double v) { return std::round(v * 1e6) / 1e6; }
double Ratio(double num, double den) { return den > 0 ? num / den : 0; }

/// The share of `n` players that `k` is, with its 95 % Wilson score interval: it stays
/// within 0 to 1 and keeps a width at 0 and at n (where the normal one shrinks to a point).
/// No players: the share is unknown, [0, 1].
nlohmann::ordered_json Share(double k, double n)
{
    if (n <= 0) return {{"rate", 0.0}, {"ci95_low", 0.0}, {"ci95_high", 1.0}};
    constexpr double z = 1.959964;
    const double p = k / n, z2 = z * z;
    const double centre = (p + z2 / (2 * n)) / (1 + z2 / n);
    const double half = z / (1 + z2 / n) * std::sqrt(p * (1 - p) / n + z2 / (4 * n * n));
    return {{"rate", R6(p)},
            {"ci95_low", R6(std::max(0.0, centre - half))},
            {"ci95_high", R6(std::min(1.0, centre + half))}};
}

/// What one player did over the run.
struct PlayerTotals
{
    std::vector<int> active, sessions, levels;
    std::vector<double> revenue;
    double seconds = 0;
    int interstitials = 0, rewards = 0, errors = 0, sessionCount = 0;
    std::map<std::string, int> byFormat;
    std::map<std::string, std::map<std::string, int>> byNetwork, showFailures;
    std::map<std::string, std::map<std::string, double>> revenueByNetwork;
    int activeDays = 0;
    double totalRevenue = 0;
    int totalLevels = 0;
};

PlayerTotals Total(const std::vector<nlohmann::json>& records, int days)
{
    PlayerTotals p;
    p.active.assign(days, 0);
    p.sessions.assign(days, 0);
    p.levels.assign(days, 0);
    p.revenue.assign(days, 0);
    for (const auto& r : records) {
        const int day = r.value("day", 0);
        if (day < 0 || day >= days) continue;
        p.active[day] = 1;
        ++p.sessions[day];
        ++p.sessionCount;
        p.levels[day] += r.value("levels", 0);
        p.totalLevels += r.value("levels", 0);
        p.revenue[day] += r.value("revenue_usd", 0.0);
        p.totalRevenue += r.value("revenue_usd", 0.0);
        p.seconds += r.value("seconds", 0.0);
        p.rewards += r.value("rewards", 0);
        p.errors += r.contains("error");
        const auto impressions = r.value("impressions", nlohmann::json::object());
        for (const auto& [format, networks] : impressions.items())
            for (const auto& [network, count] : networks.items()) {
                p.byFormat[format] += count.get<int>();
                p.byNetwork[format][network] += count.get<int>();
                if (format == "Interstitial") p.interstitials += count.get<int>();
            }
        const auto revenueByFormat = r.value("revenue_usd_by_format", nlohmann::json::object());
        for (const auto& [format, networks] : revenueByFormat.items())
            for (const auto& [network, amount] : networks.items())
                p.revenueByNetwork[format][network] += amount.get<double>();
        const auto failures = r.value("show_failures", nlohmann::json::object());
        for (const auto& [format, networks] : failures.items())
            for (const auto& [network, count] : networks.items()) p.showFailures[format][network] += count.get<int>();
    }
    for (int a : p.active) p.activeDays += a;
    return p;
}

/// A metric compared between variants: a ratio of sums over players, so that a resample of
/// players gives the metric of that resample.
struct Metric
{
    std::string name;
    bool higherIsBetter;
    double (*num)(const PlayerTotals&);
    double (*den)(const PlayerTotals&);
};

std::vector<Metric> Metrics(int days)
{
    std::vector<Metric> m;
    if (days >= 1) m.push_back({"d1_retention", true, [](const PlayerTotals& p) { return double(p.active[1]); },
                               [](const PlayerTotals&) { return 1.0; }});
    if (days >= 7) m.push_back({"d7_retention", true, [](const PlayerTotals& p) { return double(p.active[7]); },
                               [](const PlayerTotals&) { return 1.0; }});
    m.push_back({"ltv_usd", true, [](const PlayerTotals& p) { return p.totalRevenue; },
                 [](const PlayerTotals&) { return 1.0; }});
    m.push_back({"arpdau_usd", true, [](const PlayerTotals& p) { return p.totalRevenue; },
                 [](const PlayerTotals& p) { return double(p.activeDays); }});
    m.push_back({"sessions_per_dau", true, [](const PlayerTotals& p) { return double(p.sessionCount); },
                 [](const PlayerTotals& p) { return double(p.activeDays); }});
    m.push_back({"levels_per_dau", true, [](const PlayerTotals& p) { return double(p.totalLevels); },
                 [](const PlayerTotals& p) { return double(p.activeDays); }});
    m.push_back({"interstitials_per_minute", false, [](const PlayerTotals& p) { return double(p.interstitials); },
                 [](const PlayerTotals& p) { return p.seconds / 60; }});
    m.push_back({"rewards_per_dau", true, [](const PlayerTotals& p) { return double(p.rewards); },
                 [](const PlayerTotals& p) { return double(p.activeDays); }});
    return m;
}

double Value(const Metric& m, const std::vector<PlayerTotals>& players)
{
    double num = 0, den = 0;
    for (const auto& p : players) {
        num += m.num(p);
        den += m.den(p);
    }
    return Ratio(num, den);
}

/// The metric on kResamples resamples (with replacement) of the players, from a seeded stream.
std::vector<double> Resampled(const Metric& m, const std::vector<PlayerTotals>& players, std::uint64_t seed)
{
    std::vector<double> num(players.size()), den(players.size());
    for (std::size_t i = 0; i < players.size(); ++i) {
        num[i] = m.num(players[i]);
        den[i] = m.den(players[i]);
    }
    std::vector<double> out;
    out.reserve(kResamples);
    std::uint64_t state = seed;
    for (int b = 0; b < kResamples; ++b) {
        double n = 0, d = 0;
        for (std::size_t i = 0; i < players.size(); ++i) {
            state = Mix(state);
            const std::size_t k = static_cast<std::size_t>(state % players.size());
            n += num[k];
            d += den[k];
        }
        out.push_back(Ratio(n, d));
    }
    return out;
}

std::uint64_t NameSeed(std::uint64_t seed, const std::string& name, const std::string& metric)
{
    std::uint64_t h = Mix(seed ^ 0x1ab5eedull);
    for (unsigned char c : name + "/" + metric) h = Mix(h ^ c);
    return h;
}

nlohmann::ordered_json VariantSummary(const Plan& plan, const std::vector<PlayerTotals>& players)
{
    const int days = plan.days + 1; // the install day and D more
    const double installs = static_cast<double>(players.size());
    std::vector<double> dau(days, 0), revenue(days, 0);
    double sessions = 0, levels = 0, seconds = 0, rewards = 0, interstitials = 0, errors = 0, activeDays = 0;
    std::map<std::string, double> byFormat;
    std::map<std::string, std::map<std::string, int>> byNetwork, showFailures;
    std::map<std::string, std::map<std::string, double>> revenueByNetwork;
    for (const auto& p : players) {
        for (int d = 0; d < days; ++d) {
            dau[d] += p.active[d];
            revenue[d] += p.revenue[d];
        }
        sessions += p.sessionCount;
        levels += p.totalLevels;
        seconds += p.seconds;
        rewards += p.rewards;
        interstitials += p.interstitials;
        errors += p.errors;
        activeDays += p.activeDays;
        for (const auto& [f, n] : p.byFormat) byFormat[f] += n;
        for (const auto& [f, nets] : p.byNetwork)
            for (const auto& [net, n] : nets) byNetwork[f][net] += n;
        for (const auto& [f, nets] : p.revenueByNetwork)
            for (const auto& [net, usd] : nets) revenueByNetwork[f][net] += usd;
        for (const auto& [f, nets] : p.showFailures)
            for (const auto& [net, n] : nets) showFailures[f][net] += n;
    }
    nlohmann::ordered_json retention = nlohmann::ordered_json::object();
    for (int d : {1, 2, 3, 4, 5, 6, 7, 14, 30})
        if (d < days) retention[fmt::format("D{}", d)] = R6(Ratio(dau[d], installs));
    nlohmann::ordered_json retentionByDay = nlohmann::ordered_json::array();
    for (int d = 0; d < days; ++d) retentionByDay.push_back(Share(dau[d], installs));
    nlohmann::ordered_json dauJson = nlohmann::ordered_json::array(), arpdau = nlohmann::ordered_json::array(),
                           ltv = nlohmann::ordered_json::array();
    double cumulative = 0, totalRevenue = 0;
    for (int d = 0; d < days; ++d) {
        cumulative += revenue[d];
        dauJson.push_back(static_cast<int>(dau[d]));
        arpdau.push_back(R6(Ratio(revenue[d], dau[d])));
        ltv.push_back(R6(Ratio(cumulative, installs)));
    }
    totalRevenue = cumulative;
    nlohmann::ordered_json perDau = nlohmann::ordered_json::object();
    for (const auto& [f, n] : byFormat) perDau[f] = R6(Ratio(n, activeDays));
    nlohmann::ordered_json networks = nlohmann::ordered_json::object();
    for (const auto& [f, nets] : byNetwork)
        for (const auto& [net, n] : nets) networks[f][net] = n;
    nlohmann::ordered_json revenueJson = nlohmann::ordered_json::object();
    for (const auto& [f, nets] : revenueByNetwork)
        for (const auto& [net, usd] : nets) revenueJson[f][net] = R6(usd);
    nlohmann::ordered_json failuresJson = nlohmann::ordered_json::object();
    int failures = 0;
    for (const auto& [f, nets] : showFailures)
        for (const auto& [net, n] : nets) {
            failuresJson[f][net] = n;
            failures += n;
        }
    return {
        {"installs", static_cast<int>(installs)},
        {"dau", dauJson},
        {"retention", retention},
        {"retention_by_day", retentionByDay},
        {"sessions", static_cast<int>(sessions)},
        {"sessions_per_dau", R6(Ratio(sessions, activeDays))},
        {"levels_per_dau", R6(Ratio(levels, activeDays))},
        {"session_seconds", R6(Ratio(seconds, sessions))},
        {"impressions_per_dau", perDau},
        {"impressions", networks},
        {"interstitials_per_minute", R6(Ratio(interstitials, seconds / 60))},
        {"session_errors", static_cast<int>(errors)},
        {"show_failures", failures},
        {"show_failures_by_format", failuresJson},
        {"revenue_usd", R6(totalRevenue)},
        {"revenue_usd_by_format", revenueJson},
        {"arpdau_usd", R6(Ratio(totalRevenue, activeDays))},
        {"arpdau_usd_by_day", arpdau},
        {"ltv_usd_by_day", ltv},
        {"rewards_per_dau", R6(Ratio(rewards, activeDays))},
    };
}

} // namespace

nlohmann::ordered_json Summarize(const Plan& plan, const std::vector<std::vector<nlohmann::json>>& playerRecords,
                                 bool partial)
{
    const std::size_t variants = plan.variants.size();
    std::vector<std::vector<PlayerTotals>> totals(variants);
    int done = 0;
    for (std::size_t v = 0; v < variants; ++v)
        for (int i = 0; i < plan.players; ++i) {
            const auto& records = playerRecords[v * static_cast<std::size_t>(plan.players) + static_cast<std::size_t>(i)];
            // A player of an interrupted run that never finished has no records: left out.
            if (records.empty()) continue;
            ++done;
            totals[v].push_back(Total(records, plan.days + 1));
        }

    nlohmann::ordered_json summary = {
        {"partial", partial},
        {"players_done", done},
        {"players", plan.players},
        {"days", plan.days},
        {"seed", plan.seed},
        {"control", plan.variants.front().name},
    };
    nlohmann::ordered_json perVariant = nlohmann::ordered_json::object();
    for (std::size_t v = 0; v < variants; ++v) perVariant[plan.variants[v].name] = VariantSummary(plan, totals[v]);
    summary["variants"] = perVariant;

    const auto metrics = Metrics(plan.days);
    nlohmann::ordered_json comparisons = nlohmann::ordered_json::object();
    for (std::size_t v = 1; v < variants; ++v) {
        nlohmann::ordered_json byMetric = nlohmann::ordered_json::object();
        if (totals[0].empty() || totals[v].empty()) continue;
        for (const auto& m : metrics) {
            const double control = Value(m, totals[0]), value = Value(m, totals[v]);
            auto a = Resampled(m, totals[0], NameSeed(plan.seed, plan.variants[0].name, m.name));
            auto b = Resampled(m, totals[v], NameSeed(plan.seed, plan.variants[v].name, m.name));
            std::vector<double> diff(kResamples);
            for (int i = 0; i < kResamples; ++i) diff[i] = b[i] - a[i];
            std::sort(diff.begin(), diff.end());
            const double lo = diff[static_cast<std::size_t>(kResamples * 0.025)];
            const double hi = diff[static_cast<std::size_t>(kResamples * 0.975) - 1];
            std::string verdict = "no detectable difference";
            if (lo > 0) verdict = m.higherIsBetter ? "better" : "worse";
            if (hi < 0) verdict = m.higherIsBetter ? "worse" : "better";
            byMetric[m.name] = {{"control", R6(control)}, {"variant", R6(value)},    {"difference", R6(value - control)},
                                {"ci95_low", R6(lo)},     {"ci95_high", R6(hi)}, {"verdict", verdict}};
        }
        comparisons[plan.variants[v].name] = byMetric;
    }
    summary["against_control"] = comparisons;

    if (plan.grid) {
        // D7 when the run reaches it, else the last day it has.
        const int day = std::min(7, plan.days);
        auto retention = [&](std::size_t v) {
            int kept = 0;
            for (const auto& p : totals[v]) kept += p.active[day];
            return Ratio(kept, static_cast<double>(totals[v].size()));
        };
        auto ltv = [&](std::size_t v) {
            double r = 0;
            for (const auto& p : totals[v]) r += p.totalRevenue;
            return Ratio(r, static_cast<double>(totals[v].size()));
        };
        nlohmann::ordered_json points = nlohmann::ordered_json::array();
        const double floor = retention(0) - plan.d7Margin;
        nlohmann::ordered_json best = nullptr;
        double bestLtv = -1;
        for (std::size_t v = 0; v < variants; ++v) {
            const double r = retention(v), l = ltv(v);
            points.push_back({{"variant", plan.variants[v].name}, {"retention", R6(r)}, {"ltv_usd", R6(l)}});
            if (R6(r) >= R6(floor) && l > bestLtv) {
                bestLtv = l;
                best = plan.variants[v].name;
            }
        }
        summary["grid"] = {{"retention_day", day}, {"margin", plan.d7Margin}, {"points", points}, {"best", best}};
    }
    return summary;
}

void WriteTable(const nlohmann::ordered_json& summary, std::ostream& out)
{
    out << fmt::format("{:<32} {:>8} {:>7} {:>7} {:>9} {:>9} {:>9} {:>9}\n", "variant", "installs", "D1", "D7",
                       "ARPDAU", "LTV", "inter/min", "failures");
    auto percent = [](const nlohmann::ordered_json& retention, const char* key) {
        return retention.contains(key) ? fmt::format("{:.1f}%", retention[key].get<double>() * 100) : std::string("-");
    };
    for (const auto& [name, v] : summary["variants"].items()) {
        const auto& ltv = v["ltv_usd_by_day"];
        out << fmt::format("{:<32} {:>8} {:>7} {:>7} {:>9.4f} {:>9.4f} {:>9.3f} {:>9}\n", name,
                           v["installs"].get<int>(), percent(v["retention"], "D1"), percent(v["retention"], "D7"),
                           v["arpdau_usd"].get<double>(), ltv.empty() ? 0.0 : ltv.back().get<double>(),
                           v["interstitials_per_minute"].get<double>(), v["show_failures"].get<int>());
    }
    for (const auto& [name, metrics] : summary["against_control"].items()) {
        out << fmt::format("{} against {}:\n", name, summary["control"].get<std::string>());
        for (const auto& [metric, c] : metrics.items())
            out << fmt::format("  {:<26} {:+.4f} [{:+.4f}, {:+.4f}]  {}\n", metric, c["difference"].get<double>(),
                               c["ci95_low"].get<double>(), c["ci95_high"].get<double>(),
                               c["verdict"].get<std::string>());
    }
    if (summary.contains("grid")) {
        const auto& best = summary["grid"]["best"];
        out << "grid best: " << (best.is_null() ? std::string("none") : best.get<std::string>()) << "\n";
    }
    if (summary["partial"].get<bool>())
        out << fmt::format("PARTIAL: {} players done\n", summary["players_done"].get<int>());
}

} // namespace FashionDuel::Lab
