#!/bin/sh
# The round trip of one DTD: dtd2skm writes a description, skelmar -Q writes a DTD from it,
# onsgmls accepts that DTD, and dtd_compare finds it equal to the original element by element
# (content, exceptions, minimization, attributes) and in its entities, notations and short
# reference maps. When FILE holds a document instance after its DOCTYPE declaration (a line
# "]>" ends the declaration), onsgmls must find the instance valid against both DTDs.
# A file "compare.expected" beside FILE holds the differences dtd2skm reports as approximations;
# dtd_compare must then print exactly that. Exit 77 (skipped) when the parser cannot find the DTD
# that FILE names. With WRITE_CASE_FILES and CASE, FILE is the name of a file of that golden
# case; the case's files are written into a scratch folder first.
#   round_trip.sh DTD2SKM SKELMAR DTD_COMPARE FILE [WRITE_CASE_FILES CASE]
set -u
dtd2skm=$1 skelmar=$2 compare=$3 file=$4
export LC_ALL=C
scratch=$(mktemp -d) || exit 1
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL $(basename "$file"): $*"; exit 1; }
if [ $# -ge 6 ]; then
  mkdir "$scratch/case" && "$5" "$6" "$scratch/case" || fail "the files of $6 cannot be written"
  file=$scratch/case/$file
fi

if ! "$dtd2skm" "$file" >"$scratch/d.skm" 2>"$scratch/notes"; then
  if grep -q 'cannot open\|cannot generate system identifier\|cannot resolve' "$scratch/notes"; then
    echo "SKIP: the DTD of $file is not installed"; exit 77
  fi
  cat "$scratch/notes"; fail "dtd2skm failed"
fi
# skelmar runs with the options the description's first comment lines name, and then has
# nothing to say on standard error; --check with the same options has no finding at all.
options=$(sed -n "s/^; Run skelmar with \(.*\): .*/\1/p" "$scratch/d.skm")
[ -n "$options" ] || fail "the description names no skelmar options"
# shellcheck disable=SC2086 # the options are words as the comment gives them, quotes included
(cd "$scratch" && eval "\"\$skelmar\" $options d.skm d.dtd" >skelmar.out 2>skelmar.err) || fail "skelmar failed"
[ -s "$scratch/skelmar.err" ] && { cat "$scratch/skelmar.err"; fail "skelmar warned"; }
(cd "$scratch" && eval "\"\$skelmar\" $options --check d.skm" >check.out 2>check.err) ||
  { grep ': error: ' "$scratch/check.err"; fail "skelmar --check finds errors"; }
[ -s "$scratch/check.err" ] && { head -20 "$scratch/check.err"; fail "skelmar --check has findings"; }

if grep -q '^]>$' "$file"; then
  sed '1,/^]>$/d' "$file" >"$scratch/instance"
  onsgmls -s "$file" >"$scratch/o1" 2>&1 || { cat "$scratch/o1"; fail "the original document is not valid"; }
  cat "$scratch/d.dtd" "$scratch/instance" >"$scratch/regenerated.sgm"
  onsgmls -s "$scratch/regenerated.sgm" >"$scratch/o2" 2>&1 ||
    { cat "$scratch/o2"; fail "the document is not valid against skelmar's DTD"; }
else
  # A DTD without an instance: the only complaint may be the missing document element.
  onsgmls -s "$scratch/d.dtd" 2>&1 | grep -v ':E: no document element$' >"$scratch/o2"
  [ -s "$scratch/o2" ] && { cat "$scratch/o2"; fail "onsgmls rejects skelmar's DTD"; }
fi
expected=$(dirname "$file")/compare.expected
if [ -f "$expected" ]; then
  "$compare" --entities "$file" "$scratch/d.dtd" >"$scratch/compare" 2>&1
  diff "$expected" "$scratch/compare" || fail "the DTDs differ otherwise than expected"
else
  "$compare" --entities "$file" "$scratch/d.dtd" >"$scratch/compare" 2>&1 ||
    { cat "$scratch/compare"; fail "the DTDs differ"; }
fi
tail -n 1 "$scratch/compare"
