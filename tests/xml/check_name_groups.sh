#!/bin/sh
# Name groups given by references, a declared content given by a reference and a reference in a
# declared value's group, judged by the parsers: the SGML DTD (one declaration and one attribute
# list for each name group) must read silently in onsgmls and a document that uses every element
# must validate; the XML DTD (one declaration and list for each element of a name group, the
# value groups' references kept) must read clean in xmllint and the same document must validate.
#
# usage: check_name_groups.sh SKELMAR
set -u
skelmar=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
. "$(dirname "$0")/check_xml_dtd.sh"
. "$(dirname "$0")/count_failures.sh"
need_tools xmllint:libxml2-utils onsgmls:opensp
make_work
cat >"$work/doc.skm" <<'SKM'
doc
  (%heading|
  p|
  style|
  br)*
<GROUPS>
%heading h1|h2
%fontstyle tt|i
%phrase em
%inline #PCDATA|%fontstyle|%phrase
<ELEMENTS>
(%heading) (%inline)*
(%fontstyle|%phrase) (%inline)*
p (%inline)*
style %StyleSheet
br %Empty
<ATTRIBUTES>
%heading
  align (left|right) #IMPLIED
(%fontstyle|%phrase) class
p
  format (%notation.class;) #IMPLIED
<MINIMIZATION>
(%heading) - O
<ENTITIES>
%StyleSheet "CDATA"
%Empty "EMPTY"
%local.notation.class ""
%notation.class "gif| png %local.notation.class;"
SKM

# One document for both: every tag given, so that the SGML minimization plays no part.
body='<doc><h1 align="left">a<tt class="c">b</tt></h1><h2>c<em>d</em><i>e</i></h2><p format="png">f</p><style>s</style><br/></doc>'

if ! (cd "$work" && "$skelmar" -Q doc >sgml.log 2>&1); then
  fail "skelmar failed" "$work/sgml.log"
else
  for declaration in '<!ELEMENT (%heading;)    - o ((%inline;)*)  >' '<!ATTLIST (%heading;)' \
    '<!ELEMENT (%fontstyle;|%phrase;) - - ((%inline;)*)  >' '<!ATTLIST (%fontstyle;|%phrase;)' \
    '<!ELEMENT style          - - %StyleSheet;  >' '<!ELEMENT br             - o %Empty;  >'; do
    grep -qF "$declaration" "$work/doc.dtd" || fail "the SGML DTD has no line $declaration" "$work/doc.dtd"
  done
  if grep -qE '^<!ELEMENT (h1|h2|tt|i|em) ' "$work/doc.dtd"; then
    fail "an element of a name group is declared on its own" "$work/doc.dtd"
  fi
  sed 's|<br/>|<br>|' >"$work/body.sgm" <<EOF2
$body
EOF2
  cat "$work/doc.dtd" "$work/body.sgm" >"$work/use.sgm"
  (cd "$work" && onsgmls -s -wall use.sgm) >"$work/onsgmls.log" 2>&1 || fail "onsgmls finds errors" "$work/onsgmls.log"
  [ -s "$work/onsgmls.log" ] && fail "onsgmls warns" "$work/onsgmls.log"
fi

if ! (cd "$work" && "$skelmar" --xml -Q doc doc.xdtd >xml.log 2>&1); then
  fail "skelmar --xml failed" "$work/xml.log"
else
  mv "$work/doc.xdtd" "$work/xdoc.dtd"
  if ! dtd_reads_clean "$work" xdoc >"$work/clean.log"; then
    fail "the XML DTD does not read clean" "$work/clean.log"
  fi
  for declaration in '<!ELEMENT h1             (%inline;)* >' '<!ELEMENT em             (%inline;)* >' \
    '<!ELEMENT br             %Empty; >' 'format       (%notation.class;) #IMPLIED'; do
    grep -qF "$declaration" "$work/xdoc.dtd" || fail "the XML DTD has no line $declaration" "$work/xdoc.dtd"
  done
  grep -c 'XML has no name groups' "$work/xml.log" | grep -qx 4 || fail "no warning for each name group" "$work/xml.log"
  printf '<!DOCTYPE doc SYSTEM "xdoc.dtd">\n%s\n' "$body" >"$work/use.xml"
  (cd "$work" && xmllint --noout --valid use.xml) >"$work/use.log" 2>&1 || fail "a document of the DTD does not validate" "$work/use.log"
fi

[ "$failures" -eq 0 ] && echo "name groups: the SGML and the XML DTD read clean and their document validates"
[ "$failures" -eq 0 ]
