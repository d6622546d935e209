#!/bin/sh
# Benchmark of skelmar on modular descriptions (bench/gen_modular.sh): every output that such a
# description is written for, at DocBook 4.5's size (400 elements, 1 250 switches) and at twice
# and ten and twenty times that, with the time per description byte of each size against the size
# before. The parsers that --check runs are timed alone on the DTDs of the same descriptions
# (onsgmls -s for the SGML DTD, xmllint for the XML DTD), since their own costs are part of the
# check's.
#
#   bench/modular.sh [skelmar]
#
# The program defaults to build-bench/skelmar/skelmar. Scratch files go to $BENCH_DIR
# (/tmp/skelmar-bench-modular). Each figure is the best of $REPEAT runs (5), in seconds of wall
# time, with a sync before each run. SIZES overrides the element counts ("400 800 4000 8000").
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
build=${BUILD:-$root/build-bench}
skelmar=${1:-$build/skelmar/skelmar}
dir=${BENCH_DIR:-/tmp/skelmar-bench-modular}
repeat=${REPEAT:-5}
sizes=${SIZES:-400 800 4000 8000}
[ -x "$skelmar" ] || { echo "modular.sh: no skelmar at $skelmar (build it: cmake --build build-bench)" >&2; exit 1; }
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)

. "$here/best_of.sh"

for n in $sizes; do
  "$here/gen_modular.sh" "$n" >"$dir/m$n.skm"
  (cd "$dir" && "$skelmar" -Q -T/24/ "m$n.skm" "m$n.dtd" >/dev/null 2>&1 &&
    "$skelmar" -Q -T/24/ --xml "m$n.skm" "m$n-xml.dtd" >/dev/null 2>&1) || true
  # A document for each parser: the DTD in front of it, or named by it.
  cat "$dir/m$n.dtd" >"$dir/m$n.sgm" && printf '<doc><title></title><el1></el1></doc>\n' >>"$dir/m$n.sgm"
  printf '<!DOCTYPE doc SYSTEM "m%s-xml.dtd">\n<doc><title/><el1/></doc>\n' "$n" >"$dir/m$n.xml"
done

echo "| elements | description lines | bytes | output | wall s | per byte vs the size before |"
echo "|---:|---:|---:|:---|---:|---:|"
for option in "" -X --xml --check "--check --xml" --tree --html parser-sgml parser-xml; do
  previous=""
  previous_bytes=""
  for n in $sizes; do
    bytes=$(wc -c <"$dir/m$n.skm" | tr -d ' ')
    lines=$(wc -l <"$dir/m$n.skm" | tr -d ' ')
    case $option in
      parser-sgml) name="onsgmls -s (the SGML DTD)"; t=$(cd "$dir" && best env LC_ALL=C onsgmls -s "m$n.sgm") ;;
      parser-xml) name="xmllint --valid (the XML DTD)"; t=$(cd "$dir" && best xmllint --noout --valid "m$n.xml") ;;
      *)
        name="skelmar ${option:-(DTD)}"
        # shellcheck disable=SC2086 # the option is one or two words
        t=$(cd "$dir" && best "$skelmar" -Q -T/24/ $option "m$n.skm" "out$n") ;;
    esac
    growth=""
    [ -n "$previous" ] && growth=$(awk -v t="$t" -v p="$previous" -v b="$bytes" -v pb="$previous_bytes" \
      'BEGIN { printf "%.2f", (t / b) / (p / pb) }')
    echo "| $n | $lines | $bytes | $name | $t | $growth |"
    previous=$t
    previous_bytes=$bytes
  done
done
rm -f "$dir"/out*
