#!/bin/sh
# The shorter modular forms in the XML DTD, judged by xmllint: a minimization line whose
# parameter entity has an empty text keeps its reference between an element's name and its model;
# a model given whole by a reference is the reference alone (mixed content among them, which
# "(%Inline;)" would not be); an attribute set's NOTATION row; a mixed group with a hook between
# its members; and a switch and a group each on one line. The XML DTD must read without an error
# under validation, and a document that uses every element and the notation must validate.
#
# usage: check_modular_forms.sh SKELMAR
set -u
skelmar=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
. "$(dirname "$0")/check_xml_dtd.sh"
. "$(dirname "$0")/count_failures.sh"
need_tools xmllint:libxml2-utils
make_work
cat >"$work/doc.skm" <<'SKM'
doc
  head
  body
<GROUPS>
%local.inline
%inline em|a %local.inline
%Inline
  (#PCDATA|
  %inline)*
%Block (p|div|note)*
%Flow (#PCDATA|p|%inline)*
%mix
  em
  %local.inline|
  a
<ELEMENTS>
body %Block
p %Inline
div %Flow
em %Inline
a %Inline
note
  (#PCDATA|
  %mix)*
<IF %figures "INCLUDE">
head
  title?
  figure*
<ENDIF>
<ATTRIBUTES>
%fmt
  format NOTATION (gif) "gif"
figure %fmt
<MINIMIZATION>
p %ho
note %ho;
<ENTITIES>
%ho ""
<DECLARATIONS>
<!NOTATION gif SYSTEM "gif">
SKM

if ! (cd "$work" && "$skelmar" --xml -Q doc >skelmar.log 2>&1); then
  fail "skelmar --xml failed" "$work/skelmar.log"
elif ! dtd_reads_clean "$work" doc >"$work/clean.log"; then
  fail "the XML DTD does not read clean" "$work/clean.log"
else
  for declaration in '<!ELEMENT p              %ho; %Inline; >' '<!ELEMENT body           %Block; >' \
    '<!ELEMENT note           %ho; (#PCDATA|%mix;)* >' '<!ELEMENT div            %Flow; >'; do
    grep -qF "$declaration" "$work/doc.dtd" || fail "the XML DTD has no line $declaration" "$work/doc.dtd"
  done
  if grep -e 'warning' "$work/skelmar.log" >"$work/warned.log"; then
    fail "skelmar --xml warns" "$work/warned.log"
  fi
  printf '<!DOCTYPE doc SYSTEM "doc.dtd">\n<doc><head><title>t</title><figure format="gif"/></head><body><p>x<em>y<a>z</a></em></p><div>w<p/></div><note>n<em/><a/></note></body></doc>\n' >"$work/use.xml"
  (cd "$work" && xmllint --noout --valid use.xml) >"$work/use.log" 2>&1 || fail "a document of the DTD does not validate" "$work/use.log"
fi

[ "$failures" -eq 0 ] && echo "modular forms: the XML DTD reads clean and its document validates"
[ "$failures" -eq 0 ]
