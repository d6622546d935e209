#!/bin/sh
# Random description files as XML DTDs: for every one, skelmar --xml must end with status 0 and
# write a DTD that xmllint reads without an error and without "not determinist", and that trang
# converts to RELAX NG and W3C XML Schema, whatever the description gets wrong. With -X the
# entity declarations alone must be sound in the same way. The lines of <DECLARATIONS> are
# copied as they stand, and some of them are SGML: there the DTD need not be sound, but
# skelmar --check --xml must report an error exactly when xmllint finds one in the DTD.
#
# usage: check_random_descriptions.sh SKELMAR GENERATOR SEED COUNT
set -u
skelmar=$1
generator=$2
seed=$3
count=$4
. "$(dirname "$0")/check_xml_dtd.sh"
need_xml_tools
make_work
"$generator" "$seed" "$count" "$work" || exit 1

failures=0
n=0
while [ "$n" -lt "$count" ]; do
  n=$((n + 1))
  case=case-$n
  rm -rf "$work/run" && mkdir "$work/run" || exit 1
  cp "$work/$case.skm" "$work/run/" || exit 1
  # The options, one to a line, as separate arguments.
  set --
  while IFS= read -r option; do set -- "$@" "$option"; done <"$work/$case.options"
  (cd "$work/run" && "$skelmar" --xml "$@" "$case" >skelmar.log 2>&1)
  status=$?
  problem=""
  if [ "$status" -ne 0 ]; then
    problem="skelmar ended with status $status"
  elif ! grep -q 'End of run' "$work/run/skelmar.log"; then
    problem="skelmar did not end its run"
  elif grep -qx -- -X "$work/$case.options"; then
    # The entity declarations alone: a DTD of their own, with one element to hold a document.
    printf '<!ELEMENT skelmar-entities EMPTY>\n' >>"$work/run/$case.dtd"
    grep -q '^<DECLARATIONS>' "$work/$case.skm" ||
      dtd_is_sound "$work/run" "$case" >"$work/run/sound.log" || problem="the entity declarations are not sound"
  else
    dtd_reads_clean "$work/run" "$case" >"$work/run/sound.log"
    clean=$?
    (cd "$work/run" && "$skelmar" --check --xml "$@" "$case" >check.log 2>&1)
    checked=$?
    if [ "$clean" -eq 0 ] && [ "$checked" -ne 0 ]; then
      problem="xmllint reads the DTD, but --check --xml reports an error"
    elif [ "$clean" -ne 0 ] && [ "$checked" -eq 0 ]; then
      problem="xmllint finds an error in the DTD, but --check --xml reports none"
    elif [ "$clean" -ne 0 ] && ! grep -q '^<DECLARATIONS>' "$work/$case.skm"; then
      problem="the DTD is not sound"
    elif [ "$clean" -eq 0 ]; then
      dtd_converts "$work/run" "$case" >"$work/run/sound.log" || problem="the DTD is not sound"
    fi
  fi
  if [ -n "$problem" ]; then
    failures=$((failures + 1))
    echo "FAIL: seed $seed, $case (skelmar --xml $*): $problem"
    cat "$work/run/sound.log" 2>/dev/null
    cat "$work/run/check.log" 2>/dev/null
    tail -5 "$work/run/skelmar.log"
    echo "--- $case.skm:"
    cat "$work/$case.skm"
    echo "--- $case.dtd:"
    cat "$work/run/$case.dtd" 2>/dev/null
    [ "$failures" -ge 3 ] && break
  fi
done
echo "$n random descriptions, $failures failed"
[ "$failures" -eq 0 ]
