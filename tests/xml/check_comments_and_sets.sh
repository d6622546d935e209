#!/bin/sh
# Comment lines and attribute sets in the XML DTD, judged by xmllint: comment lines whose text
# holds "--" or ends with "-" (which xmllint rejects as they stand, the first check shows), and
# attribute lists whose sets give an element an attribute it has already or a second ID. The XML
# DTD must read without an error under validation, with no attribute "already defined" and no
# element with more than one ID attribute, and a document that uses every element must validate.
#
# usage: check_comments_and_sets.sh SKELMAR
set -u
skelmar=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
. "$(dirname "$0")/check_xml_dtd.sh"
. "$(dirname "$0")/count_failures.sh"
need_tools xmllint:libxml2-utils
make_work
cat >"$work/doc.skm" <<'SKM'
<!-- The head -- of the DTD -->
doc
<!-- ends with a hyphen--->
  p
<!-- ---- and - alone -->
  q
<!---->
<!-- -->
  r
<ATTRIBUTES>
<!-- Attributes -- the core ones-->
%core
  id ID #IMPLIED
  class
%i18n lang dir
%attrs %core %i18n
doc
  %attrs
  class
  key ID #IMPLIED
p
  name ID #REQUIRED
  %core
q
  lang
  %attrs
r
  %i18n
  %core
  %attrs
<!-- at the end--->
SKM

# The judge: the comments as the description writes them are no XML.
grep '^<!--.*-->$' "$work/doc.skm" >"$work/comments.txt"
rejected=0
while IFS= read -r comment; do
  printf '%s\n' "$comment" >"$work/raw.dtd"
  printf '<!DOCTYPE doc SYSTEM "raw.dtd" [<!ELEMENT doc EMPTY>]>\n<doc/>\n' >"$work/raw.xml"
  text=${comment#<!--}
  text=${text%-->}
  case $text in
    *--* | *-)
      if (cd "$work" && xmllint --noout --valid raw.xml >/dev/null 2>&1); then
        fail "xmllint takes the comment $comment as it stands"
      else
        rejected=$((rejected + 1))
      fi ;;
  esac
done <"$work/comments.txt"
[ "$rejected" -eq 5 ] || fail "xmllint rejected $rejected of the 5 comments that XML cannot hold"

if ! (cd "$work" && "$skelmar" --xml -Q doc >skelmar.log 2>&1); then
  fail "skelmar --xml failed" "$work/skelmar.log"
elif ! dtd_reads_clean "$work" doc >"$work/clean.log"; then
  fail "the XML DTD does not read clean" "$work/clean.log"
else
  if grep -e 'already defined' -e 'ID attribute' "$work/doc-probe.log" >"$work/twice.log"; then
    fail "xmllint finds an attribute given twice or a second ID" "$work/twice.log"
  fi
  printf '<!DOCTYPE doc SYSTEM "doc.dtd">\n<doc id="d" key="k"><p name="n" id="i"/><q lang="en" id="q1"/><r id="r1" lang="de"/></doc>\n' >"$work/use.xml"
  (cd "$work" && xmllint --noout --valid use.xml) >"$work/use.log" 2>&1 || fail "a document of the DTD does not validate" "$work/use.log"
fi

[ "$failures" -eq 0 ] && echo "comments and attribute sets: the XML DTD reads clean"
[ "$failures" -eq 0 ]
