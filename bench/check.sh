#!/bin/sh
# Benchmark of skelmar --check against onsgmls -s -p on the same DTD, at 1 000 and 10 000
# element lines, and of a plain run's start-up (the parser is loaded only for --check).
#
#   bench/check.sh [skelmar]
#
# The program defaults to build-bench/skelmar/skelmar; gen_description is taken from
# build-bench/bench/. Scratch files go to $BENCH_DIR (/tmp/skelmar-bench-check). Each figure is
# the best of $REPEAT runs (5), in seconds of wall time, with a sync before each run.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
build=${BUILD:-$root/build-bench}
skelmar=${1:-$build/skelmar/skelmar}
gen=$build/bench/gen_description
dir=${BENCH_DIR:-/tmp/skelmar-bench-check}
repeat=${REPEAT:-5}
mkdir -p "$dir"

. "$here/best_of.sh"

echo "| element lines | skelmar --check s | onsgmls -s -p s | ratio |"
echo "|---:|---:|---:|---:|"
for size in 1000 10000; do
  "$gen" "$size" "$dir/d$size.skm"
  (cd "$dir" && "$skelmar" "d$size.skm" >/dev/null 2>&1) || true
  c=$(cd "$dir" && best "$skelmar" --check "d$size.skm")
  o=$(cd "$dir" && best env LC_ALL=C onsgmls -s -p "d$size.dtd")
  echo "| $size | $c | $o | $(ratio "$c" "$o") |"
done
printf 'memo\n  to\n' >"$dir/tiny.skm"
echo
echo "plain run of a two-line description (start-up): $(cd "$dir" && best "$skelmar" tiny.skm) s"
