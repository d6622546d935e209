#!/bin/sh
# The proof that dtd2skm --modular keeps a DTD's structure, one measure a run, for one DTD named
# by its public identifier through a made-up prolog (`<!DOCTYPE ROOT PUBLIC "PUBLIC-ID">`).
# Every measure first has dtd2skm --modular write the description and skelmar write the DTD back
# from it with the options the description's header names, in a folder that holds nothing but
# the description, with no catalog in reach (SGML_CATALOG_FILES and XML_CATALOG_FILES empty).
#
#   modular_proof.sh MEASURE DTD2SKM SKELMAR DTD_COMPARE XML_DTD_DUMP MODULAR_FACTS
#                    NAME KIND ROOT PUBLIC-ID SYSTEM-IDS PACKAGE...
#
# KIND is sgml or xml. SYSTEM-IDS: for xml, the system identifiers that documents name the DTD
# by (a list separated by blanks, or "-"), as in xml_round_trip.sh; for sgml, "doctype" when the
# documents that give only the document type name (`<!DOCTYPE linuxdoc SYSTEM>`) are this
# DTD's too, else "-". PACKAGE...: for xml, the Debian packages whose documents are checked.
#
# MEASURE:
#   round_trip  every declaration the same after expansion (dtd_compare --entities for SGML,
#               xml_dtd_dump for XML), and every document Debian ships for the DTD gets the same
#               verdict against the regenerated DTD as against the original (documents.sh)
#   entities    of the original's parameter entities referenced from two or more declarations
#               (switches aside), >= 90 % declared in the regenerated DTD and >= 90 % of their
#               references kept (modular_facts uses, which says what a reference counts)
#   switches    every switch of the original is a line `%NAME "INCLUDE"` or `%NAME "IGNORE"` of
#               the description with the keyword in effect (or an <IF> line that declares it,
#               `<IF %NAME "INCLUDE">`), and flipping a few of them (the first
#               two IGNORE switches, the first switch named *.module, *.element and *.attlist) in
#               the description and in the original gives the same expanded element,
#               attribute-list and entity declarations and the same errors from onsgmls (with
#               the SGML declaration for XML for an XML DTD)
#   all_switches  the same for every switch, MODULAR_PROOF_JOBS (default 8) at a time; prints
#               each flip that differs otherwise than the unflipped DTDs do
#   shape       the description has no more lines than the files the parser read have non-blank
#               lines, and no line of the outline is indented more than 16 levels
#   alone       the regenerated DTD declares its elements and attribute lists itself: any file it
#               reads holds other declarations only (entity sets)
#   check       skelmar --check with the header's options finds no error; the warnings are
#               printed by kind, with their counts
# Exit 77 (skipped) when the DTD is not installed, or dtd2skm does not know --modular.
set -u
measure=$1 dtd2skm=$2 skelmar=$3 compare=$4 dump=$5 facts=$6 row=$7 kind=$8 root=$9
shift 9
public=$1 systems=$2
shift 2
export LC_ALL=C
here=$(cd "$(dirname "$0")" && pwd)
. "$here/documents.sh"
fail() { echo "FAIL $row $measure: $*"; exit 1; }
# The option that makes dtd2skm keep the structure; MODULAR_PROOF_OPTION= runs the measures on
# the expanded description, which the entities and shape measures must reject.
modular=${MODULAR_PROOF_OPTION---modular}
xml_flag=
[ "$kind" = xml ] && xml_flag=--xml

if [ -n "${MODULAR_PROOF_WORK:-}" ]; then
  # One flip of an all_switches run, in the folder the run prepared.
  work=$MODULAR_PROOF_WORK
  options=$(cat "$work/options")
else
  work=$(mktemp -d) || exit 1
  # MODULAR_PROOF_KEEP=1 keeps the folder, for a look at what a measure found.
  if [ -n "${MODULAR_PROOF_KEEP:-}" ]; then echo "work folder: $work"; else trap 'rm -rf "$work"' EXIT; fi
  prolog=$work/prolog.$kind
  printf '<!DOCTYPE %s PUBLIC "%s">\n' "$root" "$public" >"$prolog"
  # shellcheck disable=SC2086 # the option, or none
  if ! "$dtd2skm" $modular "$prolog" >"$work/d.skm" 2>"$work/notes"; then
    if grep -q 'cannot open\|cannot generate system identifier\|cannot resolve' "$work/notes"; then
      echo "SKIP: $public is not installed"; exit 77
    fi
    if grep -q "unknown option $modular" "$work/notes"; then
      echo "SKIP: this dtd2skm has no $modular"; exit 77
    fi
    head -20 "$work/notes"; fail "dtd2skm failed"
  fi
  options=$(sed -n "s/^; Run skelmar with \(.*\): .*/\1/p" "$work/d.skm")
  [ -n "$options" ] || fail "the description names no skelmar options"
  [ "$kind" = xml ] && case $options in *--xml*) ;; *) fail "the description does not name --xml: $options" ;; esac
  printf '%s\n' "$options" >"$work/options"
  mkdir "$work/alone" && cp "$work/d.skm" "$work/alone/d.skm"
fi

# skelmar_alone DIR: skelmar writes DIR/d.dtd from DIR/d.skm alone (DIR holds nothing else).
skelmar_alone() {
  # shellcheck disable=SC2086 # the options are words as the comment gives them, quotes included
  (cd "$1" && SGML_CATALOG_FILES='' XML_CATALOG_FILES='' eval "\"\$skelmar\" $options d.skm d.dtd" \
    >skelmar.out 2>skelmar.err) || { head -20 "$1/skelmar.err"; return 1; }
}

# parser_errors FILE: the errors onsgmls finds in the DTD of FILE (a prolog, or skelmar's SGML
# DTD), one a line, places aside, sorted; for XML with the SGML declaration for XML. All of them
# (-E 0): the regenerated DTD declares in another order, so the first 200 are other ones.
parser_errors() {
  if [ "$kind" = sgml ]; then
    onsgmls -E 0 -s "$1" 2>&1
  else
    SP_CHARSET_FIXED=YES SP_ENCODING=XML onsgmls -E 0 -s -wxml /usr/share/xml/declaration/xml.dcl "$1" 2>&1
  fi | grep -E '^onsgmls:([^:]*:[0-9]+:[0-9]+:)?E: ' | sed -E 's/^onsgmls:[^:]*:[0-9]+:[0-9]+:/onsgmls:/' | sort
}

# differences ORIGINAL REGENERATED OUT: the declarations (element, attribute-list, entity) that
# differ between the two DTDs, parameter entities expanded, one a line into OUT, as dtd_compare
# --entities --as-tokens (SGML) or a diff of xml_dtd_dump's lists (XML) tells them. Status 0 when
# there is none, 1 when there are (for XML, when libxml2 reads one DTD and not the other), 2 when
# the parser found errors in both (SGML: in either), so that only their errors can be compared.
differences() {
  if [ "$kind" = sgml ]; then
    "$compare" --entities --as-tokens "$1" "$2" >"$3.all" 2>&1
    status=$?
    sed '$d' "$3.all" >"$3"
    return $status
  fi
  unread=
  "$dump" "" "$1" >"$3.original" 2>"$3.original.err" || unread="$unread original"
  "$dump" "" "$2" >"$3.regenerated" 2>"$3.regenerated.err" || unread="$unread regenerated"
  grep -v 'modular-proof\.original' "$3.original" | diff - "$3.regenerated" | grep '^[<>]' >"$3"
  case $unread in
    " original regenerated") return 2 ;;
    ?*) echo "libxml2 cannot read the$unread DTD: $(grep error "$3.${unread# }.err" | head -1)" >"$3"; return 1 ;;
  esac
  [ ! -s "$3" ]
}

# The lines of a description that declare a switch: an entity line `%NAME "KEYWORD"` and an
# <IF> line that declares the switch it opens, `<IF %NAME "KEYWORD">` (quotes double or single).
# switch_lines prints "NAME KEYWORD FORM" for each, FORM "entity" or "if".
switch_program='
  function switch_keyword(text) {
    if (text ~ /^"(INCLUDE|IGNORE)"$/ || text ~ /^\047(INCLUDE|IGNORE)\047$/) return substr(text, 2, length(text) - 2)
    return ""
  }
  function parse(line) {
    form = ""
    if (line ~ /^%[^ ]+ [^ ]+$/) { split(line, w, " "); name = substr(w[1], 2); form = "entity" }
    else if (line ~ /^<IF %[^ ]+ [^ ]+>$/) { split(substr(line, 5, length(line) - 5), w, " "); name = substr(w[1], 2); form = "if" }
    else return 0
    sub(/;$/, "", name)
    quoted = w[2]
    word = switch_keyword(quoted)
    return word != ""
  }'
switch_lines() {
  awk "$switch_program"' parse($0) { print name, word, form }' "$1"
}

# flip NAME KEYWORD: the switch NAME, whose keyword in effect is KEYWORD, takes the other one in
# the description (its first line `%NAME "KEYWORD"`) and in the original (declared first, in the
# internal subset of a made-up prolog; for XML in a DTD file that declares it and then reads the
# original); both must give the same declarations and the same parser errors. Prints one line,
# which says whether they do; a flip whose declarations differ only where the unflipped DTDs
# differ is told so (it still fails).
flip() {
  switch=$1 keyword=$2
  other=INCLUDE
  [ "$keyword" = INCLUDE ] && other=IGNORE
  dir=$work/flip-$switch
  rm -rf "$dir" && mkdir "$dir" || return 1
  awk -v flipped="$switch" -v keyword="$keyword" -v other="$other" "$switch_program"'
    !done && parse($0) && name == flipped && word == keyword {
      i = index($0, quoted); print substr($0, 1, i) other substr($0, i + length(quoted) - 1); done = 1; next
    }
    { print }' "$work/d.skm" >"$dir/d.skm"
  skelmar_alone "$dir" >"$dir/skelmar.fail" || { echo "$switch $other: skelmar failed: $(head -1 "$dir/skelmar.fail")"; return 1; }
  if [ "$kind" = sgml ]; then
    original=$dir/original.sgm
    printf '<!DOCTYPE %s PUBLIC "%s" [\n<!ENTITY %% %s "%s">\n]>\n' "$root" "$public" "$switch" "$other" >"$original"
    prolog=$original regenerated_prolog=$dir/d.dtd
  else
    # libxml2 reads the declarations from a DTD file; onsgmls reads the prologs.
    original=$dir/original.dtd
    printf '<!ENTITY %% %s "%s">\n<!ENTITY %% modular-proof.original PUBLIC "%s" "%s">\n%%modular-proof.original;\n' \
      "$switch" "$other" "$public" "$(cat "$work/original-path")" >"$original"
    prolog=$dir/original.xml regenerated_prolog=$dir/regenerated.xml
    printf '<!DOCTYPE %s PUBLIC "%s" [\n<!ENTITY %% %s "%s">\n]>\n' "$root" "$public" "$switch" "$other" >"$prolog"
    printf '<!DOCTYPE %s SYSTEM "d.dtd">\n' "$root" >"$regenerated_prolog"
  fi
  # Status 2: the parser found errors; the errors below must then be the same.
  differences "$original" "$dir/d.dtd" "$dir/differences"
  if [ $? = 1 ]; then
    sort -u "$dir/differences" >"$dir/differences.sorted"
    sort -u "$work/base.differences" >"$dir/base.sorted"
    if [ -z "$(comm -23 "$dir/differences.sorted" "$dir/base.sorted")" ]; then
      echo "$switch $other: the declarations differ only as the unflipped DTDs do"
    else
      echo "$switch $other: the declarations differ: $(head -1 "$dir/differences")"
    fi
    return 1
  fi
  parser_errors "$prolog" >"$dir/m1"
  parser_errors "$regenerated_prolog" >"$dir/m2"
  cmp -s "$dir/m1" "$dir/m2" ||
    { echo "$switch $other: the parser errors differ: $(diff "$dir/m1" "$dir/m2" | grep '^[<>]' | head -1)"; return 1; }
  echo "$switch $other: the same ($(wc -l <"$dir/m1") parser errors)"
  rm -rf "$dir"
}

case $measure in flip:*)
  rest=${measure#flip:}
  flip "${rest%:*}" "${rest##*:}"
  exit
esac

skelmar_alone "$work/alone" || fail "skelmar failed on the description alone"
regenerated=$work/alone/d.dtd
if [ -s "$work/alone/skelmar.err" ]; then
  echo "skelmar's messages: $(wc -l <"$work/alone/skelmar.err") lines, the first ones:"
  head -5 "$work/alone/skelmar.err"
fi
if [ "$kind" = xml ]; then
  XML_CATALOG_FILES=${XML_CATALOG_FILES:-/etc/xml/catalog} xmlcatalog --noout "" "$public" 2>/dev/null |
    sed 's|^file://||' | head -n 1 >"$work/original-path"
  [ -f "$(cat "$work/original-path")" ] || fail "no XML catalog maps $public to a file"
fi

case $measure in
round_trip)
  if [ "$kind" = sgml ]; then
    "$compare" --entities --as-tokens "$work/prolog.sgml" "$regenerated" >"$work/compare" 2>&1 ||
      { head -20 "$work/compare"; fail "the expanded declarations differ"; }
    figure=$(tail -n 1 "$work/compare")
    onsgmls -s "$regenerated" 2>&1 | grep -v ':E: no document element$' >"$work/onsgmls"
    [ -s "$work/onsgmls" ] && { head -10 "$work/onsgmls"; fail "onsgmls rejects the regenerated DTD"; }
    sgml_documents "$work/all-documents"
    catalog_public=$work/catalog-public catalog_doctype=$work/catalog-doctype
    sgml_catalog_for "$regenerated" "$root" "$public" "$catalog_public"
    sgml_catalog_for "$regenerated" "$root" "" "$catalog_doctype"
    total=0 same=0 valid=0
    while IFS="$(printf '\037')" read -r doctype doc_public path; do
      if [ "$doc_public" = "$public" ]; then catalog=$catalog_public
      elif [ -z "$doc_public" ] && [ "$systems" = doctype ] && [ "$doctype" = "$root" ]; then catalog=$catalog_doctype
      else continue
      fi
      total=$((total + 1))
      doc=$work/doc$total.$(basename "$path" .gz | sed 's/.*\.//')
      zcat -f "$path" >"$doc"
      if same_sgml_verdict "$doc" "$catalog" >"$work/difference"; then
        same=$((same + 1))
        [ "$s1" = 0 ] && valid=$((valid + 1))
      else
        echo "DIFFERENT $path: status $s1 against the original, $s2 against the regenerated DTD"
        cat "$work/difference"
      fi
      rm -f "$doc" "$doc".*
    done <"$work/all-documents"
    echo "$row: $figure; $total documents, $same with the same verdict ($valid valid against both)"
    [ "$same" = "$total" ] || fail "documents get another verdict"
  else
    "$dump" "$public" "$(cat "$work/original-path")" >"$work/original.dump" 2>"$work/dump.err" ||
      { head "$work/dump.err"; fail "xml_dtd_dump cannot read the original"; }
    "$dump" "" "$regenerated" >"$work/regenerated.dump" 2>>"$work/dump.err" ||
      { head "$work/dump.err"; fail "xml_dtd_dump cannot read the regenerated DTD"; }
    diff "$work/original.dump" "$work/regenerated.dump" >"$work/dump.diff" ||
      { head -20 "$work/dump.diff"; fail "the expanded declarations differ"; }
    . "$here/../xml/check_xml_dtd.sh"
    cp "$regenerated" "$work/regenerated.dtd"
    dtd_reads_clean "$work" regenerated || fail "xmllint rejects the regenerated DTD"
    system_catalogs=${XML_CATALOG_FILES:-/etc/xml/catalog}
    xml_catalog_for "$regenerated" "$public" "$systems" "$work/regenerated.xml"
    xml_documents "$work/documents" "$root" "$public" "$systems" "$@"
    total=0 valid=0 same=0
    while IFS= read -r path; do
      total=$((total + 1))
      zcat -f "$path" >"$work/doc.xml"
      xml_verdict "$work/doc.xml" "$system_catalogs" "$work/regenerated.xml" >"$work/verdict"
      case $? in
        0) valid=$((valid + 1)) same=$((same + 1)) ;;
        2) echo "not valid against the original, left out: $path" ;;
        *) valid=$((valid + 1)); echo "DIFFERENT: $path"; cat "$work/verdict" ;;
      esac
    done <"$work/documents"
    echo "$row: $(wc -l <"$work/original.dump") declarations the same; $total documents, $valid valid" \
      "against the original, $same of them valid against the regenerated DTD with the same tree"
    [ "$same" = "$valid" ] || fail "documents get another verdict"
  fi
  ;;
entities)
  # shellcheck disable=SC2086 # --xml or nothing
  "$facts" $xml_flag uses "$work/prolog.$kind" "$regenerated" || fail "too few parameter entities kept"
  ;;
switches | all_switches)
  # shellcheck disable=SC2086 # --xml or nothing
  "$facts" $xml_flag switches "$work/prolog.$kind" >"$work/switches" || fail "modular_facts cannot read the original"
  switch_lines "$work/d.skm" >"$work/switch-lines"
  awk '{ print $1, $2 }' "$work/switch-lines" | sort -u >"$work/declared-switches"
  sort -u "$work/switches" | comm -23 - "$work/declared-switches" >"$work/missing-switches"
  missing=$(wc -l <"$work/missing-switches")
  sed 's/^\([^ ]*\) \(.*\)$/no line %\1 "\2"/' "$work/missing-switches" | head -n 10
  count=$(wc -l <"$work/switches")
  echo "$row: $count switches, $missing without their line in the description; $(grep -c ' entity$' \
    "$work/switch-lines") entity lines and $(grep -c ' if$' "$work/switch-lines") <IF> lines declare switches"
  [ "$missing" = 0 ] || fail "switches without their line"
  if [ "$kind" = sgml ]; then base=$work/prolog.sgml; else base=$(cat "$work/original-path"); fi
  differences "$base" "$regenerated" "$work/base.differences"
  if [ "$measure" = switches ]; then
    {
      grep ' IGNORE$' "$work/switches" | head -n 2
      for suffix in module element attlist; do grep "^[^ ]*\\.$suffix " "$work/switches" | head -n 1; done
    } | awk '!seen[$0]++' >"$work/flips"
    while read -r switch keyword; do flip "$switch" "$keyword"; done <"$work/flips" >"$work/flipped"
    cat "$work/flipped"
  else
    sed 's/^\([^ ]*\) \(.*\)$/flip:\1:\2/' "$work/switches" >"$work/flips"
    # shellcheck disable=SC2016 # expanded by the shell that xargs starts
    MODULAR_PROOF_WORK=$work xargs -P "${MODULAR_PROOF_JOBS:-8}" -I '{}' \
      sh "$0" '{}' "$dtd2skm" "$skelmar" "$compare" "$dump" "$facts" "$row" "$kind" "$root" "$public" "$systems" \
      <"$work/flips" >"$work/flipped"
    grep -v -e ': the same (' -e 'only as the unflipped' "$work/flipped" | sort
  fi
  bad=$(($(wc -l <"$work/flips") - $(grep -c ': the same (' "$work/flipped")))
  inherited=$(grep -c 'only as the unflipped' "$work/flipped")
  echo "$row: $(wc -l <"$work/flips") switches flipped, $bad giving other declarations or messages than the" \
    "original ($inherited of them only as the unflipped DTDs differ)"
  [ "$bad" = 0 ] || fail "flipped switches differ"
  ;;
shape)
  # shellcheck disable=SC2086 # --xml or nothing
  "$facts" $xml_flag files "$work/prolog.$kind" >"$work/files" || fail "modular_facts cannot read the original"
  [ -s "$work/files" ] || fail "modular_facts names no file the parser read"
  original_lines=0
  while IFS= read -r file; do
    original_lines=$((original_lines + $(grep -c '[^[:space:]]' "$file")))
  done <"$work/files"
  lines=$(wc -l <"$work/d.skm")
  # The outline: the lines before the first marker and those after <ELEMENTS> and <GROUPS>; a
  # comment, <IF> and <ENDIF> line is none of its lines.
  awk '
    BEGIN { outline = 1 }
    /^<(ELEMENTS|GROUPS)>$/ { outline = 1; next }
    /^<[A-Z]+>$/ { outline = 0; next }
    /^;/ || /^[ ]*<!--/ || /^<IF[ >]/ || /^<ENDIF/ { next }
    outline {
      match($0, /^ */)
      if (RLENGTH > deepest) { deepest = RLENGTH; at = NR }
      if (RLENGTH > 32) over++
    }
    END { printf "%d %d %d\n", deepest, at, over }' "$work/d.skm" >"$work/indent"
  read -r deepest at over <"$work/indent"
  echo "$row: $lines description lines, $original_lines non-blank lines in the $(wc -l <"$work/files") files" \
    "the parser read; deepest outline line indented $deepest blanks (line $at), $over lines deeper than 32"
  [ "$lines" -le "$original_lines" ] || fail "the description is longer than the original"
  [ "$over" = 0 ] || fail "outline lines indented more than 16 levels"
  ;;
alone)
  for file in "$work/alone"/* "$work/alone"/.[!.]*; do
    case ${file##*/} in d.skm | d.dtd | skelmar.out | skelmar.err | '*' | '.[!.]*') ;; *) fail "skelmar wrote $file" ;; esac
  done
  # shellcheck disable=SC2086 # --xml or nothing
  "$facts" $xml_flag homes "$regenerated" || fail "the regenerated DTD reads declarations from other files"
  ;;
check)
  (cd "$work/alone" && SGML_CATALOG_FILES='' XML_CATALOG_FILES='' eval "\"\$skelmar\" $options --check d.skm" \
    >check.out 2>check.err)
  status=$?
  errors=$(grep -c ': error: ' "$work/alone/check.err")
  warnings=$(grep -c ': warning: ' "$work/alone/check.err")
  echo "$row: skelmar $options --check: status $status, $errors errors, $warnings warnings"
  # A kind: the text of the warning with quoted names and numbers taken out, up to its first colon.
  sed -n 's/^[^:]*:[0-9]*:[0-9]*: warning: //p' "$work/alone/check.err" |
    sed -e "s/'[^']*'/'_'/g" -e 's/[0-9][0-9]*/N/g' -e 's/: .*//' | sort | uniq -c | sort -rn
  if [ "$errors" != 0 ] || [ "$status" != 0 ]; then grep ': error: ' "$work/alone/check.err" | head -10; fail "errors"; fi
  ;;
*)
  echo "unknown measure $measure"; exit 2
  ;;
esac
