#!/bin/sh
# Benchmark of skelmar --xml against the SGML DTD of the same description, at 10 000, 100 000 and
# 1 000 000 element lines, and of skelmar --check --xml against xmllint reading the XML DTD it
# checks (the judge behind the check is the same library), validating a one-element document
# against it; the check validates one element of every declared type.
#
#   bench/xml.sh [skelmar]
#
# The program defaults to build-bench/skelmar/skelmar; gen_description is taken from
# build-bench/bench/. Scratch files go to $BENCH_DIR (/tmp/skelmar-bench-xml). Each figure is the
# best of $REPEAT runs (5), in seconds of wall time, with a sync before each run.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
build=${BUILD:-$root/build-bench}
skelmar=${1:-$build/skelmar/skelmar}
gen=$build/bench/gen_description
dir=${BENCH_DIR:-/tmp/skelmar-bench-xml}
repeat=${REPEAT:-5}
sizes=${SIZES:-10000 100000 1000000}
check_sizes=${CHECK_SIZES:-10000 100000}
command -v xmllint >/dev/null 2>&1 || { echo "xml.sh: xmllint not found (Debian: libxml2-utils)" >&2; exit 1; }
mkdir -p "$dir"

. "$here/best_of.sh"

echo "| element lines | skelmar (SGML DTD) s | skelmar --xml s | ratio |"
echo "|---:|---:|---:|---:|"
for size in $sizes; do
  "$gen" "$size" "$dir/d$size.skm"
  s=$(cd "$dir" && best "$skelmar" -Q "d$size.skm" "d$size.dtd")
  x=$(cd "$dir" && best "$skelmar" -Q --xml "d$size.skm" "d$size.xml.dtd")
  echo "| $size | $s | $x | $(ratio "$x" "$s") |"
done
echo
echo "| element lines | skelmar --check --xml s | xmllint on the XML DTD s | ratio |"
echo "|---:|---:|---:|---:|"
for size in $check_sizes; do
  [ -f "$dir/d$size.skm" ] || "$gen" "$size" "$dir/d$size.skm"
  (cd "$dir" && "$skelmar" -Q --xml "d$size.skm" "d$size.xml.dtd" >/dev/null 2>&1) || true
  c=$(cd "$dir" && best "$skelmar" -Q --check --xml "d$size.skm")
  printf '<x/>\n' >"$dir/probe.xml"
  l=$(cd "$dir" && best xmllint --noout --dtdvalid "d$size.xml.dtd" probe.xml)
  echo "| $size | $c | $l | $(ratio "$c" "$l") |"
done
