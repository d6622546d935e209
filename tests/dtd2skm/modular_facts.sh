#!/bin/sh
# modular_facts on a small DTD whose figures are known by hand: references counted through the
# texts of other entities and as written, switches left aside, the measure of two DTDs, the files
# read and the files that declarations come from.
#   modular_facts.sh MODULAR_FACTS
set -u
facts=$1
export LC_ALL=C
scratch=$(mktemp -d) || exit 1
trap 'rm -rf "$scratch"' EXIT
failures=0
expect() {  # expect WHAT EXPECTED-FILE ACTUAL-FILE
  diff "$2" "$3" >"$scratch/diff" || { echo "FAIL $1:"; cat "$scratch/diff"; failures=$((failures + 1)); }
}

# a is referenced in b's text and in q; p and r reference it through b; sw and off are switches
# (off's section is not read, so neither is the reference to a inside it); c is referenced once.
mkdir "$scratch/dtd"
cat >"$scratch/dtd/module.ent" <<'EOF'
<!ENTITY % c "w">
EOF
cat >"$scratch/dtd/original.dtd" <<'EOF'
<!ENTITY % sw "INCLUDE">
<!ENTITY % off "IGNORE">
<!ENTITY % module SYSTEM "module.ent">
%module;
<!ENTITY % a "x|y">
<!ENTITY % b "%a;|z">
<!ENTITY % b "declared again: not taken">
<!ELEMENT p - - (%b;)*>
<!ELEMENT q - - ((%a;), (%a;))>
<![ %sw; [ <!ELEMENT r - - (%b;|%c;)> ]]>
<![ %off; [ <!ELEMENT s - - (%a;)> ]]>
<!ELEMENT (x|y|z|w) - - EMPTY>
EOF
# The same with a expanded in q and b not declared (its text written out in p and r).
cat >"$scratch/dtd/regenerated.dtd" <<'EOF'
<!ENTITY % sw "INCLUDE">
<!ENTITY % a "x|y">
<!ELEMENT p - - (%a;|z)*>
<!ELEMENT q - - ((x|y), (x|y))>
<![ %sw; [ <!ELEMENT r - - (%a;|z|w)> ]]>
<!ELEMENT (x|y|z|w) - - EMPTY>
EOF
printf '<!DOCTYPE p SYSTEM "original.dtd">\n' >"$scratch/dtd/original.sgm"
printf '<!DOCTYPE p SYSTEM "regenerated.dtd">\n' >"$scratch/dtd/regenerated.sgm"

printf 'a 4 2\nb 2 2\nc 1 1\nmodule 0 0\n' >"$scratch/counts.expected"
"$facts" counts "$scratch/dtd/original.sgm" >"$scratch/counts" 2>&1
# "module" is referenced between declarations, by no declaration: it has no line.
grep -v '^module ' "$scratch/counts.expected" >"$scratch/counts.expected2"
expect counts "$scratch/counts.expected2" "$scratch/counts"

printf 'sw INCLUDE\noff IGNORE\n' >"$scratch/switches.expected"
"$facts" switches "$scratch/dtd/original.sgm" >"$scratch/switches" 2>&1
expect switches "$scratch/switches.expected" "$scratch/switches"

printf '%s\n' "$scratch/dtd/original.dtd" "$scratch/dtd/module.ent" >"$scratch/files.expected"
"$facts" files "$scratch/dtd/original.sgm" >"$scratch/files" 2>&1
expect files "$scratch/files.expected" "$scratch/files"

# Of a (4 references) and b (2), the regenerated DTD declares a and keeps p's and r's references
# to it: 2 of 6 references (33.3 %), and one entity of the two declared (50 %).
"$facts" uses "$scratch/dtd/original.sgm" "$scratch/dtd/regenerated.sgm" >"$scratch/uses" 2>&1
status=$?
grep -q '^through entity texts: 2 entities referenced from two or more declarations; 1 declared again (50.0 %); 6 references, 2 kept (33.3 %' "$scratch/uses" ||
  { echo "FAIL uses:"; cat "$scratch/uses"; failures=$((failures + 1)); }
[ $status = 1 ] || { echo "FAIL uses: status $status, not 1"; failures=$((failures + 1)); }
"$facts" uses "$scratch/dtd/original.sgm" "$scratch/dtd/original.sgm" >"$scratch/uses" 2>&1 ||
  { echo "FAIL uses of a DTD against itself:"; cat "$scratch/uses"; failures=$((failures + 1)); }

# The original reads c's declaration from another file, which holds no element declaration.
printf '<!DOCTYPE p SYSTEM "elsewhere.dtd">\n' >"$scratch/dtd/elsewhere.sgm"
printf '<!ENTITY %% elements SYSTEM "elements.ent">\n%%elements;\n' >"$scratch/dtd/elsewhere.dtd"
printf '<!ELEMENT p - - EMPTY>\n' >"$scratch/dtd/elements.ent"
"$facts" homes "$scratch/dtd/original.dtd" >"$scratch/homes" 2>&1 ||
  { echo "FAIL homes: an entity set counts as a home of declarations"; cat "$scratch/homes"; failures=$((failures + 1)); }
"$facts" homes "$scratch/dtd/elsewhere.dtd" >"$scratch/homes" 2>&1 &&
  { echo "FAIL homes: an element declared in another file passes"; cat "$scratch/homes"; failures=$((failures + 1)); }

[ $failures = 0 ] && echo "modular_facts: counts, switches, files, uses and homes as expected"
[ $failures = 0 ]
