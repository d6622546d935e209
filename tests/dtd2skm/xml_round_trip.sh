#!/bin/sh
# The round trip of one XML DTD, judged by libxml2: dtd2skm writes a description from a prolog
# that names the DTD by its public identifier (through the XML catalogs, which also tell it that
# the DTD is XML), skelmar writes an XML DTD from it with the options of its header and has
# nothing to say, and skelmar --check with those options has no finding, no warning either.
# xmllint reads that DTD without an error, and the declarations of both DTDs, parameter entities
# expanded, are the same (xml_dtd_dump).
# Then every document that the named Debian packages ship for the DTD (found by its public
# identifier, or by one of the system identifiers) and that is valid against the original must
# be valid against skelmar's DTD, and xmllint --dtdattr --noent --dropdtd must give the same
# document for both. No network: xmllint runs with --nonet, dtd2skm never uses one.
#   xml_round_trip.sh DTD2SKM SKELMAR XML_DTD_DUMP NAME ROOT PUBLIC-ID SYSTEM-IDS CATALOG PACKAGE...
# SYSTEM-IDS is a list separated by blanks, or "-"; CATALOG an XML catalog that the system's do
# not register, or "-": dtd2skm and xmllint then find it in XML_CATALOG_FILES, or with "-c:FILE"
# dtd2skm gets it as -c and xmllint in XML_CATALOG_FILES. Exit 77 (skipped) when the DTD is not
# installed.
set -u
dtd2skm=$1 skelmar=$2 dump=$3 row=$4 root=$5 public=$6 systems=$7 catalog=$8
shift 8
export LC_ALL=C
. "$(dirname "$0")/../xml/check_xml_dtd.sh"
. "$(dirname "$0")/documents.sh"
need_tools xmllint:libxml2-utils
make_work
fail() { echo "FAIL $row: $*"; exit 1; }

system_catalogs=${XML_CATALOG_FILES:-/etc/xml/catalog}
dtd2skm_options=
case $catalog in
  -) ;;
  -c:*) dtd2skm_options="-c ${catalog#-c:}"; system_catalogs="${catalog#-c:} $system_catalogs" ;;
  *) system_catalogs="$catalog $system_catalogs" ;;
esac
[ "$catalog" = - ] || [ "${catalog#-c:}" != "$catalog" ] || export XML_CATALOG_FILES="$system_catalogs"

printf '<!DOCTYPE %s PUBLIC "%s">\n' "$root" "$public" >"$work/prolog.xml"
# shellcheck disable=SC2086 # the -c option and its file, as two words
if ! "$dtd2skm" $dtd2skm_options "$work/prolog.xml" >"$work/d.skm" 2>"$work/notes"; then
  if grep -q 'cannot resolve the DTD' "$work/notes"; then echo "SKIP: $public is not installed"; exit 77; fi
  cat "$work/notes"; fail "dtd2skm failed"
fi
options=$(sed -n "s/^; Run skelmar with \(.*\): .*/\1/p" "$work/d.skm")
case $options in *--xml*) ;; *) fail "the description does not name --xml: $options" ;; esac
# shellcheck disable=SC2086 # the options are words as the comment gives them, quotes included
(cd "$work" && eval "\"\$skelmar\" $options d.skm d.dtd" >skelmar.out 2>skelmar.err) || fail "skelmar failed"
[ -s "$work/skelmar.err" ] && { head -20 "$work/skelmar.err"; fail "skelmar warned"; }
(cd "$work" && eval "\"\$skelmar\" $options --check d.skm" >check.out 2>check.err) ||
  { grep ': error: ' "$work/check.err" | head -20; fail "skelmar --check finds errors"; }
[ -s "$work/check.err" ] && { head -20 "$work/check.err"; fail "skelmar --check has findings"; }
dtd_reads_clean "$work" d || fail "xmllint rejects skelmar's DTD"

original=$(XML_CATALOG_FILES="$system_catalogs" xmlcatalog --noout "" "$public" 2>/dev/null |
  sed 's|^file://||' | head -n 1)
[ -f "$original" ] || fail "no XML catalog maps $public to a file"
XML_CATALOG_FILES="$system_catalogs" "$dump" "$public" "$original" >"$work/original.dump" 2>"$work/dump.err" ||
  { cat "$work/dump.err"; fail "xml_dtd_dump cannot read the original"; }
XML_CATALOG_FILES="$system_catalogs" "$dump" "" "$work/d.dtd" >"$work/regenerated.dump" 2>>"$work/dump.err" ||
  { cat "$work/dump.err"; fail "xml_dtd_dump cannot read skelmar's DTD"; }
diff "$work/original.dump" "$work/regenerated.dump" >"$work/dump.diff" ||
  { head -20 "$work/dump.diff"; fail "the declarations differ"; }
declarations=$(wc -l <"$work/original.dump")

# The documents: the catalog for skelmar's DTD maps the public and the system identifiers to it.
xml_catalog_for "$work/d.dtd" "$public" "$systems" "$work/regenerated.xml"
xml_documents "$work/documents" "$root" "$public" "$systems" "$@"
total=0 valid=0 same=0
while IFS= read -r path; do
  total=$((total + 1))
  doc=$work/doc.xml
  zcat -f "$path" >"$doc"
  xml_verdict "$doc" "$system_catalogs" "$work/regenerated.xml" >"$work/verdict"
  case $? in
    0) valid=$((valid + 1)) same=$((same + 1)) ;;
    2) echo "not valid against the original, left out: $path" ;;
    3) valid=$((valid + 1)); echo "DIFFERENT tree: $path"; cat "$work/verdict" ;;
    *) cat "$work/verdict"; fail "$path is not valid against skelmar's DTD" ;;
  esac
done <"$work/documents"
echo "$row: $declarations declarations the same; $total documents, $valid valid against the original and" \
  "against skelmar's DTD, $same with the same tree"
[ "$same" = "$valid" ]
