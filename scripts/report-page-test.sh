#!/usr/bin/env bash
# Opens the report pages in headless Chromium and checks, from each page itself, that every
# chart drew every one of its data points and that nothing was fetched nor even tried; saves
# a screenshot of each at a laptop's width and at a phone's.
# Usage: report-page-test.sh FASHION_DUEL SCREENSHOT_DIR [journal|lab]
#   journal (the default): the page of `report --html` for a 4-level run.
#   lab: the report.html of a small grid lab run and of a one-variant run; their tables must
#        show the summary's comparisons and grid as summary.json states them.
set -euo pipefail
game=$1
shots=$2
kind=${3:-journal}

browser=$(command -v chromium || true)
if [ -z "$browser" ]; then
  if [ "$(id -u)" -eq 0 ] && command -v apt-get >/dev/null; then
    echo "report page test: chromium is missing; bash scripts/setup.sh installs it" >&2
    exit 1
  fi
  echo "report page test: SKIPPED, chromium is not installed and cannot be installed here (not root)" >&2
  exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
flags=(--headless --disable-gpu --disable-quic --no-first-run --disable-background-networking
  --disable-component-update --disable-sync --user-data-dir="$work/profile"
  # Virtual time: the page's scripts run to the end without a wall-clock wait.
  --virtual-time-budget=10000)
if [ "$(id -u)" -eq 0 ]; then flags+=(--no-sandbox); fi
mkdir -p "$work/profile" "$shots"
fail=0

# check_page HTML NAME CHARTS: the page's own checks (left in $work/NAME.checks.json), then
# its screenshots as report-NAME-WxH.png.
check_page() {
  local html=$1 name=$2 charts=$3
  "$browser" "${flags[@]}" --dump-dom "file://$html" 2>"$work/browser.log" >"$work/$name.dom.html" || {
    cat "$work/browser.log" >&2
    exit 1
  }
  local checks
  # The DOM comes back as HTML: the text of the checks with its &, < and > escaped.
  checks=$(sed -n 's|.*<pre id="checks"[^>]*>\([^<]*\)</pre>.*|\1|p' "$work/$name.dom.html" |
    sed 's/&lt;/</g; s/&gt;/>/g; s/&amp;/\&/g')
  if [ -z "$checks" ]; then
    echo "report page test: $name: the page wrote no checks (its script failed?)" >&2
    tail -5 "$work/browser.log" >&2
    exit 1
  fi
  echo "$checks" >"$work/$name.checks.json"
  echo "$name:"
  jq -c '.charts[] | {id, datasets: [.datasets[] | "\(.label): \(.drawn)/\(.points)"]}' "$work/$name.checks.json"
  if [ "$(jq '.charts | length' "$work/$name.checks.json")" -ne "$charts" ]; then
    echo "FAIL: $name: expected $charts charts" >&2
    fail=1
  fi
  if [ "$(jq '.requests' "$work/$name.checks.json")" -ne 0 ] || [ "$(jq '.refused | length' "$work/$name.checks.json")" -ne 0 ]; then
    echo "FAIL: $name: the page fetched or tried to fetch something: $(jq -c .refused "$work/$name.checks.json")" >&2
    fail=1
  fi
  local bad
  bad=$(jq -r '.charts[] | .id as $c | .datasets[] | select(.points == 0 or .drawn != .points)
    | "\($c): \(.label): \(.drawn) of \(.points) points drawn"' "$work/$name.checks.json")
  if [ -n "$bad" ]; then echo "FAIL: $name: $bad" >&2; fail=1; fi

  for size in 1280,900 390,1000; do
    "$browser" "${flags[@]}" --window-size=$size --hide-scrollbars \
      --screenshot="$shots/report-$name-${size/,/x}.png" "file://$html" 2>>"$work/browser.log" >/dev/null
    test -s "$shots/report-$name-${size/,/x}.png" || { echo "FAIL: $name: no screenshot at $size" >&2; fail=1; }
  done
}

# check_lab_tables SUMMARY NAME: the page's tables hold the summary's numbers and verdicts, and
# its charts name the summary's variants, as the script read them from the page.
check_lab_tables() {
  local summary=$1 name=$2
  local wrong
  wrong=$(jq -n --slurpfile s "$summary" --slurpfile c "$work/$name.checks.json" -r '
    $s[0] as $s | $c[0] as $c
    | ([$s.against_control | to_entries[] | .key as $v | .value | to_entries[]
        | {of: $v, metric: .key} + (.value | {control, variant, difference, ci95_low, ci95_high, verdict})]) as $want
    | ([$c.comparisons[] | {of, metric, control: (.control | tonumber), variant: (.variant | tonumber),
        difference: (.difference | tonumber), ci95_low: (.ci95_low | tonumber), ci95_high: (.ci95_high | tonumber),
        verdict}]) as $shown
    | ([($s.grid.points // [])[] | {variant, retention, ltv_usd}]) as $cells
    | ([$c.grid[] | {variant, retention: (.retention | tonumber), ltv_usd: (.ltv_usd | tonumber)}]) as $cellsShown
    | ([$c.charts[] | select(.id == "dau") | .datasets[].label]) as $names
    # The first row that differs, or a count that does.
    | def first_difference($what; $a; $b):
        if ($a | length) != ($b | length) then "\($what): the summary has \($a | length), the page shows \($b | length)"
        else [range($a | length) | select($a[.] != $b[.])] as $rows
          | if ($rows | length) > 0 then "\($what): the summary has \($a[$rows[0]] | tojson), the page shows \($b[$rows[0]] | tojson)"
            else empty end end;
      first_difference("comparisons"; $want; $shown), first_difference("grid"; $cells; $cellsShown),
      first_difference("variants named in the charts"; $s.variants | keys_unsorted; $names)')
  if [ -n "$wrong" ]; then
    echo "FAIL: $name: $wrong" >&2
    fail=1
  else
    echo "$name: $(jq '.comparisons | length' "$work/$name.checks.json") comparison rows and $(jq '.grid | length' "$work/$name.checks.json") grid cells as in the summary"
  fi
}

case $kind in
journal)
  # Offline spells are off by default; this world has some, so each chart has all its series.
  echo '{"Reachability":{"offlineSpellInterval":120,"offlineSpellSeconds":20}}' >"$work/sandbox.json"
  "$game" sim --levels 4 --seed 3 --sandbox "$work/sandbox.json" --data-dir "$work/data" \
    --journal "$work/journal.jsonl" >/dev/null
  "$game" report "$work/journal.jsonl" --html "$work/report.html" >/dev/null
  check_page "$work/report.html" journal 2
  ;;
lab)
  root=$(cd "$(dirname "$0")/.." && pwd)
  # A grid of two remote values, one of them text that looks like markup: the page must
  # show it as text and its script read it back unchanged.
  "$game" lab --variant control="$root/sandbox/lab-control.json" --variant early-ads="$root/sandbox/lab-early-ads.json" \
    --grid Firebase.showAdsAfterLvl=1,3 --grid 'GameAnalytics.ShowGuidePanel=true,</script><b>x<!--<script>' \
    --players 3 --days 3 --seed 2 --jobs 2 --out "$work/grid" >/dev/null
  check_page "$work/grid/report.html" lab-grid 6
  check_lab_tables "$work/grid/summary.json" lab-grid
  "$game" lab --variant control="$root/sandbox/lab-control.json" --players 3 --days 2 --seed 2 --jobs 2 \
    --out "$work/one" >/dev/null
  check_page "$work/one/report.html" lab-one 5
  check_lab_tables "$work/one/summary.json" lab-one
  grep -q "One variant: nothing to compare it against." "$work/lab-one.dom.html" ||
    { echo "FAIL: lab-one: the page does not say that there is nothing to compare" >&2; fail=1; }
  ;;
*)
  echo "report page test: $kind: expected journal or lab" >&2
  exit 2
  ;;
esac
echo "screenshots in $shots"
exit $fail
