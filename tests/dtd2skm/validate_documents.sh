#!/bin/sh
# The documents that the DTD packages ship (their files, and the HTML files under /usr/share/doc),
# each validated by onsgmls twice: against its own DTD, and against the DTD that skelmar writes from
# dtd2skm's description of it. Both runs must give the same status and the same errors in the
# document. The second run keeps the document as it is and puts a catalog first that maps its
# public identifier (or its document type name) to skelmar's DTD, so that the same catalogs, and so
# the same SGML declaration, apply to both runs.
#   validate_documents.sh DTD2SKM SKELMAR [LIMIT]
# At most LIMIT documents (default 400), spread evenly over the sorted list, keep the run short on
# machines with many HTML files. Exit 77 (skipped) when there is no document to check.
set -u
dtd2skm=$1 skelmar=$2 limit=${3:-400}
export LC_ALL=C
scratch=$(mktemp -d) || exit 1
trap 'rm -rf "$scratch"' EXIT

. "$(dirname "$0")/documents.sh"
sgml_documents "$scratch/documents"

total=$(wc -l <"$scratch/documents")
[ "$total" -gt 0 ] || { echo "SKIP: no SGML document found"; exit 77; }
step=$(( (total + limit - 1) / limit ))
awk -v step="$step" 'NR % step == 1 || step == 1' "$scratch/documents" >"$scratch/sample"

# One round trip per document type: dtd2skm on a prolog that names it, then skelmar.
make_dtd() {
  key=$1 name=$2 public=$3
  dir=$scratch/dtd-$key
  [ -d "$dir" ] && return 0
  mkdir "$dir"
  if [ -n "$public" ]; then
    printf '<!DOCTYPE %s PUBLIC "%s">\n' "$name" "$public" >"$dir/prolog.sgm"
  else
    printf '<!DOCTYPE %s SYSTEM>\n' "$name" >"$dir/prolog.sgm"
  fi
  "$dtd2skm" "$dir/prolog.sgm" >"$dir/d.skm" 2>"$dir/notes" || { : >"$dir/failed"; return 0; }
  (cd "$dir" && "$skelmar" -Q d.skm d.dtd >/dev/null 2>&1) || { : >"$dir/failed"; return 0; }
  sgml_catalog_for "$dir/d.dtd" "$name" "$public" "$dir/catalog"
}

checked=0 same=0 valid=0 differ=0 unavailable=0 n=0
while IFS="$(printf '\037')" read -r name public path; do
  n=$((n + 1))
  key=$(printf '%s %s' "$name" "$public" | cksum | cut -d' ' -f1)
  make_dtd "$key" "$name" "$public"
  dir=$scratch/dtd-$key
  if [ -f "$dir/failed" ]; then unavailable=$((unavailable + 1)); echo "left out: $path ($name $public)"; continue; fi
  doc=$scratch/doc$n.$(basename "$path" .gz | sed 's/.*\.//')
  zcat -f "$path" >"$doc"
  checked=$((checked + 1))
  if same_sgml_verdict "$doc" "$dir/catalog" >"$scratch/difference"; then
    same=$((same + 1))
    [ "$s1" = 0 ] && valid=$((valid + 1))
  else
    differ=$((differ + 1))
    echo "DIFFERENT $path ($public): status $s1 against the original, $s2 against skelmar's DTD"
    cat "$scratch/difference"
  fi
  echo "$s1 $s2 ${public:-$name}" >>"$scratch/results"
done <"$scratch/sample"

sort "$scratch/results" | uniq -c | awk '{ n = $1; s1 = $2; $1 = $2 = $3 = ""; sub(/^ +/, ""); print "  " n " x " (s1 == 0 ? "valid" : "invalid") " against both: " $0 }'
echo "$total documents found, $checked checked: $same with the same result ($valid valid against both)," \
  "$differ different; $unavailable left out because their DTD could not be read"
[ "$checked" -gt 0 ] || exit 77
[ "$differ" = 0 ]
