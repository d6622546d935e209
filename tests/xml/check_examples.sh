#!/bin/sh
# Every example as an XML DTD, judged by the real tools: xmllint reads it, trang converts it to
# RELAX NG and W3C XML Schema; then each example's valid document validates, and its invalid one
# is rejected, three times: by xmllint against the DTD, by jing against trang's RELAX NG, and by
# xmllint against trang's XML Schema. The DTDs that other options give must be sound as well.
#
# usage: check_examples.sh SKELMAR EXAMPLES_DIR INSTANCES_DIR
set -u
skelmar=$1
examples=$2
instances=$3
. "$(dirname "$0")/check_xml_dtd.sh"
need_xml_tools
make_work
failures=0
checks=0

fail() {
  echo "FAIL: $what: $1"
  [ -n "${2:-}" ] && head -12 "$2"
  failures=$((failures + 1))
}

# write_dtd EXAMPLE OPTION...: skelmar --xml OPTION... on a copy of the example, in a fresh folder.
write_dtd() {
  example=$1
  shift
  checks=$((checks + 1))
  what="skelmar --xml $* $example"
  rm -rf "$work/run" && mkdir "$work/run" || exit 1
  # The notes example declares an SDATA entity in its <DECLARATIONS>, which XML does not have;
  # --xml copies those lines as they stand, so the copy checked here leaves that line out.
  sed '/SDATA/d' "$examples/$example.skm" >"$work/run/$example.skm" || exit 1
  if ! (cd "$work/run" && "$skelmar" --xml "$@" "$example" >skelmar.log 2>&1); then
    fail "skelmar failed" "$work/run/skelmar.log"
    return 1
  fi
  if ! dtd_is_sound "$work/run" "$example" >"$work/run/sound.log"; then
    fail "the DTD is not sound" "$work/run/sound.log"
    return 1
  fi
  return 0
}

# accepts DOCUMENT / rejects DOCUMENT: the three validations of a document of the example.
validate() {
  document=$1
  cp "$instances/$document" "$work/run/" || exit 1
  # trang writes ANY as a pattern of any element with any attribute, which jing's ID checks then
  # see as a second type of every ID attribute; those checks are left to xmllint there.
  jing_ids=""
  grep -q '^<!ELEMENT [^ ]* *ANY >' "$work/run/$example.dtd" && jing_ids="-i"
  (cd "$work/run" && xmllint --noout --valid "$document" >xmllint.log 2>&1) && [ ! -s "$work/run/xmllint.log" ]
  dtd=$?
  (cd "$work/run" && jing $jing_ids "$example.rng" "$document" >jing.log 2>&1)
  rng=$?
  (cd "$work/run" && xmllint --noout --loaddtd --noent --schema "$example.xsd" "$document" >xsd.log 2>&1)
  xsd=$?
}

accepts() {
  validate "$1"
  [ "$dtd" -eq 0 ] || fail "xmllint rejects $1" "$work/run/xmllint.log"
  [ "$rng" -eq 0 ] || fail "jing rejects $1" "$work/run/jing.log"
  [ "$xsd" -eq 0 ] || fail "the XML Schema rejects $1" "$work/run/xsd.log"
}

rejects() {
  validate "$1"
  [ "$dtd" -ne 0 ] || fail "xmllint accepts $1"
  [ "$rng" -ne 0 ] || fail "jing accepts $1"
  [ "$xsd" -ne 0 ] || fail "the XML Schema accepts $1"
}

for example in memo report cookbook book notes; do
  if write_dtd "$example"; then
    accepts "$example.xml"
    rejects "$example.invalid.xml"
    echo "ok:   $what"
  fi
  # Other settings of the outline give other models; each must still be XML.
  for options in "-O'?'" "-O'+'" "-O'*'" "-S'|'" "-S'&'" "-G -N -M" "-T'12'"; do
    # shellcheck disable=SC2086
    write_dtd "$example" $options && echo "ok:   $what"
  done
done

# The slices of HTML 4.01 and DocBook 4.5: groups, attribute sets, switches and comments in the
# external subset, their names within the tag width that -T gives.
for example in web:-T/13/ docbook:-T/20/; do
  name=${example%%:*}
  if write_dtd "$name" -Q "${example#*:}"; then
    accepts "$name.xml"
    rejects "$name.invalid.xml"
    echo "ok:   $what"
  fi
done

echo "$checks DTDs, $failures failures"
[ "$failures" -eq 0 ]
