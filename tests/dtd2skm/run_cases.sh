#!/bin/sh
# Runs every case folder under CASES: dtd2skm with the arguments of its "args" file, in a copy of
# the folder, must write exactly "stdout" and "stderr" (missing: empty) and end with "status"
# (missing: 0). The expected files are written by hand.
#   run_cases.sh DTD2SKM CASES
set -u
dtd2skm=$1 cases=$2
scratch=$(mktemp -d) || exit 1
trap 'rm -rf "$scratch"' EXIT
failed=0
for dir in "$cases"/*/; do
  name=$(basename "$dir")
  work=$scratch/$name
  cp -R "$dir" "$work"
  # shellcheck disable=SC2046 # the args file holds blank-separated words
  (cd "$work" && env -u SGML_CATALOG_FILES "$dtd2skm" $(cat args) >out 2>err; echo $? >rc)
  want_status=0
  [ -f "$dir/status" ] && want_status=$(cat "$dir/status")
  [ -f "$dir/stderr" ] || : >"$work/stderr"
  if ! cmp -s "$work/out" "$dir/stdout"; then
    echo "FAIL $name: standard output differs:"; diff "$dir/stdout" "$work/out" | head -20; failed=1
  fi
  if ! cmp -s "$work/err" "$work/stderr"; then
    echo "FAIL $name: standard error differs:"; diff "$work/stderr" "$work/err" | head -20; failed=1
  fi
  if [ "$(cat "$work/rc")" != "$want_status" ]; then
    echo "FAIL $name: status $(cat "$work/rc"), expected $want_status"; failed=1
  fi
done
exit $failed
