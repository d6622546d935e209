#!/bin/sh
# Runs the commands of the README's code blocks of one kind (the word after the opening ```) in
# a copy of the examples, with the built programs first on the PATH, and compares what each
# prints (standard output and standard error) with the lines that follow it in the README.
#
# usage: check_readme.sh README EXAMPLES_DIR BLOCK_KIND PROGRAM...
set -u
readme=$1
examples=$2
kind=$3
shift 3
path=$PATH
for program in "$@"; do path=$(dirname "$program"):$path; done

work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
mkdir "$work/blocks" "$work/run"
cp "$examples"/* "$work/run/" || exit 1

# Each command of such a block goes to blocks/N.cmd, the lines after it to blocks/N.out.
awk -v dir="$work/blocks" -v opening="\`\`\`$kind" '
  $0 == opening { inside = 1; next }
  inside && /^```$/ { inside = 0; next }
  !inside { next }
  /^\$ / { n++; print substr($0, 3) > (dir "/" n ".cmd"); printf "" > (dir "/" n ".out"); next }
  { print > (dir "/" n ".out") }
' "$readme"

failures=0
commands=0
# In the page's order: the commands build on each other's files, and a glob would put 10 before 2.
while [ -e "$work/blocks/$((commands + 1)).cmd" ]; do
  commands=$((commands + 1))
  cmd=$work/blocks/$commands.cmd
  expected=${cmd%.cmd}.out
  (cd "$work/run" && PATH="$path" sh "$cmd" >"$work/actual" 2>&1 </dev/null)
  if ! cmp -s "$expected" "$work/actual"; then
    echo "FAIL: \$ $(cat "$cmd")"
    diff "$expected" "$work/actual"
    failures=$((failures + 1))
  fi
done
echo "$commands commands, $failures differ from the README"
[ "$commands" -gt 0 ] && [ "$failures" -eq 0 ]
