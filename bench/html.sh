#!/bin/sh
# Benchmark of skelmar --html: the time and peak memory of the reference page against the DTD's
# from the same description (dtd2skm's of DocBook 4.5 and HTML 4.01, and the largest example),
# the page's size, and the time headless Chromium takes to load it. Target: the DocBook 4.5
# page in under 0.5 s.
#
#   bench/html.sh [skelmar [dtd2skm]]
#
# The programs default to build-bench/skelmar/skelmar and build-bench/dtd2skm/dtd2skm; runstat is
# taken from build-bench/bench/ or compiled into the scratch directory. Scratch files go to
# $BENCH_DIR (/tmp/skelmar-bench by default). Settings: BUILD, BENCH_DIR, REPEAT (runs per
# measurement, the best counts; 5). The table is printed and kept in $BENCH_DIR/html.md.
# Chromium's times are the page's own: DOMContentLoaded and the start of the load event, from the
# Navigation Timing entry, best of REPEAT loads, each in a fresh profile.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
build=${BUILD:-$root/build-bench}
abs() { case $1 in /*) echo "$1" ;; *) echo "$(pwd)/$1" ;; esac; }
skelmar=$(abs "${1:-$build/skelmar/skelmar}")
dtd2skm=$(abs "${2:-$build/dtd2skm/dtd2skm}")
bench_dir=${BENCH_DIR:-/tmp/skelmar-bench}
repeat=${REPEAT:-5}
prologs=$root/tests/dtd2skm/prologs

fail() { echo "html.sh: $*" >&2; exit 1; }
[ -x "$skelmar" ] || fail "no skelmar at $skelmar (build it: cmake --build build-bench)"
[ -x "$dtd2skm" ] || fail "no dtd2skm at $dtd2skm (build it: cmake --build build-bench)"
command -v chromium >/dev/null 2>&1 || fail "chromium not found (Debian package chromium)"

mkdir -p "$bench_dir/html"
bench_dir=$(cd "$bench_dir" && pwd)
cd "$bench_dir/html"
if [ -x "$build/bench/runstat" ]; then
  runstat=$build/bench/runstat
else
  mkdir -p tools
  "${CXX:-c++}" -std=c++17 -O2 -o tools/runstat "$here/runstat.cpp" || fail "cannot compile bench/runstat.cpp"
  runstat=$bench_dir/html/tools/runstat
fi

# best COMMAND...: the best wall time and the highest peak RSS (KB) of REPEAT runs.
best() {
  : >runs.tmp
  i=0
  while [ "$i" -lt "$repeat" ]; do
    "$runstat" runs.tmp "$@" >/dev/null 2>&1 || true
    i=$((i + 1))
  done
  awk '{ if (b == "" || $1 < b) b = $1; if ($2 > r) r = $2 } END { printf "%.4f %d\n", b, r }' runs.tmp
}

sandbox=
[ "$(id -u)" = 0 ] && sandbox=--no-sandbox
# load PAGE: the best DOMContentLoaded and load-end times (ms) of REPEAT loads of PAGE.
load() {
  { cat "$1"; echo '<script>addEventListener("load",function(){var t=performance.getEntriesByType("navigation")[0];var p=document.createElement("pre");p.id="load-times";p.textContent=Math.round(t.domContentLoadedEventEnd)+" "+Math.round(t.loadEventStart);document.body.appendChild(p)})</script>'; } >timed.html
  : >loads.tmp
  i=0
  while [ "$i" -lt "$repeat" ]; do
    rm -rf profile && mkdir profile
    chromium --headless $sandbox --disable-gpu --disable-quic --no-first-run --disable-background-networking \
      --disable-component-update --disable-sync --user-data-dir="$bench_dir/html/profile" --window-size=1280,1000 \
      --dump-dom "file://$bench_dir/html/timed.html" 2>/dev/null |
      sed -n 's/.*<pre id="load-times">\([0-9]*\) \([0-9]*\)<\/pre>.*/\1 \2/p' >>loads.tmp
    i=$((i + 1))
  done
  awk '{ if (d == "" || $1 < d) d = $1; if (l == "" || $2 < l) l = $2 } END { printf "%d %d\n", d, l }' loads.tmp
}

row() {  # row NAME DESCRIPTION OPTIONS: OPTIONS one string, as the description's comment gives them
  name=$1 description=$2 options=$3
  eval "set -- $options"
  dtd=$(best "$skelmar" "$@" "$description" page.dtd | cut -d' ' -f1)
  set -- $(eval "best \"\$skelmar\" $options --html \"\$description\" page.html") ; html=$1 rss=$2
  size=$(wc -c <page.html | tr -d ' ')
  set -- $(load page.html) ; ready=$1 loaded=$2
  awk -v n="$name" -v d="$dtd" -v h="$html" -v r="$rss" -v s="$size" -v c="$ready" -v l="$loaded" 'BEGIN {
    printf "| %s | %.3f | %.3f | %.1f | %.2f | %d | %d |\n", n, d, h, r / 1024, s / 1e6, c, l }'
}

{
  echo "| description | skelmar DTD wall s | skelmar --html wall s | --html peak RSS MB | page MB | Chromium DOMContentLoaded ms | Chromium load event ms |"
  echo "|:---|---:|---:|---:|---:|---:|---:|"
  cp "$root/examples/report.skm" report.skm
  row "examples/report.skm" report.skm ""
  for name in docbook-4.5 html-4.01-strict; do
    "$dtd2skm" "$prologs/$name.sgm" >"$name.skm" 2>/dev/null || { echo "| $name | (its DTD is not installed) | | | | | |"; continue; }
    options=$(sed -n "s/^; Run skelmar with \(.*\): .*/\1/p" "$name.skm")
    row "$name" "$name.skm" "$options"
  done
} | tee "$bench_dir/html.md"
rm -rf profile runs.tmp loads.tmp timed.html page.dtd page.html
