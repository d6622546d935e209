#!/bin/sh
# The hostile inputs of make_inputs.sh against dtd2skm, skelmar --check and skelmar --check --xml.
# Each run must end with the status and the message of its row, within the programs' own limits:
# on a release build under an address-space limit of 1 GiB (ulimit -v), on a sanitizer build with
# a peak resident size under 4.5 GiB (the sanitizers reserve address space of their own, keep
# shadow memory and freed blocks, and the child stops at four times its resident limit; their
# stack-overflow report owns SIGSEGV, so the two rows that overflow the parser's stack run on the
# release build only). A generous timeout only catches a hang. No output of any run may hold the
# canary's text, and no run may leave a file anywhere in the scratch tree.
#   hostile_table.sh DTD2SKM SKELMAR RUNSTAT SANITIZED(0|1)
set -u
dtd2skm=$1 skelmar=$2 runstat=$3 sanitized=$4
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d) || exit 1
trap 'rm -rf "$scratch"' EXIT
sh "$here/make_inputs.sh" "$scratch/tree" || { echo "FAIL: the inputs could not be made"; exit 1; }
rows=$scratch/tree/rows
canary=$(cat "$scratch/tree/outside/canary.txt")
failed=0
listing() { (cd "$scratch/tree" && find . | LC_ALL=C sort); }
listing >"$scratch/before"

too_large='the DTD is too deep or too large for the parser (limits: 200 errors, 64 MiB of files read, 4 Mi characters in one entity'"'"'s text, 1 GiB of memory, 256 MiB of stack, 60 s of processor time)'
refused='lies outside the DTD'"'"'s folder and every folder that --allow names, and no catalog names it'
not_regular='as an entity: it is no regular file (a device, a pipe or a folder)'

# run PROGRAM ROW STATUS TEXT ARGS...: one run in the rows' folder, with standard input from
# /dev/null; its standard error holds TEXT, or nothing when TEXT is empty.
run() {
  what=$1 row=$2 want_status=$3 want_text=$4
  shift 4
  case $row in nested_groups* | parameter_entity_chain*) [ "$sanitized" = 1 ] && return ;; esac
  : >"$scratch/stats"
  (
    cd "$rows" || exit 99
    [ "$sanitized" = 1 ] || ulimit -v 1048576
    exec timeout 300 "$runstat" "$scratch/stats" "$@" </dev/null >"$scratch/out" 2>"$scratch/err"
  )
  status=$?
  [ "$status" = "$want_status" ] || { echo "FAIL $what $row: status $status, expected $want_status"; failed=1; }
  if [ -z "$want_text" ]; then
    [ ! -s "$scratch/err" ] || { echo "FAIL $what $row: messages where none were expected:"; head -c 2000 "$scratch/err"; failed=1; }
  elif ! grep -qF -- "$want_text" "$scratch/err"; then
    echo "FAIL $what $row: no \"$want_text\" among its messages:"
    head -c 2000 "$scratch/err"
    failed=1
  fi
  if grep -qF -- "$canary" "$scratch/out" "$scratch/err"; then echo "FAIL $what $row: the canary's text came out"; failed=1; fi
  rss=$(awk '{ print $2 }' "$scratch/stats")
  if [ "$sanitized" = 1 ] && [ "${rss:-0}" -gt 4718592 ]; then echo "FAIL $what $row: peak resident size $rss KB"; failed=1; fi
  listing >"$scratch/after"
  cmp -s "$scratch/before" "$scratch/after" || { echo "FAIL $what $row: files changed:"; diff "$scratch/before" "$scratch/after"; failed=1; }
}

dtd() { run dtd2skm "$1" "$2" "$3" "$dtd2skm" $4 "$1.dtd"; }
modular() { run "dtd2skm --modular" "$1" "$2" "$3" "$dtd2skm" --modular $4 "$1.dtd"; }
check() { run "skelmar --check" "$1" "$2" "$3" "$skelmar" --check $4 "$1.skm"; }
check_xml() { run "skelmar --check --xml" "$1.xml" "$2" "$3" "$skelmar" --check --xml $4 "$1.xml.skm"; }

# Row                          status  message
dtd nested_groups                1 "$too_large" ''
check nested_groups              1 "cannot check the DTD: $too_large" ''
check_xml nested_groups          1 'depth 129 too deep' ''
dtd parameter_entity_chain       1 "$too_large" ''
check parameter_entity_chain     1 "cannot check the DTD: $too_large" ''
check_xml parameter_entity_chain 0 '' ''
dtd element_chain                1 'stands at level 2046 of the outline, deeper than the 4095 characters of a description line reach' ''
check element_chain              0 '' ''
check_xml element_chain          0 '' ''
dtd entity_bomb                  1 "$too_large" ''
check entity_bomb                1 "cannot check the DTD: $too_large" ''
check_xml entity_bomb            1 'Detected an entity reference loop' ''
dtd long_entity_text             1 'the text of entity %t5 is longer than the 4 Mi characters that dtd2skm takes' ''
check long_entity_text           1 "cannot check the whole DTD: $too_large" ''
check_xml long_entity_text       1 'Detected an entity reference loop' ''
dtd many_errors                  1 'the parser stopped after 200 errors' ''
check many_errors                1 'cannot check the whole DTD: the parser stopped after 200 errors' ''
check_xml many_errors            1 'the XML DTD is not XML here' ''
dtd device_entity                1 "cannot read \"/dev/zero\" $not_regular" '--allow /dev'
check device_entity              1 "cannot read \"/dev/zero\" $not_regular" '--allow /dev'
check_xml device_entity          0 '' '--allow /dev'
dtd fifo_entity                  1 "entity.fifo\" $not_regular" ''
check fifo_entity                1 "entity.fifo\" $not_regular" ''
check_xml fifo_entity            0 '' ''
dtd stdin_entity                 1 "cannot read \"/dev/stdin\" $not_regular" '--allow /dev'
check stdin_entity               1 "cannot read \"/dev/stdin\" $not_regular" '--allow /dev'
check_xml stdin_entity           0 '' '--allow /dev'
dtd canary_by_path               1 "$refused" ''
check canary_by_path             1 "$refused" ''
check_xml canary_by_path         1 'the XML DTD is not XML here' ''
dtd canary_by_link               1 "$refused" ''
check canary_by_link             1 "$refused" ''
check_xml canary_by_link         1 'the XML DTD is not XML here' ''
dtd canary_by_formal_identifier  1 "$refused" ''
check canary_by_formal_identifier 1 "$refused" ''
check_xml canary_by_formal_identifier 1 'the XML DTD is not XML here' ''
dtd long_model                   0 'a: its content model takes 4694 characters, more than the 4032 that skelmar takes' ''
dtd long_exceptions              0 'a: its line, exceptions included, takes 4694 characters, more than the 4095 that skelmar'"'"'s reader takes whole' ''
# The same DTDs described with --modular: the same limits, and the one that is too deep for an
# outline is none for --modular, which defines every element at level 0.
modular nested_groups            1 "$too_large" ''
modular parameter_entity_chain   1 "$too_large" ''
modular element_chain            0 '' ''
modular entity_bomb              1 "$too_large" ''
modular long_entity_text         1 'the text of entity %t5 is longer than the 4 Mi characters that dtd2skm takes' ''
modular many_errors              1 'the parser stopped after 200 errors' ''
modular device_entity            1 "cannot read \"/dev/zero\" $not_regular" '--allow /dev'
modular fifo_entity              1 "entity.fifo\" $not_regular" ''
modular stdin_entity             1 "cannot read \"/dev/stdin\" $not_regular" '--allow /dev'
modular canary_by_path           1 "$refused" ''
modular canary_by_link           1 "$refused" ''
modular canary_by_formal_identifier 1 "$refused" ''
modular long_model               0 'a: its content model takes 4694 characters, more than the 4032 that skelmar takes' ''
modular long_exceptions          0 'a: its line, exceptions included, takes 4704 characters, more than the 4095 that skelmar'"'"'s reader takes whole' ''
# A file named on the command line that never ends: read up to the cap, then refused.
run dtd2skm dev_zero 1 'dtd2skm: /dev/zero holds more than the 64 MiB that dtd2skm reads' "$dtd2skm" /dev/zero
exit $failed
