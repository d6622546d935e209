#!/bin/sh
# Texts longer than a line that skelmar's reader takes whole (4095 characters): dtd2skm continues
# a text of <ENTITIES> on further lines, even one without a blank, and breaks a long declaration
# of <DECLARATIONS> at its blanks, so that skelmar reads the same texts back, and skelmar --check
# has nothing to say about the lines so broken; a declaration that has no place to break gets a
# note. For an SGML DTD the round trip is judged by dtd_compare,
# for an XML DTD by xml_dtd_dump.
#   long_lines.sh DTD2SKM SKELMAR DTD_COMPARE XML_DTD_DUMP
set -u
dtd2skm=$1 skelmar=$2 compare=$3 dump=$4
export LC_ALL=C
. "$(dirname "$0")/../common/check_steps.sh"
make_work
cd "$work" || exit 1
fail() { echo "FAIL: $*"; exit 1; }

# A text of 5000 letters, a parameter entity of 900 words with a quoted word in it, and a general
# entity of 900 values joined by commas without a blank.
solid=$(awk 'BEGIN { while (n++ < 5000) printf "x" }')
words=$(awk 'BEGIN { for (i = 0; i < 900; i++) printf "%stok%d", (i ? " " : ""), i }')
commas=$(awk 'BEGIN { for (i = 0; i < 900; i++) printf "%sv%d", (i ? "," : ""), i }')

# longest_line FILE: the length of its longest line.
longest_line() { awk '{ if (length($0) > m) m = length($0) } END { print m + 0 }' "$1"; }

# SGML: the solid text and the words, through skelmar -Q and back.
printf '<!DOCTYPE doc [\n<!ELEMENT doc - - (#PCDATA)>\n<!ENTITY solid "%s">\n<!ENTITY %% many "%s '"'q'"'">\n]>\n' \
  "$solid" "$words" >long.sgm
"$dtd2skm" long.sgm >sgml.skm 2>sgml.err || { cat sgml.err; fail "dtd2skm failed on long.sgm"; }
[ -s sgml.err ] && { cat sgml.err; fail "dtd2skm has notes on long.sgm"; }
[ "$(longest_line sgml.skm)" -lt 4095 ] || fail "a line of the SGML description reaches 4095 characters"
"$skelmar" -Q '-T/8/' sgml.skm sgml.dtd >/dev/null 2>skelmar.err || { cat skelmar.err; fail "skelmar failed"; }
"$skelmar" -Q '-T/8/' --check sgml.skm >/dev/null 2>check.err && [ ! -s check.err ] ||
  { cut -c1-200 check.err; fail "skelmar --check has findings on the SGML description"; }
"$compare" --entities long.sgm sgml.dtd >compare.out 2>&1 || { cat compare.out; fail "the SGML DTDs differ"; }

# XML: the same, and the commas, which no blank breaks.
printf '<!ELEMENT doc (#PCDATA)>\n<!ENTITY solid "%s">\n<!ENTITY %% many "%s '"'q'"'">\n<!ENTITY commas "%s">\n' \
  "$solid" "$words" "$commas" >long.dtd
"$dtd2skm" --xml long.dtd >xml.skm 2>xml.err || { cat xml.err; fail "dtd2skm failed on long.dtd"; }
printf 'dtd2skm: commas: a line of 4408 characters that has no place to break: skelmar'"'"'s reader cuts it at 4095\n' >note
cmp -s note xml.err || { diff note xml.err; fail "dtd2skm's notes on long.dtd differ"; }
grep -v '^<!ENTITY commas ' xml.skm >xml-rest.skm
[ "$(longest_line xml-rest.skm)" -lt 4095 ] || fail "a line of the XML description reaches 4095 characters"
"$skelmar" -Q '-T/8/' --xml xml.skm xml.dtd >/dev/null 2>skelmar.err || { cat skelmar.err; fail "skelmar --xml failed"; }
"$skelmar" -Q '-T/8/' --xml --check xml-rest.skm >/dev/null 2>check.err && [ ! -s check.err ] ||
  { cut -c1-200 check.err; fail "skelmar --check --xml has findings on the XML description"; }
"$dump" "" long.dtd | grep -v '^ENTITY commas ' >original.dump || fail "xml_dtd_dump cannot read long.dtd"
"$dump" "" xml.dtd | grep -v '^ENTITY commas ' >regenerated.dump || fail "xml_dtd_dump cannot read skelmar's DTD"
diff original.dump regenerated.dump >/dev/null || { diff original.dump regenerated.dump | cut -c1-200; fail "the XML DTDs differ"; }
echo "long texts: the SGML and the XML round trip keep them; one note for the text without a break"
