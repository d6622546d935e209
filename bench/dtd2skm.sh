#!/bin/sh
# Benchmark of dtd2skm: its time and peak memory on the nine DTDs of the Debian SGML packages and
# on DocBook XML 4.5, against `onsgmls -s` on the same prolog (which reads the same DTD with the
# same library, for XML with the same SGML declaration put in front, and then finds no document
# element), and the time of skelmar on the description it writes. The target: dtd2skm within 1.5
# times the time of onsgmls on DocBook 4.5 and on DocBook XML 4.5.
#
#   bench/dtd2skm.sh [dtd2skm [skelmar]]
#
# The programs default to build-bench/dtd2skm/dtd2skm and build-bench/skelmar/skelmar; runstat is
# taken from build-bench/bench/ or compiled into the scratch directory. Scratch files go to
# $BENCH_DIR (/tmp/skelmar-bench by default). Settings: BUILD, BENCH_DIR, REPEAT (runs per
# measurement, the best counts; 5), DTD2SKM_OPTIONS (more options for dtd2skm: --modular). The table is printed and kept in $BENCH_DIR/dtd2skm.md.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
build=${BUILD:-$root/build-bench}
abs() { case $1 in /*) echo "$1" ;; *) echo "$(pwd)/$1" ;; esac; }
dtd2skm=$(abs "${1:-$build/dtd2skm/dtd2skm}")
skelmar=$(abs "${2:-$build/skelmar/skelmar}")
bench_dir=${BENCH_DIR:-/tmp/skelmar-bench}
repeat=${REPEAT:-5}
options=${DTD2SKM_OPTIONS:-}
prologs=$root/tests/dtd2skm/prologs

fail() { echo "dtd2skm.sh: $*" >&2; exit 1; }
[ -x "$dtd2skm" ] || fail "no dtd2skm at $dtd2skm (build it: cmake --build build-bench)"
[ -x "$skelmar" ] || fail "no skelmar at $skelmar (build it: cmake --build build-bench)"
command -v onsgmls >/dev/null 2>&1 || fail "onsgmls not found (Debian package opensp)"

mkdir -p "$bench_dir"
bench_dir=$(cd "$bench_dir" && pwd)
cd "$bench_dir"
if [ -x "$build/bench/runstat" ]; then
  runstat=$build/bench/runstat
else
  mkdir -p tools
  "${CXX:-c++}" -std=c++17 -O2 -o tools/runstat "$here/runstat.cpp" || fail "cannot compile bench/runstat.cpp"
  runstat=$bench_dir/tools/runstat
fi

# best COMMAND...: the best wall time and the highest peak RSS (KB) of REPEAT runs, whatever the
# exit status (onsgmls ends with 1 on a prolog without a document instance).
best() {
  : >runs.tmp
  i=0
  while [ "$i" -lt "$repeat" ]; do
    "$runstat" runs.tmp "$@" >out.tmp 2>/dev/null || true
    i=$((i + 1))
  done
  awk '{ if (b == "" || $1 < b) b = $1; if ($2 > r) r = $2 } END { printf "%.4f %d\n", b, r }' runs.tmp
}

{
  echo "| DTD | onsgmls -s wall s | dtd2skm wall s | ratio | dtd2skm peak RSS MB | description lines | skelmar -Q wall s | skelmar -Q --tree wall s | tree / DTD |"
  echo "|:---|---:|---:|---:|---:|---:|---:|---:|---:|"
  for prolog in "$prologs"/*.sgm; do
    name=$(basename "$prolog" .sgm)
    "$dtd2skm" $options "$prolog" >desc.skm 2>/dev/null || { echo "| $name | (its DTD is not installed) | | | | | | | |"; continue; }
    set -- $(best onsgmls -s "$prolog"); parser=$1
    set -- $(best "$dtd2skm" $options "$prolog"); ours=$1 rss=$2
    lines=$(wc -l <desc.skm | tr -d ' ')
    set -- $(best "$skelmar" -Q desc.skm desc.dtd); back=$1
    set -- $(best "$skelmar" -Q --tree desc.skm); tree=$1
    awk -v n="$name" -v p="$parser" -v o="$ours" -v r="$rss" -v l="$lines" -v s="$back" -v t="$tree" 'BEGIN {
      printf "| %s | %.3f | %.3f | %.2f | %.1f | %d | %.3f | %.3f | %.2f |\n", n, p, o, (p > 0 ? o / p : 0), r / 1024, l, s, t, (s > 0 ? t / s : 0) }'
  done
  # XML: onsgmls reads the DTD with the SGML declaration for XML in front, as dtd2skm does, and
  # skelmar writes the XML DTD with the options the description's header names.
  xml_declaration=/usr/share/xml/declaration/xml.dcl
  [ -f "$xml_declaration" ] || xml_declaration=/usr/share/sgml/declaration/xml.dcl
  printf '<!DOCTYPE book PUBLIC "-//OASIS//DTD DocBook XML V4.5//EN">\n' >docbook-xml-4.5.xml
  if [ -f "$xml_declaration" ] && "$dtd2skm" $options docbook-xml-4.5.xml >desc.skm 2>/dev/null; then
    set -- $(best onsgmls -s "$xml_declaration" docbook-xml-4.5.xml); parser=$1
    set -- $(best "$dtd2skm" $options docbook-xml-4.5.xml); ours=$1 rss=$2
    lines=$(wc -l <desc.skm | tr -d ' ')
    options=$(sed -n "s/^; Run skelmar with \(.*\): .*/\1/p" desc.skm)
    eval "set -- $options"
    set -- $(best "$skelmar" "$@" desc.skm desc.dtd); back=$1
    awk -v n="docbook-xml-4.5 (XML)" -v p="$parser" -v o="$ours" -v r="$rss" -v l="$lines" -v s="$back" 'BEGIN {
      printf "| %s | %.3f | %.3f | %.2f | %.1f | %d | %.3f | | |\n", n, p, o, (p > 0 ? o / p : 0), r / 1024, l, s }'
  else
    echo "| docbook-xml-4.5 (XML) | (its DTD or the SGML declaration for XML is not installed) | | | | | | | |"
  fi
} | tee dtd2skm.md
rm -f desc.skm desc.dtd out.tmp runs.tmp docbook-xml-4.5.xml
