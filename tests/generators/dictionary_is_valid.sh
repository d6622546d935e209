#!/bin/sh
# Checks a data dictionary against the shipped DTD with onsgmls -s -wall, the way a user checks
# a filled-in one: a one-line file with the document type declaration is parsed in front of the
# dictionary.
#
#   dictionary_is_valid.sh SKELMAR DTD DESCRIPTION [SKELMAR-OPTION...]
#       writes the dictionary of DESCRIPTION with skelmar -Y and the options; it must be valid.
#   dictionary_is_valid.sh --refuse DTD DICTIONARY
#       DICTIONARY, written by hand, must be refused.
set -u
skelmar=$1 dtd=$2 input=$3
shift 3

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

command -v onsgmls >/dev/null 2>&1 ||
  fail "onsgmls is not installed; install the Debian package opensp" \
    "(scripts/install-missing test does)"

work=$(mktemp -d) || fail "cannot make a work directory"
trap 'rm -rf "$work"' EXIT
cp "$dtd" "$work/datadict.dtd" || fail "cannot copy $dtd"
echo '<!DOCTYPE DATA-DICTIONARY SYSTEM "datadict.dtd">' >"$work/doctype.sgm"

if [ "$skelmar" = --refuse ]; then
  cp "$input" "$work/dictionary.sgm" || fail "cannot copy $input"
  cd "$work" || fail "cannot enter $work"
  onsgmls -s -wall doctype.sgm dictionary.sgm >parser.out 2>&1 &&
    fail "onsgmls accepted $input"
  [ -s parser.out ] || fail "onsgmls refused $input without saying why"
  echo "ok: $input refused"
  exit 0
fi

cp "$input" "$work/description.skm" || fail "cannot copy $input"
cd "$work" || fail "cannot enter $work"
"$skelmar" -Y "$@" description.skm dictionary.sgm >skelmar.out 2>&1 ||
  fail "skelmar -Y $* ended with status $?: $(cat skelmar.out)"
onsgmls -s -wall doctype.sgm dictionary.sgm >parser.out 2>&1
status=$?
[ "$status" -eq 0 ] && [ ! -s parser.out ] ||
  fail "the dictionary of skelmar -Y $* is not valid (status $status):" \
    "$(cat parser.out)" "$(cat dictionary.sgm)"
echo "ok: skelmar -Y $* gives a valid dictionary"
