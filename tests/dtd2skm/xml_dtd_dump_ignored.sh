#!/bin/sh
# xml_dtd_dump reads a DTD whose ignored sections fall anywhere in its bytes: a DTD whose
# ignored section holds a nested one, with the nested section's `<![` and `]]>` moved across
# the first 4 000-byte boundaries of the file (where libxml2, reading from a file, cut a marker
# and misread the section), declares the same in every place.
#   xml_dtd_dump_ignored.sh XML_DTD_DUMP
set -u
dump=$1
export LC_ALL=C
. "$(dirname "$0")/../common/check_steps.sh"
make_work
cd "$work" || exit 1
expected='ELEMENT book ANY
ENTITY % x "IGNORE"'
bad=0
for base in 3900 7900; do
  pad=$base
  while [ "$pad" -lt $((base + 80)) ]; do
    awk -v pad="$pad" 'BEGIN {
      printf "<!ENTITY %% x \"IGNORE\">\n<![ %%x; [\n<!-- "
      for (i = 0; i < pad; i++) printf "a"
      printf " -->\n<![ %%x; [\n<!ELEMENT q ANY>\n]]>\n]]>\n<!ELEMENT book ANY>\n"
    }' >ignored.dtd
    got=$("$dump" "" ignored.dtd 2>dump.err)
    if [ "$got" != "$expected" ]; then
      echo "FAIL: with $pad letters before the nested section: $(head -1 dump.err)"
      bad=$((bad + 1))
    fi
    pad=$((pad + 1))
  done
done
[ "$bad" = 0 ] || exit 1
echo "160 placements read alike"
