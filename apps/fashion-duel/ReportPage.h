#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace FashionDuel {

/// The chart library the report pages inline, read from the Debian package libjs-chart.js
/// (path fixed at build time). Empty, with the reason in `error`, when it cannot be read.
std::optional<std::string> ReadChartLibrary(std::string& error);

/// One self-contained HTML page charting a journal's timeline. `timeline` holds, in real
/// seconds: "levels" [[t, level]...], "ads" {format: [t...]}, "revenue" [[t, cumulative USD]...],
/// "rewards" [t...], "offline" [[start, end]...] and "title".
std::string JournalPage(const nlohmann::ordered_json& timeline, const std::string& chartLibrary);

/// One self-contained HTML page of a lab run, drawn from its summary (as summary.json holds
/// it): retention by day with its intervals, DAU, ARPDAU, cumulative ARPU, impressions per DAU
/// by format, a grid's retention against LTV, and the tables of figures and comparisons, whose
/// numbers are written as the summary writes them.
std::string LabPage(const nlohmann::ordered_json& summary, const std::string& chartLibrary);

} // namespace FashionDuel
