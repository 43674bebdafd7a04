/*
 * Builds whole HTML report pages as strings, one for a journal's timeline and one for a lab run,
 * with the chart library, the data and the drawing script written into the page itself.
 * JournalPage and LabPage each choose a body and a script and hand them to Page, which puts the
 * parts in the order the browser must meet them. The data goes in as one script constant, so the
 * charts are drawn in the browser, while the lab tables are made here from the same summary.
 * Canvas ids and data attributes tie the C++ markup to the scripts, so both sides must change
 * together. Text is escaped for the place it lands in: Html for markup, ForScriptData for data,
 * ForScript for the library.
 */
#include "ReportPage.h"

#include <fmt/format.h>
#include <fstream>
#include <sstream>

#ifndef FD_CHART_JS
// The build hands over the library's path through this macro; the guard lets a definition from the
// compiler's command line win over this one.
#define FD_CHART_JS ""
#endif

namespace FashionDuel {

namespace {

using Json = nlohmann::ordered_json;

/// Script text placed inside <script>: a "</" would end the element early.
std::string ForScript(std::string text)
{
    // Two characters become three ("</" turns into "<\/"), so the search goes on three further,
    // just past the inserted text. In a script string the backslash before a slash is dropped, so
    // the value stays the same.
    for (std::size_t at = 0; (at = text.find("</", at)) != std::string::npos; at += 3)
        text.replace(at, 2, "<\\/");
    return text;
}

/// Data for a script: JSON whose text (strings from a journal or a command line) can neither
/// end the element ("</") nor open a comment that hides its end ("<!--"); both are kept as
/// the same strings in the script.
std::string ForScriptData(const Json& data)
{
    // The dump is one compact line and keeps non-ASCII text as it is. With the `replace` handler a
    // byte that is not valid UTF-8 becomes the replacement character; the default handler would
    // throw, and one bad name would cost the whole page. In JSON a "<" can stand only inside a
    // string, so the added backslashes always land in a string literal.
    std::string text = ForScript(data.dump(-1, ' ', false, Json::error_handler_t::replace));
    // Only the first two of the four characters are replaced, so "<!--" grows to the five of
    // "<\!--" and the search goes on after them. The result is a script literal and no longer
    // strict JSON, which has no "\!" escape: it must not be given to a JSON parser.
    for (std::size_t at = 0; (at = text.find("<!--", at)) != std::string::npos; at += 5)
        text.replace(at, 2, "<\\!");
    return text;
}

/// Text for HTML content and attribute values.
std::string Html(std::string_view text)
{
    // Each input character is looked at once and the output is built apart, so the "&" of an
    // inserted entity is never escaped again: a<b gives a&lt;b and not a&amp;lt;b. Text that is
    // already escaped must not pass through here a second time. Both kinds of quote are covered,
    // so the result fits an attribute value in either. The bytes of a multi-byte UTF-8 character
    // fall to the default case and pass unchanged.
    std::string out;
    for (char c : text) {
        switch (c) {
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '&': out += "&amp;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

// The policy stands in the head ahead of the styles and scripts, since a policy in a meta element
// governs only what follows it. It allows inline scripts, inline styles and data: images and
// refuses other loads, which is why the library, the style and the data must all be written into
// the page: a script or style sheet named by address would not load.
constexpr const char* kHead = R"(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<meta http-equiv="Content-Security-Policy" content="default-src 'none'; script-src 'unsafe-inline'; style-src 'unsafe-inline'; img-src data:">
)";

// The height is set on the .chart box and not on the canvas, because the charts are told not to
// keep an aspect ratio and so fill their box. The box must be positioned for the library to follow
// its size. Page adds its own `style` after this text, so a later rule of the same weight wins, as
// the lab page's phone heights do.
constexpr const char* kStyle = R"(body { font-family: sans-serif; margin: 0 auto; padding: 0.5rem 1rem; max-width: 1100px; color: #222; }
h1 { font-size: 1.3rem; } h2 { font-size: 1.05rem; margin-top: 1.5rem; }
.chart { position: relative; width: 100%; height: 340px; }
p.note { color: #555; font-size: 0.9rem; }
@media (max-width: 600px) { .chart { height: 300px; } body { padding: 0.3rem; } }
)";

// Runs before anything else: the content policy refuses every request, and each refusal
// is kept for the checks.
constexpr const char* kWatch = R"(const refused = [];
document.addEventListener('securitypolicyviolation', e => {
  refused.push(e.blockedURI || e.violatedDirective);
  if (typeof writeChecks === 'function') writeChecks();
});
)";

// Without animation the points are already at their final places when the checks read them, right
// after the charts are built. Each page script pushes its charts into `charts`, and a chart left
// out of that list is missing from the checks and from the ready count.
constexpr const char* kScriptStart = R"(Chart.defaults.animation = false;
Chart.defaults.maintainAspectRatio = false;
const charts = [];
// Anything more a page states for the checks (tables as shown, say).
const pageChecks = {};
)";

// What a browser test reads back: every dataset with data drew each of its points, and
// nothing was fetched nor tried.
constexpr const char* kChecks = R"(function present(p) {
  return p !== null && p !== undefined && (typeof p !== 'object' || (p.y !== null && p.y !== undefined));
}
function writeChecks() {
  const checks = charts.map(c => ({ id: c.canvas.id, datasets: c.data.datasets.map((d, i) => ({
    label: d.label, points: d.data.filter(present).length,
    drawn: c.getDatasetMeta(i).data.filter(e => e && !e.skip && Number.isFinite(e.x) && Number.isFinite(e.y)).length })) }));
  document.getElementById('checks').textContent = JSON.stringify(Object.assign({ charts: checks,
    requests: performance.getEntriesByType('resource').length, refused: refused }, pageChecks));
}
writeChecks();
document.body.setAttribute('data-charts-ready', String(charts.length));
)";

/// The page around a body and its charting script: the content policy, the inlined library,
/// `data` for the script, the layout that fits a laptop and a phone, and the checks.
std::string Page(const std::string& title, std::string_view style, std::string_view body, std::string_view script,
                 const Json& data, const std::string& chartLibrary)
{
    // The title is plain text and is escaped once here for both its uses, the title element and
    // the heading. `body`, `style` and `script` go in as they are, so a caller must have escaped
    // any outside text in them.
    const std::string heading = Html(title);
    std::string page;
    // Room for the large parts, to save repeated growth while appending. The data and the page's
    // own style are not counted; the string simply grows if the spare 8192 bytes do not cover
    // them.
    page.reserve(chartLibrary.size() + body.size() + script.size() + 8192);
    page += kHead;
    page += "<title>" + heading + "</title>\n<style>\n";
    page += kStyle;
    page += style;
    page += "</style>\n</head>\n<body>\n<h1>" + heading + "</h1>\n";
    page += body;
    // The hidden element must come before the scripts, as writeChecks looks it up by its id and
    // fills it while the page is still loading.
    page += "<pre id=\"checks\" hidden></pre>\n<script>\n";
    // The watcher gets a script element of its own ahead of the library, so that it is listening
    // before any other script runs. Constants at the top of one classic script are visible to the
    // later ones, which is how the checks reach `refused`. Until writeChecks exists a refusal is
    // only stored.
    page += kWatch;
    page += "</script>\n<script>";
    // The library needs its own element too: the next script uses `Chart` from its first line on.
    page += ForScript(chartLibrary);
    // `data` is declared before the page's script, which reads it at once. The order from here is
    // fixed: the shared defaults, then the charts, then the checks, which list what the charts
    // have drawn.
    page += "</script>\n<script>\nconst data = ";
    page += ForScriptData(data);
    page += ";\n";
    page += kScriptStart;
    page += script;
    page += kChecks;
    page += "</script>\n</body>\n</html>\n";
    return page;
}

// The canvas ids "progress" and "ads" are the ones kJournalScript looks up; an id changed on one
// side alone leaves the script without its canvas.
constexpr const char* kJournalBody = R"(<p class="note">Real seconds since the start of the run on every time axis. Revenue in USD.</p>
<h2>Levels and cumulative revenue</h2>
<div class="chart"><canvas id="progress" aria-label="Levels and cumulative revenue over time"></canvas></div>
<h2>Ads, rewards and offline spells</h2>
<div class="chart"><canvas id="ads" aria-label="Each ad by format, rewards and offline spells over time"></canvas></div>
)";

// The second chart gives every ad format a row, then one row to rewards and one to offline spells.
// With two formats the rows are 0 and 1, rewards sit at 4 - 2 = 2, offline at 3, and the axis runs
// from -0.5 to 3.5, reversed so that row 0 is on top. A spell [10, 25] becomes three points, (10,
// 3), (25, 3) and (25, null); the null breaks the line so that separate spells are not joined.
// Parsing is off, so every point must already be an object with x and y. Colours start again after
// the seventh format.
constexpr const char* kJournalScript = R"(const timeAxis = { type: 'linear', min: 0, title: { display: true, text: 'time (real seconds)' } };
charts.push(new Chart(document.getElementById('progress'), {
  data: { datasets: [
    { type: 'line', label: 'cumulative revenue (USD)', yAxisID: 'usd', stepped: true, pointRadius: 1,
       borderColor: '#1b7f3b', backgroundColor: '#1b7f3b',
       data: data.revenue.map(p => ({ x: p[0], y: p[1] })) },
    { type: 'line', label: 'level started', yAxisID: 'level', stepped: true, showLine: true, pointRadius: 3,
       borderColor: '#3d5a98', backgroundColor: '#3d5a98',
       data: data.levels.map(p => ({ x: p[0], y: p[1] })) }
  ] },
  options: { parsing: false, interaction: { mode: 'nearest', intersect: false },
    scales: { x: timeAxis,
      usd: { position: 'left', beginAtZero: true, title: { display: true, text: 'cumulative revenue (USD)' } },
      level: { position: 'right', beginAtZero: true, ticks: { precision: 0 }, grid: { drawOnChartArea: false },
                title: { display: true, text: 'level' } } } }
}));
const rows = Object.keys(data.ads).concat(['reward', 'offline']);
const colours = ['#c0392b', '#2980b9', '#8e44ad', '#d35400', '#16a085', '#7f8c8d', '#2c3e50'];
const adSets = Object.keys(data.ads).map((format, i) => ({
  type: 'scatter', label: format + ' impression', pointRadius: 3, pointStyle: 'rect',
  borderColor: colours[i % colours.length], backgroundColor: colours[i % colours.length],
  data: data.ads[format].map(t => ({ x: t, y: i })) }));
adSets.push({ type: 'scatter', label: 'reward paid', pointRadius: 5, pointStyle: 'star',
  borderColor: '#e1a100', backgroundColor: '#e1a100',
  data: data.rewards.map(t => ({ x: t, y: rows.length - 2 })) });
adSets.push({ type: 'line', label: 'offline spell', borderWidth: 6, pointRadius: 2, spanGaps: false,
  borderColor: '#555', backgroundColor: '#555',
  data: data.offline.flatMap(s => [{ x: s[0], y: rows.length - 1 }, { x: s[1], y: rows.length - 1 }, { x: s[1], y: null }]) });
charts.push(new Chart(document.getElementById('ads'), {
  data: { datasets: adSets },
  options: { parsing: false,
    scales: { x: timeAxis,
      y: { type: 'linear', min: -0.5, max: rows.length - 0.5, reverse: true,
            afterBuildTicks: axis => { axis.ticks = rows.map((r, i) => ({ value: i })); },
            ticks: { callback: v => rows[v] }, title: { display: true, text: 'ad format / event' } } } }
}));
)";

// On a narrow screen the table header is hidden and each row becomes a card, where a cell shows
// its column name from the data-label attribute that Cell writes. The name and key cells serve as
// the card's heading and show no label. The script sets --legend-rows: with five variants it is 3,
// so a chart is 300 + 3 * 22 = 366 pixels high there.
constexpr const char* kLabStyle = R"(h3 { font-size: 0.95rem; margin: 1rem 0 0.3rem; }
table { border-collapse: collapse; font-size: 0.85rem; margin: 0.3rem 0 1rem; }
th, td { border-bottom: 1px solid #ddd; padding: 0.25rem 0.5rem; text-align: right; vertical-align: top; }
th { background: #f3f3f3; }
th:first-child, td:first-child, td.name, th.left { text-align: left; }
td.name, td.wrap { overflow-wrap: break-word; }
td.wrap { text-align: left; }
td.name { min-width: 6rem; }
td small { color: #666; }
.better { color: #1b7f3b; font-weight: bold; }
.worse { color: #c0392b; font-weight: bold; }
p.partial { background: #fff3cd; border: 1px solid #e1a100; padding: 0.5rem; }
.scroll { overflow-x: auto; }
.chart.tall { height: 420px; }
@media (max-width: 600px) {
  /* On a phone a legend of long variant names takes a row each: the chart grows by them. */
  .chart { height: calc(300px + var(--legend-rows, 0) * 22px); }
  .chart.tall { height: calc(400px + var(--legend-rows, 0) * 22px); }
  table.cards thead { display: none; }
  table.cards, table.cards tbody, table.cards tr { display: block; width: 100%; box-sizing: border-box; }
  table.cards tr { border: 1px solid #ccc; border-radius: 4px; margin-bottom: 0.5rem; }
  table.cards td { display: flex; justify-content: space-between; gap: 1rem; border-bottom: 1px solid #eee; text-align: right; }
  table.cards td::before { content: attr(data-label); font-weight: bold; text-align: left; }
  table.cards td.name, table.cards td.key { display: block; text-align: left; font-weight: bold; background: #f3f3f3; }
  table.cards td.name::before, table.cards td.key::before { content: none; }
}
)";

// lineChart merges `more` over its options one level deep, so a given `plugins` or `scales`
// replaces the whole default; the retention chart therefore states both in full. Day ticks are
// thinned in long runs: 30 days give a step of 2 and 16 ticks. Three retention lines are moved
// aside by -0.12, 0 and 0.12 of a day, so the tooltip rounds x to name the day. A control
// retention of 0.30 with a margin of 0.02 puts the grid's dashed line at 28 %. The table rows are
// read last, from the data attributes written in C++.
constexpr const char* kLabScript = R"(const names = Object.keys(data.variants);
document.body.style.setProperty('--legend-rows', String(Math.max(0, names.length - 2)));
const palette = ['#3d5a98', '#c0392b', '#1b7f3b', '#d35400', '#8e44ad', '#16a085', '#b03a78', '#e1a100', '#2c3e50', '#7f8c8d'];
const colourOf = i => palette[i % palette.length];
// A tick on each day (on every few days in a long run).
const dayStep = Math.max(1, Math.ceil(data.days / 15));
const dayAxis = { type: 'linear', min: 0, max: data.days,
  afterBuildTicks: axis => { axis.ticks = Array.from({ length: Math.floor(data.days / dayStep) + 1 }, (_, k) => ({ value: k * dayStep })); },
  ticks: { callback: v => 'D' + v },
  title: { display: true, text: 'day since install (D0: the install day)' } };
const yAxis = (text, more) => Object.assign({ beginAtZero: true, title: { display: true, text: text } }, more || {});
const byDay = (values, f) => values.map((v, d) => ({ x: d, y: f(v, d) }));
const round = (v, digits) => (v === null || v === undefined) ? '-' : Number(v.toFixed(digits)).toString();
function lineChart(id, datasets, y, digits, unit, more) {
  const options = { parsing: false, interaction: { mode: 'index', intersect: false }, layout: { padding: { right: 12 } },
    scales: { x: dayAxis, y: y },
    plugins: { tooltip: { callbacks: { label: c => c.dataset.label + ': ' + round(c.parsed.y, digits) + unit } } } };
  charts.push(new Chart(document.getElementById(id), { type: 'line', data: { datasets: datasets },
    options: Object.assign(options, more || {}) }));
}
const perVariant = (values, f) => names.map((name, i) => ({ label: name, data: byDay(values(data.variants[name]), f(data.variants[name])),
  borderColor: colourOf(i), backgroundColor: colourOf(i), pointRadius: 4, spanGaps: false }));

// Retention: each variant's line with its 95 % intervals as error bars; a variant's points
// and bars sit a little aside from the day so that equal values stay apart.
const spread = Math.min(0.36, 0.12 * (names.length - 1));
const aside = i => names.length < 2 ? 0 : spread * (i / (names.length - 1) - 0.5);
const retention = [];
names.forEach((name, i) => {
  const days = data.variants[name].retention_by_day, x = d => d + aside(i);
  retention.push(
    { label: name, data: days.map((r, d) => ({ x: x(d), y: 100 * r.rate })),
      borderColor: colourOf(i), backgroundColor: colourOf(i), pointRadius: 3 },
    { label: name + ' 95 % interval', interval: true, lows: days.map(r => 100 * r.ci95_low),
      data: days.flatMap((r, d) => [{ x: x(d), y: 100 * r.ci95_low }, { x: x(d), y: 100 * r.ci95_high }, { x: x(d), y: null }]),
      borderColor: colourOf(i), backgroundColor: colourOf(i), borderWidth: 1.5, pointStyle: 'line', pointRadius: 5,
      pointHitRadius: 0, spanGaps: false });
});
lineChart('retention', retention, yAxis('players active that day (% of installs)', { max: 100 }), 1, ' %', {
  interaction: { mode: 'nearest', axis: 'x', intersect: false },
  scales: { x: Object.assign({}, dayAxis, { min: -0.4, max: data.days + 0.4 }),
            y: yAxis('players active that day (% of installs)', { max: 100 }) },
  plugins: {
    legend: { labels: { filter: (item, d) => !d.datasets[item.datasetIndex].interval } },
    tooltip: { filter: item => !item.dataset.interval, callbacks: {
      title: items => items.length ? 'D' + Math.round(items[0].parsed.x) : '',
      label: c => {
        const r = data.variants[c.dataset.label].retention_by_day[c.dataIndex];
        return c.dataset.label + ': ' + round(100 * r.rate, 1) + ' % (95 %: ' + round(100 * r.ci95_low, 1) + ' to ' +
          round(100 * r.ci95_high, 1) + ')';
      } } } } });

lineChart('dau', perVariant(v => v.dau, v => n => n), yAxis('daily active players', { ticks: { precision: 0 } }), 0, '');
// A day on which nobody played has no ARPDAU: a gap, not a zero.
lineChart('arpdau', perVariant(v => v.arpdau_usd_by_day, v => (usd, d) => v.dau[d] > 0 ? usd : null),
  yAxis('ARPDAU (USD per daily active player)'), 4, ' USD');
lineChart('arpu', perVariant(v => v.ltv_usd_by_day, v => usd => usd),
  yAxis('revenue per install so far (USD)'), 4, ' USD');

const formats = [...new Set(names.flatMap(n => Object.keys(data.variants[n].impressions_per_dau)))].sort();
if (formats.length > 0) {
  charts.push(new Chart(document.getElementById('impressions'), { type: 'bar',
    data: { labels: formats, datasets: names.map((name, i) => ({ label: name, backgroundColor: colourOf(i), borderColor: colourOf(i),
      data: formats.map(f => data.variants[name].impressions_per_dau[f] || 0) })) },
    options: { scales: { x: { title: { display: true, text: 'ad format' } },
      y: yAxis('paid impressions per DAU') } } }));
} else {
  document.getElementById('impressions').parentElement.outerHTML = '<p class="note">No paid impression in the run.</p>';
}

if (data.grid) {
  const g = data.grid, day = 'D' + g.retention_day;
  const points = g.points.map((p, i) => ({ x: p.ltv_usd, y: 100 * p.retention, n: i + 1, name: p.variant }));
  const best = p => p.name === g.best;
  const sets = [{ type: 'scatter', label: 'grid cells', data: points,
    pointRadius: points.map(p => best(p) ? 9 : 5), pointStyle: points.map(p => best(p) ? 'star' : 'circle'),
    borderWidth: points.map(p => best(p) ? 2 : 1),
    borderColor: points.map(p => best(p) ? '#1b7f3b' : '#3d5a98'), backgroundColor: points.map(p => best(p) ? '#1b7f3b' : '#3d5a98') }];
  // The lowest retention a choice may have: the control's less the margin.
  const control = g.points.find(p => p.variant === data.control);
  const floor = control ? 100 * (control.retention - g.margin) : 0;
  if (floor > 0) {
    const xs = points.map(p => p.x);
    sets.push({ type: 'line', label: 'the control\'s ' + day + ' less ' + round(100 * g.margin, 2) + ' points',
      data: [{ x: Math.min(...xs), y: floor }, { x: Math.max(...xs), y: floor }],
      borderColor: '#888', backgroundColor: '#888', borderDash: [6, 4], borderWidth: 1.5, pointRadius: 0 });
  }
  // The cells' own range with room around it (never below zero), so that close cells stay apart.
  const around = values => {
    const lo = Math.min(...values), hi = Math.max(...values), room = 0.15 * ((hi - lo) || Math.abs(hi) || 1);
    return { suggestedMin: Math.max(0, lo - room), suggestedMax: hi + room };
  };
  const numbers = { id: 'numbers', afterDatasetsDraw(chart) {
    const ctx = chart.ctx;
    ctx.save();
    ctx.font = 'bold 12px sans-serif';
    ctx.fillStyle = '#222';
    chart.getDatasetMeta(0).data.forEach((e, i) => ctx.fillText(String(points[i].n), e.x + 8, e.y - 7));
    ctx.restore();
  } };
  charts.push(new Chart(document.getElementById('grid'), { data: { datasets: sets }, plugins: [numbers],
    options: { parsing: false, layout: { padding: { top: 12, right: 24 } },
      scales: { x: Object.assign({ type: 'linear', title: { display: true, text: 'LTV (USD per install, D0 to D' + data.days + ')' } },
                                 around(points.map(p => p.x))),
                y: Object.assign({ type: 'linear', title: { display: true, text: day + ' retention (% of installs)' } },
                                 around(points.map(p => p.y).concat(floor > 0 ? [floor] : []))) },
      plugins: { tooltip: { callbacks: { label: c => c.raw.name
        ? c.raw.n + '. ' + c.raw.name + ': LTV ' + round(c.raw.x, 4) + ' USD, ' + day + ' ' + round(c.raw.y, 1) + ' %'
        : c.dataset.label + ': ' + round(c.parsed.y, 1) + ' %' } } } } }));
}

// The tables as shown, cell by cell, for the checks against the summary.
const tableRows = selector => Array.from(document.querySelectorAll(selector)).map(tr => {
  const row = Object.assign({}, tr.dataset);
  tr.querySelectorAll('[data-key]').forEach(c => { row[c.dataset.key] = c.textContent; });
  return row;
});
pageChecks.comparisons = tableRows('tr[data-metric]');
pageChecks.grid = tableRows('tr[data-point]');
)";

/// A summary's number as summary.json writes it; "-" when the summary has none.
std::string Number(const Json& value)
{
    // The JSON library writes a float with the digits needed to read the same value back, so no
    // rounding is added here and the table can be compared with the summary as text. A zero is a
    // number and shows as 0; a null, a string or an absent key's default shows as a dash.
    return value.is_number() ? value.dump() : std::string("-");
}

std::string Cell(std::string_view label, const std::string& html, std::string_view attributes = "")
{
    // The label is escaped here, but `html` and `attributes` go in as they are: callers escape
    // their own text and begin `attributes` with a space, since it follows the closing quote
    // directly. The inner span keeps the content in one piece on a phone, where the cell is a flex
    // row; without it the parts of "low to high" would be spread over the width.
    return fmt::format("<td data-label=\"{}\"{}><span>{}</span></td>", Html(label), attributes, html);
}

/// The header row; the first `left` columns hold text and align left.
std::string Header(const std::vector<std::string>& labels, std::size_t left = 1)
{
    // Labels are put in unescaped, so a caller whose label is a variant's name must pass it
    // through Html first, as ComparisonTables does.
    std::string row = "<thead><tr>";
    for (std::size_t c = 0; c < labels.size(); ++c) row += (c < left ? "<th class=\"left\">" : "<th>") + labels[c] + "</th>";
    return row + "</tr></thead>\n";
}

/// What a compared metric counts, for the table.
std::string_view MetricUnit(const std::string& metric)
{
    // Every result is a view of a string literal, so it stays valid after the call and needs no
    // escaping. An unknown metric gets an empty text: its row is still shown, with nothing under
    // the name.
    if (metric == "d1_retention" || metric == "d7_retention") return "share of installs active that day";
    if (metric == "ltv_usd") return "USD per install over the run";
    if (metric == "arpdau_usd") return "USD per daily active player";
    if (metric == "sessions_per_dau" || metric == "levels_per_dau" || metric == "rewards_per_dau")
        return "per daily active player";
    if (metric == "interstitials_per_minute") return "per minute played; fewer is better";
    return "";
}

std::string VariantsTable(const Json& summary)
{
    // A run of fewer than seven days never reaches D7, so its column is left out rather than
    // filled with dashes. A summary without "days" counts as 0 and has no such column either.
    const bool d7 = summary.value("days", 0) >= 7;
    // `labels` and `cells` are parallel lists: cell c takes labels[c] as its phone label. They
    // have eleven entries each, or twelve with D7, so a new column must be added at the same place
    // in both.
    std::vector<std::string> labels = {"variant", "installs", "D1 retention"};
    if (d7) labels.push_back("D7 retention");
    for (const char* l : {"ARPDAU (USD)", "LTV (USD)", "sessions / DAU", "levels / DAU", "interstitials / min",
                          "rewards / DAU", "session errors", "show failures"})
        labels.push_back(l);
    std::string table = "<div class=\"scroll\"><table class=\"cards\">\n" + Header(labels) + "<tbody>\n";
    // Kept in a named object because value() returns a copy: calling items() on the temporary in
    // the loop header would leave the loop walking a destroyed object.
    const Json variants = summary.value("variants", Json::object());
    for (const auto& [name, v] : variants.items()) {
        const Json retention = v.value("retention", Json::object());
        const Json ltv = v.value("ltv_usd_by_day", Json::array());
        std::vector<std::string> cells = {Html(name), Number(v.value("installs", Json())),
                                          Number(retention.value("D1", Json()))};
        if (d7) cells.push_back(Number(retention.value("D7", Json())));
        cells.push_back(Number(v.value("arpdau_usd", Json())));
        // The daily LTV values are running totals per install, so the last one is the whole run's
        // figure: 0.01, 0.03, 0.05 shows 0.05. An empty list has no last element, and back() on it
        // would be undefined, hence the dash.
        cells.push_back(ltv.empty() ? std::string("-") : Number(ltv.back()));
        for (const char* key : {"sessions_per_dau", "levels_per_dau", "interstitials_per_minute", "rewards_per_dau",
                                "session_errors", "show_failures"})
            cells.push_back(Number(v.value(key, Json())));
        table += "<tr>";
        // The first cell is the card's heading on a phone and has no data-label, so it is written
        // out here; the others go through Cell. All cells are already escaped or plain numbers at
        // this point.
        for (std::size_t c = 0; c < cells.size(); ++c)
            table += c == 0 ? "<td class=\"name\"><span>" + cells[c] + "</span></td>" : Cell(labels[c], cells[c]);
        table += "</tr>\n";
    }
    return table + "</tbody></table></div>\n";
}

std::string ComparisonTables(const Json& summary)
{
    const auto comparisons = summary.value("against_control", Json::object());
    const std::string control = summary.value("control", std::string());
    // The two messages tell apart a run that had nothing to compare from one whose comparisons are
    // missing although it had several variants. Returning here also keeps an empty table off the
    // page.
    if (comparisons.empty())
        return fmt::format("<p class=\"note\">{}</p>\n",
                           summary.value("variants", Json::object()).size() < 2
                               ? "One variant: nothing to compare it against."
                               : "No comparison: the control or every other variant has no finished player.");
    std::string html;
    for (const auto& [name, metrics] : comparisons.items()) {
        // Names are passed as arguments and not as part of the format string, so braces in a
        // variant's name are printed as they are.
        html += fmt::format("<h3>{} against {}</h3>\n", Html(name), Html(control));
        html += "<div class=\"scroll\"><table class=\"cards\">\n" +
                Header({"metric", Html(control), Html(name), "difference", "95 % interval", "verdict"}) +
                "<tbody>\n";
        for (const auto& [metric, c] : metrics.items()) {
            const std::string verdict = c.value("verdict", std::string());
            // Only the two decided verdicts get a colour class. Any other text, an absent verdict
            // included, is shown in the normal colour with an empty class.
            const std::string cls = verdict == "better" ? "better" : verdict == "worse" ? "worse" : "";
            // The script collects every row that has data-metric. The row's own attributes give
            // `of` and `metric`, and each data-key element inside adds one more field holding its
            // text, so renaming a key here changes what the checks report.
            html += fmt::format("<tr data-of=\"{}\" data-metric=\"{}\">", Html(name), Html(metric));
            html += fmt::format("<td class=\"name\"><span><code>{}</code><br><small>{}</small></span></td>", Html(metric),
                                MetricUnit(metric));
            html += Cell("control", Number(c.value("control", Json())), " data-key=\"control\"");
            html += Cell("variant", Number(c.value("variant", Json())), " data-key=\"variant\"");
            html += Cell("difference", Number(c.value("difference", Json())), " data-key=\"difference\"");
            // This cell holds two figures, so the keys sit on the inner spans and not on the cell:
            // the checks get ci95_low and ci95_high as separate values without the word between
            // them.
            html += Cell("95 % interval",
                         fmt::format("<span data-key=\"ci95_low\">{}</span> to <span data-key=\"ci95_high\">{}</span>",
                                     Number(c.value("ci95_low", Json())), Number(c.value("ci95_high", Json()))));
            html += Cell("verdict", Html(verdict), fmt::format(" data-key=\"verdict\" class=\"{}\"", cls));
            html += "</tr>\n";
        }
        html += "</tbody></table></div>\n";
    }
    return html;
}

std::string GridTable(const Json& grid)
{
    const std::string day = fmt::format("D{}", grid.value("retention_day", 0));
    // Null when the summary names no choice, so each use below tests is_string() first;
    // get<std::string>() on a null would throw.
    const Json best = grid.value("best", Json());
    std::string html = "<div class=\"scroll\"><table class=\"cards\">\n" +
                       Header({"#", "variant", day + " retention", "LTV (USD)", "choice"}, 2) + "<tbody>\n";
    int n = 0;
    // Looping over the returned copy is fine here, as the range-for keeps that temporary alive
    // itself; it would not do so for one on which items() was called.
    for (const auto& point : grid.value("points", Json::array())) {
        const std::string variant = point.value("variant", std::string());
        // The count goes up here and is used again in the next cell, so rows start at 1. The
        // script numbers the chart's points as index + 1 over the same list, so number 3 in the
        // chart is row 3 here as long as neither side sorts or skips points.
        html += fmt::format("<tr data-point=\"{}\">", ++n);
        html += fmt::format("<td class=\"key\"><span>{}</span></td>", n);
        html += Cell("variant", Html(variant), " class=\"wrap\" data-key=\"variant\"");
        html += Cell(day + " retention", Number(point.value("retention", Json())), " data-key=\"retention\"");
        html += Cell("LTV (USD)", Number(point.value("ltv_usd", Json())), " data-key=\"ltv_usd\"");
        // The names are compared unescaped, since `best` and `variant` both come straight from the
        // summary; only the text put into the page goes through Html.
        html += Cell("choice", best.is_string() && best.get<std::string>() == variant ? "best" : "");
        html += "</tr>\n";
    }
    html += "</tbody></table></div>\n";
    // This only words the rule: the choice itself is read from the summary and not worked out
    // again. The margin is printed as the summary's share, so a margin of 0.02 beside a control at
    // 0.30 means that cells from 0.28 up qualify.
    html += fmt::format("<p class=\"note\">The choice: the highest LTV whose {} retention is not below the "
                        "control's by more than {} ({}).</p>\n",
                        day, Number(grid.value("margin", Json())),
                        best.is_string() ? "here: " + Html(best.get<std::string>()) : std::string("here: none"));
    return html;
}

std::string Canvas(const char* id, const char* label, bool tall = false)
{
    // `id` and `label` are not escaped, so they must be plain literals without quotes or markup.
    // The box around the canvas matters to the script as well: with no impressions it replaces the
    // canvas's parent element with a note.
    return fmt::format("<div class=\"chart{}\"><canvas id=\"{}\" role=\"img\" aria-label=\"{}\"></canvas></div>\n",
                       tall ? " tall" : "", id, label);
}

} // namespace

std::optional<std::string> ReadChartLibrary(std::string& error)
{
    const std::string path = FD_CHART_JS;
    // Reported apart from an unreadable file because the cure differs: here the path was never set
    // when the program was built.
    if (path.empty()) {
        error =
            "the chart library was not found at build time (install libjs-chart.js: bash scripts/setup.sh)";
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    // Copies the whole file through its buffer. This does not change the state of `in`, so a
    // failed open is still visible there afterwards, while a file that yields no bytes shows only
    // as empty text; the test below therefore needs both halves.
    text << in.rdbuf();
    if (!in || text.str().empty()) {
        error = fmt::format("cannot read the chart library {} (install libjs-chart.js)", path);
        return std::nullopt;
    }
    return text.str();
}

std::string JournalPage(const Json& timeline, const std::string& chartLibrary)
{
    // The timeline goes to the page whole, and the script reads its lists by key. Only the title
    // has a fallback here: a timeline without "levels", "ads", "revenue", "rewards" or "offline"
    // still makes a page, but its script stops at the missing list.
    return Page(timeline.value("title", std::string("journal")), "", kJournalBody, kJournalScript, timeline,
                chartLibrary);
}

std::string LabPage(const Json& summary, const std::string& chartLibrary)
{
    const auto variants = summary.value("variants", Json::object());
    // `players` is the number per variant, not the total. Absent keys count as 0, but value()
    // throws when a key is present with a type that cannot be converted, such as a string for a
    // number.
    const int players = summary.value("players", 0), days = summary.value("days", 0);
    const bool partial = summary.value("partial", false);
    std::string body;
    body += fmt::format(
        "<p class=\"note\">{} variant{} of {} players each, days 0 to {} (D0: the install day), seed {}; the "
        "control is {}. Per day, the bars are the 95 % Wilson interval of the share of installs active; "
        "against the control, the 95 % interval is a bootstrap of the difference. Revenue in USD.</p>\n",
        variants.size(), variants.size() == 1 ? "" : "s", players, days, Number(summary.value("seed", Json())),
        Html(summary.value("control", std::string())));
    // The total is worked out over all variants, because players_done counts across them: 100
    // players each in 3 variants reads "of 300 players".
    if (partial)
        body += fmt::format("<p class=\"partial\">Partial: the run was interrupted with {} of {} players done; "
                            "every figure covers those players only.</p>\n",
                            summary.value("players_done", 0), players * static_cast<int>(variants.size()));
    // The five canvases from here to "impressions" are written for every run, since the script
    // looks them up without testing that they exist. Their ids must stay equal to the ones it
    // uses.
    body += "<h2>Retention by day</h2>\n" + Canvas("retention", "Share of installs active each day, per variant, with 95 % intervals", true);
    body += "<h2>Daily active players</h2>\n" + Canvas("dau", "Daily active players per variant");
    body += "<h2>ARPDAU by day</h2>\n" + Canvas("arpdau", "Revenue per daily active player, each day, per variant");
    body += "<h2>Cumulative ARPU</h2>\n" + Canvas("arpu", "Revenue per install up to each day, per variant");
    body += "<h2>Impressions per DAU by format</h2>\n" + Canvas("impressions", "Paid impressions per daily active player, by ad format and variant");
    // A run without a grid may lack the key or hold null; both skip the section, and the script
    // likewise skips its chart. The test for the key comes first because [] on a constant object
    // must not be used with a missing key.
    if (summary.contains("grid") && summary["grid"].is_object()) {
        const auto& grid = summary["grid"];
        const std::string day = fmt::format("D{}", grid.value("retention_day", 0));
        body += fmt::format("<h2>Grid: {} retention against LTV</h2>\n", day);
        body += Canvas("grid", "Each grid cell's retention against its LTV", true);
        body += "<p class=\"note\">Each cell is numbered as in the table below; the star is the choice, and the "
                "dashed line the lowest retention a choice may have.</p>\n";
        // The table walks the same points as the chart above it, which is what makes the printed
        // numbers agree.
        body += GridTable(grid);
    }
    body += "<h2>Variants</h2>\n" + VariantsTable(summary);
    body += "<h2>Against the control</h2>\n<p class=\"note\">Each interval: 95 %, of the difference (variant "
            "&minus; control); a verdict is better or worse only when it leaves out zero.</p>\n";
    body += ComparisonTables(summary);
    const std::string title = fmt::format("Lab run: {}{}", variants.size() == 1 ? "one variant" : fmt::format("{} variants", variants.size()),
                                          partial ? " (partial)" : "");
    // The script gets the very summary the tables were made from, so charts and tables show the
    // same figures. The tables are already in the document when the script runs, and so it can
    // read their rows back.
    return Page(title, kLabStyle, body, kLabScript, summary, chartLibrary);
}

} // namespace FashionDuel
