#!/bin/sh
# Writes the AWK program of a description with skelmar, runs it on a document with one AWK
# interpreter and compares what it prints with the expected text.
#
#   awk_program_runs.sh SKELMAR OPTION DESCRIPTION DOCUMENT EXPECTED AWK [AWK-OPTION...]
#
# OPTION is -W or -Z. The program must end with status 0 and print nothing on standard error.
set -u
skelmar=$1 option=$2 description=$3 document=$4 expected=$5
shift 5
interpreter=$1

fail() {
  echo "FAIL ($interpreter $option): $*" >&2
  exit 1
}

command -v "$interpreter" >/dev/null 2>&1 ||
  fail "$interpreter is not installed; install the Debian package $interpreter" \
    "(scripts/install-missing test does)"

work=$(mktemp -d) || fail "cannot make a work directory"
trap 'rm -rf "$work"' EXIT
cp "$description" "$work/entities.skm" && cp "$document" "$work/document" &&
  cp "$expected" "$work/expected" || fail "cannot copy the fixtures"
cd "$work" || fail "cannot enter $work"

"$skelmar" "$option" entities.skm program.awk >skelmar.out 2>&1 ||
  fail "skelmar $option ended with status $?: $(cat skelmar.out)"

"$@" -f program.awk document >actual 2>errors
status=$?
[ "$status" -eq 0 ] || fail "the program ended with status $status: $(cat errors)"
[ -s errors ] && fail "the program wrote on standard error: $(cat errors)"
cmp -s expected actual || {
  diff expected actual >&2
  fail "the replaced text differs from $expected"
}
echo "ok: $* $option"
