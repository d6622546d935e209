#!/bin/sh
# Writes the DTD of every example under each option set, puts a small document instance after
# it, and lets OpenSP's onsgmls parse the whole with all warnings on: it must print nothing and
# exit with status 0.
#
# usage: check_examples.sh SKELMAR EXAMPLES_DIR INSTANCES_DIR DTDMERGE
set -u
skelmar=$1
examples=$2
instances=$3
dtdmerge=$4
. "$(dirname "$0")/../common/check_steps.sh"
need_tools onsgmls:opensp
make_work
failures=0
checks=0

# instance_path NAME: instances/NAME, or the example document NAME when it is written examples/NAME.
instance_path() {
  case $1 in
    examples/*) echo "$examples/${1#examples/}" ;;
    *) echo "$instances/$1" ;;
  esac
}

# write_dtd EXAMPLE [OPTION...]: skelmar OPTION... EXAMPLE.skm into out.dtd; false (after saying
# so) when skelmar fails.
write_dtd() {
  example=$1
  shift
  rm -f "$work/out.dtd" "$work/doc.sgm"
  cp "$examples/$example.skm" "$work/" || exit 1
  if ! (cd "$work" && "$skelmar" "$@" "$example.skm" out.dtd >skelmar.log 2>&1); then
    echo "FAIL: $what: skelmar failed"
    cat "$work/skelmar.log"
    failures=$((failures + 1))
    return 1
  fi
}

# check EXAMPLE INSTANCE [OPTION...]: skelmar OPTION... EXAMPLE.skm, then onsgmls on the DTD
# followed by the instance (see instance_path).
check() {
  example=$1
  instance=$2
  shift 2
  checks=$((checks + 1))
  what="skelmar $* $example.skm + $instance"
  write_dtd "$example" "$@" || return
  parse "$work/out.dtd" "$(instance_path "$instance")"
}

# check_rejected EXAMPLE INSTANCE [OPTION...]: as check, but the instance breaks a rule of the
# DTD: onsgmls must end with a non-zero status and report an error (a message of type E).
check_rejected() {
  example=$1
  instance=$2
  shift 2
  checks=$((checks + 1))
  what="skelmar $* $example.skm + $instance (to be rejected)"
  write_dtd "$example" "$@" || return
  cat "$work/out.dtd" "$(instance_path "$instance")" >"$work/doc.sgm" || exit 1
  output=$(cd "$work" && LC_ALL=C onsgmls -s doc.sgm 2>&1)
  status=$?
  if [ "$status" -eq 0 ] || ! printf '%s\n' "$output" | grep -q ':E: '; then
    echo "FAIL: $what: onsgmls exit status $status, no error reported"
    echo "$output"
    failures=$((failures + 1))
    return
  fi
  echo "ok:   $what"
}

# parse DTD INSTANCE: onsgmls on the two files as one document must print nothing and succeed.
parse() {
  cat "$1" "$2" >"$work/doc.sgm" || exit 1
  output=$(cd "$work" && onsgmls -s -wall doc.sgm 2>&1)
  status=$?
  if [ "$status" -ne 0 ] || [ -n "$output" ]; then
    echo "FAIL: $what: onsgmls exit status $status"
    echo "$output"
    failures=$((failures + 1))
    return
  fi
  echo "ok:   $what"
}

# The instances are valid for the models that the default separator gives; making every child
# optional (-O) and the end-tag minimization (-M) keep them valid.
for example in memo report cookbook; do
  check "$example" "$example.sgm"
  check "$example" "$example.sgm" -C
  check "$example" "$example.sgm" -P
  check "$example" "$example.sgm" -M
  check "$example" "$example.sgm" "-O'?'"
done

# A blank line in the memo's body is mapped to a <p> start-tag by the short-reference block.
check memo memo.shortref.sgm -P
check memo memo.shortref.sgm -C -P -M

# With the bar as separator every group is a choice, so these instances pick one member each.
# cookbook.skm is not run this way: its lone EMPTY, CDATA, RCDATA and ANY children become the
# content keyword only after a comma, so with -S'|' they are written as groups such as (EMPTY),
# which the parser takes for undefined elements.
check memo memo.bar.sgm "-S'|'" "-O'+'"
check report report.bar.sgm "-S'|'" "-O'+'"

# check_merged EXAMPLE INSTANCE: skelmar -G EXAMPLE, then dtdmerge puts the parameter entities of
# entity.ent after the doctype line; the merged DTD (and only it) must pass with the instance,
# which is one of the examples.
check_merged() {
  example=$1
  instance=$2
  checks=$((checks + 1))
  what="skelmar -G $example.skm | dtdmerge + $instance"
  rm -f "$work"/*.dtd "$work/entity.ent" "$work/doc.sgm"
  cp "$examples/$example.skm" "$work/" || exit 1
  if ! (cd "$work" && "$skelmar" -G "$example" >skelmar.log 2>&1 &&
        "$dtdmerge" "$example.dtd" >merged.dtd 2>dtdmerge.log); then
    echo "FAIL: $what: skelmar or dtdmerge failed"
    cat "$work/skelmar.log" "$work/dtdmerge.log"
    failures=$((failures + 1))
    return
  fi
  parse "$work/merged.dtd" "$examples/$instance"
}

check_merged book book-doc.sgm

# The notes leave out the end tags of p and li, which their <MINIMIZATION> lines allow, and use
# the notation, the NDATA entity and the SDATA entity of their <DECLARATIONS>. -M gives every
# other element " - o " as well, which keeps the document valid. A document that leaves out the
# end tag of the title, still declared "- -", is rejected.
check notes examples/notes-doc.sgm
check notes examples/notes-doc.sgm -C
check notes examples/notes-doc.sgm -M
check_rejected notes notes.title-end-omitted.sgm

# The slices of HTML 4.01 and DocBook 4.5, built with groups, attribute sets, switches and
# comments: their documents are valid; with the sidebar module switched off in the description,
# DocBook's document, which holds a sidebar, is rejected.
check web examples/web-doc.sgm -Q -T/13/
check docbook examples/docbook-doc.sgm -Q -T/20/
sed 's/^%sidebar.module "INCLUDE"$/%sidebar.module "IGNORE"/' "$examples/docbook.skm" >"$work/nosidebar.skm"
checks=$((checks + 1))
what="skelmar nosidebar.skm (the module switched off) + docbook-doc.sgm (to be rejected)"
if (cd "$work" && "$skelmar" -Q -T/20/ nosidebar.skm out.dtd >skelmar.log 2>&1); then
  cat "$work/out.dtd" "$examples/docbook-doc.sgm" >"$work/doc.sgm"
  if (cd "$work" && LC_ALL=C onsgmls -s doc.sgm 2>&1 | grep -q ':E: element "SIDEBAR" undefined'); then
    echo "ok:   $what"
  else
    echo "FAIL: $what: onsgmls does not reject the sidebar"
    failures=$((failures + 1))
  fi
else
  echo "FAIL: $what: skelmar failed"
  failures=$((failures + 1))
fi

echo "$checks checks, $failures failed"
[ "$failures" -eq 0 ]
