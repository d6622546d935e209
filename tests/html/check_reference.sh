#!/bin/sh
# The reference page of one description, judged in a real browser: skelmar writes the DTD and,
# with the same options, the page; headless Chromium loads a copy of the page with probe.html at
# its end, at the address #search=TEXT, and dumps the document once the scripts have run;
# reference_check compares what the probe found there with the DTD as a parser reads it.
#   check_reference.sh SKELMAR DTD2SKM REFERENCE_CHECK PROBE FILE TEXT [OPTION...]
# FILE is a description (.skm), or a prolog (.sgm) that dtd2skm turns into one, in which case
# skelmar runs with the options the description's comments name. Exit 77 (skipped) when the prolog's DTD is not installed.
set -u
skelmar=$1 dtd2skm=$2 check=$3 probe=$4 file=$5 text=$6
shift 6
export LC_ALL=C
scratch=$(mktemp -d) || exit 1
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL $(basename "$file") $*"; exit 1; }

case $file in
  *.sgm)
    if ! "$dtd2skm" "$file" >"$scratch/d.skm" 2>"$scratch/notes"; then
      grep -q 'cannot open\|cannot generate system identifier' "$scratch/notes" &&
        { echo "SKIP: the DTD of $file is not installed"; exit 77; }
      cat "$scratch/notes"; fail "dtd2skm failed"
    fi
    options=$(sed -n "s/^; Run skelmar with \(.*\): .*/\1/p" "$scratch/d.skm") ;;
  *)
    cp "$file" "$scratch/d.skm" || exit 1
    options= ;;
esac
xml=
for option in "$@"; do [ "$option" = --xml ] && xml=--xml; done

# shellcheck disable=SC2086 # the options are words as the description's comment gives them
(cd "$scratch" && eval "\"\$skelmar\" $options \"\$@\" d.skm d.dtd" >dtd.out 2>dtd.err) ||
  { cat "$scratch/dtd.out" "$scratch/dtd.err"; fail "skelmar failed on the DTD"; }
# With -G the parameter entities of entity.ent go in after the doctype line, as dtdmerge puts
# them; its rewriting of id rows is its own, not the DTD's that the page describes.
if [ -f "$scratch/entity.ent" ]; then
  sed '1r '"$scratch/entity.ent" "$scratch/d.dtd" >"$scratch/merged.dtd" && mv "$scratch/merged.dtd" "$scratch/d.dtd" ||
    fail "cannot merge entity.ent"
fi
(cd "$scratch" && eval "\"\$skelmar\" $options \"\$@\" --html d.skm d.html" >html.out 2>html.err) ||
  { cat "$scratch/html.out" "$scratch/html.err"; fail "skelmar failed on the page"; }
cmp -s "$scratch/dtd.err" "$scratch/html.err" ||
  { diff "$scratch/dtd.err" "$scratch/html.err"; fail "the page's run warns otherwise than the DTD's"; }
cat "$scratch/d.html" "$probe" >"$scratch/probe.html" || exit 1

sandbox=
[ "$(id -u)" = 0 ] && sandbox=--no-sandbox
mkdir "$scratch/profile"
timeout 300 chromium --headless $sandbox --disable-gpu --disable-quic --no-first-run \
  --disable-background-networking --disable-component-update --disable-sync \
  --user-data-dir="$scratch/profile" --window-size=1280,1000 \
  --dump-dom "file://$scratch/probe.html#search=$text" >"$scratch/dom" 2>"$scratch/chromium.err" ||
  { tail -n 20 "$scratch/chromium.err"; fail "chromium failed"; }
"$check" $xml "$scratch/d.dtd" "$scratch/dom" || fail "the page differs from the DTD"
