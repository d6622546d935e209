#!/bin/sh
# Runs the commands of the shell-session blocks of the README's dtd2skm section in a copy of the
# examples, with skelmar and dtd2skm first on the PATH, and compares what each prints (standard
# output and standard error) with the lines that follow it in the README.
#   readme_session.sh README EXAMPLES_DIR SKELMAR DTD2SKM
set -u
readme=$1 examples=$2
skelmar_dir=$(dirname "$3") dtd2skm_dir=$(dirname "$4")
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
mkdir "$work/blocks" "$work/run"
cp "$examples"/* "$work/run/" || exit 1

awk -v dir="$work/blocks" '
  /^## / { in_section = ($0 == "## dtd2skm"); next }
  !in_section { next }
  /^```shell-session$/ { inside = 1; next }
  inside && /^```$/ { inside = 0; next }
  !inside { next }
  /^\$ / { n++; print substr($0, 3) > (dir "/" sprintf("%03d", n) ".cmd"); printf "" > (dir "/" sprintf("%03d", n) ".out"); next }
  { print > (dir "/" sprintf("%03d", n) ".out") }
' "$readme"

failures=0 commands=0
for cmd in "$work"/blocks/*.cmd; do
  [ -e "$cmd" ] || break
  commands=$((commands + 1))
  (cd "$work/run" && PATH="$dtd2skm_dir:$skelmar_dir:$PATH" LC_ALL=C sh "$cmd" >"$work/actual" 2>&1 </dev/null)
  if ! cmp -s "${cmd%.cmd}.out" "$work/actual"; then
    echo "FAIL: \$ $(cat "$cmd")"
    diff "${cmd%.cmd}.out" "$work/actual"
    failures=$((failures + 1))
  fi
done
echo "$commands commands, $failures differ from the README"
[ "$commands" -gt 0 ] && [ "$failures" -eq 0 ]
