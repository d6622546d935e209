# Shared steps of the checks that validate the documents Debian ships against a DTD and against
# the DTD skelmar writes back from dtd2skm's description of it; sourced by the scripts that run
# them, with LC_ALL=C and a scratch folder of their own.

# sgml_documents FILE: the SGML documents that the DTD packages ship (their files, and the HTML
# files under /usr/share/doc), one a line: document type name, public identifier (empty for a
# SYSTEM declaration without a system identifier) and path, separated by the unit separator
# (\037). XML documents (XHTML) and declarations with another external identifier are left out.
sgml_documents() {
  {
    dpkg -L sgml-data docbook w3c-sgml-lib linuxdoc-tools debiandoc-sgml 2>/dev/null
    find /usr/share/doc \( -name '*.html' -o -name '*.htm' -o -name '*.html.gz' -o -name '*.htm.gz' \) 2>/dev/null
  } | grep -E '\.(sgml|sgm|html|htm)(\.gz)?$' | sort -u >"$1.candidates"
  : >"$1"
  while IFS= read -r sd_path; do
    [ -f "$sd_path" ] || continue
    sd_decl=$(zcat -f "$sd_path" 2>/dev/null | head -c 4096 | tr '\n\r\t' '   ' |
      grep -o -i '<!doctype[^>[]*' | head -n 1)
    [ -n "$sd_decl" ] || continue
    sd_name=$(printf '%s\n' "$sd_decl" | awk '{print tolower($2)}')
    sd_public=$(printf '%s\n' "$sd_decl" | sed -n 's/^[^"]*[Pp][Uu][Bb][Ll][Ii][Cc] *"\([^"]*\)".*/\1/p')
    case $sd_public in *XHTML*|*XML*) continue ;; esac
    if [ -z "$sd_public" ]; then
      printf '%s\n' "$sd_decl" | grep -q -i ' system *$' || continue
    fi
    printf '%s\037%s\037%s\n' "$sd_name" "$sd_public" "$sd_path" >>"$1"
  done <"$1.candidates"
  rm -f "$1.candidates"
}

# sgml_catalog_for DTD NAME PUBLIC CATALOG: writes CATALOG, which maps the public identifier
# (or, when it is empty, the document type name) to DTD, a DTD that skelmar wrote (a whole
# document type declaration, whose subset becomes the external one, in DTD.subset), ahead of
# every other catalog, so that the same catalogs, and so the same SGML declaration, apply to a
# document read against it as against the original.
sgml_catalog_for() {
  sed '1d;$d' "$1" >"$1.subset"
  {
    echo 'OVERRIDE YES'
    if [ -n "$3" ]; then
      printf 'PUBLIC "%s" "%s"\n' "$3" "$1.subset"
    else
      printf 'DOCTYPE %s "%s"\n' "$2" "$1.subset"
    fi
  } >"$4"
}

# same_sgml_verdict DOC CATALOG: onsgmls validates DOC against its own DTD and with CATALOG first;
# sets s1 and s2 to the two statuses and returns 0 when they and the errors in the document are
# the same, else prints the difference and returns 1.
same_sgml_verdict() {
  onsgmls -s "$1" >"$1.r1" 2>&1; s1=$?
  onsgmls -c "$2" -s "$1" >"$1.r2" 2>&1; s2=$?
  grep "^onsgmls:$1:" "$1.r1" | grep ':E:' >"$1.e1"
  grep "^onsgmls:$1:" "$1.r2" | grep ':E:' >"$1.e2"
  if [ "$s1" = "$s2" ] && cmp -s "$1.e1" "$1.e2"; then
    return 0
  fi
  diff "$1.e1" "$1.e2" | head -n 10
  return 1
}

# xml_documents FILE ROOT PUBLIC SYSTEMS PACKAGE...: the files of the packages (DTD files aside)
# whose DOCTYPE declaration names ROOT with the public identifier, or with one of the system
# identifiers (SYSTEMS: a list separated by blanks, or "-"), one path a line.
xml_documents() {
  xd_out=$1 xd_root=$2 xd_public=$3 xd_systems=$4
  shift 4
  : >"$xd_out"
  for xd_package in "$@"; do dpkg -L "$xd_package" 2>/dev/null; done | sort -u | while IFS= read -r xd_path; do
    [ -f "$xd_path" ] || continue
    case $xd_path in *.dtd | *.mod | *.ent) continue ;; esac  # the DTD's own files show examples
    xd_head=$(zcat -f "$xd_path" 2>/dev/null | head -c 4096 | tr '\n\r\t' '   ')
    xd_found=no
    case $xd_head in *"<!DOCTYPE $xd_root "*PUBLIC*\""$xd_public"\"*) xd_found=yes ;; esac
    [ "$xd_systems" = - ] || for xd_system in $xd_systems; do
      case $xd_head in *"<!DOCTYPE $xd_root SYSTEM \"$xd_system\""*) xd_found=yes ;; esac
    done
    [ $xd_found = yes ] && printf '%s\n' "$xd_path" >>"$xd_out"
  done
}

# xml_catalog_for DTD PUBLIC SYSTEMS CATALOG: writes the XML catalog CATALOG, which maps the
# public identifier and the system identifiers to DTD.
xml_catalog_for() {
  {
    echo '<?xml version="1.0"?>'
    echo '<catalog xmlns="urn:oasis:names:tc:entity:xmlns:xml:catalog" prefer="public">'
    printf '  <public publicId="%s" uri="file://%s"/>\n' "$2" "$1"
    [ "$3" = - ] || for xc_system in $3; do
      printf '  <system systemId="%s" uri="file://%s"/>\n' "$xc_system" "$1"
    done
    echo '</catalog>'
  } >"$4"
}

# xml_verdict DOC ORIGINAL-CATALOGS REGENERATED-CATALOG: returns 2 when DOC is not valid against
# the original DTD (xmllint, no network), 1 with xmllint's messages when it is but not against
# the regenerated one, 3 with the difference when xmllint --dtdattr --noent gives another
# document with it, else 0.
xml_verdict() {
  XML_CATALOG_FILES="$2" xmllint --nonet --noout --valid "$1" >/dev/null 2>&1 || return 2
  XML_CATALOG_FILES="$3" xmllint --nonet --noout --valid "$1" >"$1.err" 2>&1 ||
    { head -5 "$1.err"; return 1; }
  XML_CATALOG_FILES="$2" xmllint --nonet --dtdattr --noent --dropdtd "$1" >"$1.t1" 2>/dev/null
  XML_CATALOG_FILES="$3" xmllint --nonet --dtdattr --noent --dropdtd "$1" >"$1.t2" 2>/dev/null
  cmp -s "$1.t1" "$1.t2" && return 0
  diff "$1.t1" "$1.t2" | head -6
  return 3
}
