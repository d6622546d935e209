#!/bin/sh
# dtd2skm's command line and bad input: a table of runs with their status and their output. A
# DTD the parser rejects must give the parser's own messages, the ones onsgmls gives for the same
# file, status 1 and no description.
#   command_line.sh DTD2SKM
set -u
dtd2skm=$1
export LC_ALL=C
scratch=$(mktemp -d) || exit 1
trap 'rm -rf "$scratch"' EXIT
cd "$scratch" || exit 1
failed=0

cat >usage <<'TEXT'
Usage: dtd2skm [-c CATALOG]... [-r ROOT] [--allow DIR]... [--xml] [--modular] FILE
Writes a description file for skelmar from the DTD that FILE names in its DOCTYPE
declaration, or that FILE holds, on standard output.
  -c CATALOG  read this SGML Open or XML catalog before those of SGML_CATALOG_FILES
              and XML_CATALOG_FILES (repeatable)
  -r ROOT     start the outline at element ROOT
  --allow DIR let the parser read entity files in DIR and below, besides those in
              the DTD's own folder and those that a catalog names (repeatable)
  --xml       read the DTD as XML (an XML declaration, or an XML catalog that knows
              the DTD, says so too)
  --modular   keep the DTD's parameter entities, marked sections and comments
  --help      show this text
  --version   show the version
TEXT
printf '<!DOCTYPE a [ <!ELEMENT a - - (#PCDATA)> ]>\n<a>x</a>\n' >good.sgm
printf '<!DOCTYPE a [\n<!ELEMENT a - - (#PCDATA)>\n<!ATTLIST a x (one|two) three>\n<!ELEMENT b - - (c,)>\n]>\n<a>x</a>\n' >bad.sgm
mkdir folder
printf '<!ELEMENT a - - (#PCDATA)>\n' >'odd<name.dtd'

# check STATUS STDOUT STDERR ARGS...: STDOUT and STDERR are files with the expected text, or
# "-" for an empty stream, or "*" for any text.
check() {
  want_status=$1 want_out=$2 want_err=$3
  shift 3
  "$dtd2skm" "$@" >out 2>err
  status=$?
  for stream in out err; do
    want=$want_out
    [ $stream = err ] && want=$want_err
    case $want in
      '*') continue ;;
      -) : >want ;;
      *) cp "$want" want ;;
    esac
    cmp -s want $stream || { echo "FAIL dtd2skm $*: standard $stream differs:"; diff want $stream; failed=1; }
  done
  [ "$status" = "$want_status" ] || { echo "FAIL dtd2skm $*: status $status, expected $want_status"; failed=1; }
}
message() { { printf 'dtd2skm: %s\n' "$1"; cat usage; } >expected.$2; }

check 0 usage - --help
printf 'dtd2skm 2.3.0\n' >version
check 0 version - --version
message 'no FILE given' u1; check 2 - expected.u1
message 'more than one FILE given' u2; check 2 - expected.u2 good.sgm bad.sgm
message 'unknown option -x' u3; check 2 - expected.u3 -x good.sgm
message 'option -c needs a value' u4; check 2 - expected.u4 good.sgm -c
message 'option -r needs a value' u5; check 2 - expected.u5 -r
check 0 '*' - -- good.sgm
printf 'dtd2skm: cannot open missing.sgm: No such file or directory\n' >missing
check 1 - missing missing.sgm
printf 'dtd2skm: cannot open folder: Is a directory\n' >folder.err
check 1 - folder.err folder
# A file name is the parser's file, never markup: "<", both quotes or a character reference in it
# change nothing but the name in the first comment line.
describe_a() {
  printf '; Description of the DTD of %s, written by dtd2skm.\n' "$1"
  printf '; Document type a, outline from a.\n'
  printf '; Run skelmar with -Q: elements used in several places are repeated names.\n'
  printf "; SGML declaration the DTD was read with: the parser's default, as none was given or named by a catalog.\n"
  printf "; A parser that reads skelmar's DTD needs the same declaration.\n"
  printf 'a\n<MINIMIZATION>\na - -\n'
}
for name in 'odd<name.dtd' 'a&#65;b.dtd' "both\"'quotes.dtd"; do
  cp 'odd<name.dtd' "$name" 2>/dev/null
  describe_a "$name" >described
  check 0 described - "$name"
done
# A pipe or a FIFO is read once: the DTD comes through whole.
describe_a /dev/stdin >described
"$dtd2skm" /dev/stdin <'odd<name.dtd' >out 2>err
cmp -s described out && [ ! -s err ] || { echo "FAIL: a DTD file through a pipe:"; cat err; failed=1; }
mkfifo fifo.dtd
cat 'odd<name.dtd' >fifo.dtd &
describe_a fifo.dtd >described
check 0 described - fifo.dtd
wait
# -r takes a name only: an internal subset is no root.
message '-r memo [<!ENTITY x "y">]: not an element name' r1; check 2 - expected.r1 -r 'memo [<!ENTITY x "y">]' 'odd<name.dtd'
# A catalog's error is the catalog's: the document is read as a document all the same.
printf 'PUBLIC "-//X//DTD A//EN" "odd<name.dtd"\nBOGUS "\n' >broken.cat
printf '<!DOCTYPE a PUBLIC "-//X//DTD A//EN">\n<a>x</a>\n' >public.sgm
printf 'dtd2skm:broken.cat:2:8:E: end of entity in literal\n' >catalog.err
check 1 - catalog.err -c broken.cat public.sgm
# The same, told once, when the file is read again: a DTD file (read as a document first), and a
# prolog whose DTD an XML catalog knows, which is read again as XML.
check 1 - catalog.err -c broken.cat 'odd<name.dtd'
printf '<!ELEMENT a (#PCDATA)>\n' >x.dtd
printf '<?xml version="1.0"?>\n<catalog xmlns="urn:oasis:names:tc:entity:xmlns:xml:catalog">\n<public publicId="-//X//DTD X//EN" uri="file://%s/x.dtd"/>\n</catalog>\n' "$scratch" >x.cat
printf '<!DOCTYPE a PUBLIC "-//X//DTD X//EN">\n' >x.sgm
check 1 - catalog.err -c x.cat -c broken.cat x.sgm
# An external identifier that a description line cannot hold: the DTD is refused, each one named.
printf '<!ELEMENT a - - (#PCDATA)>\n<!ENTITY x SYSTEM "one\ttwo">\n<!ENTITY %% y SYSTEM "one\n<ELEMENTS>\ninjected">\n<!NOTATION n PUBLIC "-//X//NOTATION N//EN" '"'"'q"q'"'"'>\n' >ids.dtd
{
  printf 'dtd2skm: x: its system identifier holds a TAB, a line end or another control character, which a description line cannot hold\n'
  printf 'dtd2skm: %%y: its system identifier holds a TAB, a line end or another control character, which a description line cannot hold\n'
  printf 'dtd2skm: the DTD has texts that a description cannot hold: no description written\n'
} >ids.err
check 1 - ids.err ids.dtd
: >empty.dtd
printf 'dtd2skm: empty.dtd holds no DOCTYPE declaration and declares no element\n' >empty
check 1 - empty empty.dtd
printf 'dtd2skm: -r nothing: the DTD declares no such element\n' >root
check 1 - root -r nothing good.sgm
# The parser's messages, as onsgmls gives them for the same file.
onsgmls -s bad.sgm 2>&1 | sed 's/^onsgmls:/dtd2skm:/' >parser
[ -s parser ] || { echo "FAIL: onsgmls accepts bad.sgm"; failed=1; }
check 1 - parser bad.sgm
# An identifier that no catalog maps and that names no local file is an error naming it, with
# none of the parser's messages about what follows from it: the network is never used.
printf '<!DOCTYPE a PUBLIC "-//X//DTD Nowhere//EN" "http://example.invalid/a.dtd">\n' >remote.sgm
printf 'dtd2skm: cannot resolve the DTD of document type A (PUBLIC "-//X//DTD Nowhere//EN" "http://example.invalid/a.dtd"): no catalog maps it and it names no local file (the network is not used)\n' >remote
check 1 - remote remote.sgm
printf '<!ENTITY %% m SYSTEM "http://example.invalid/m.ent">\n%%m;\n<!ELEMENT a (#PCDATA)>\n' >remote.dtd
printf 'dtd2skm: cannot resolve the parameter entity %%m (SYSTEM "http://example.invalid/m.ent"): no catalog maps it and it names no local file (the network is not used)\n' >remote-pe
check 1 - remote-pe --xml remote.dtd
printf '<?xml version="1.0"?>\n<!DOCTYPE a PUBLIC "-//X//DTD Unknown//EN">\n<a/>\n' >unknown.xml
printf 'dtd2skm: cannot resolve the DTD of document type a (PUBLIC "-//X//DTD Unknown//EN"): no catalog maps it and it names no local file (the network is not used)\n' >unknown
check 1 - unknown unknown.xml
# A description that cannot be written: a message and status 1.
if [ -w /dev/full ]; then
  "$dtd2skm" good.sgm >/dev/full 2>err
  status=$?
  printf 'dtd2skm: cannot write the description: No space left on device\n' >full
  cmp -s full err && [ $status = 1 ] || { echo "FAIL: a write error gives status $status and:"; cat err; failed=1; }
fi
# A description written into a pipe that nobody reads (more than a pipe holds): the run ends as a
# program that writes to such a pipe does, by SIGPIPE, with nothing said.
awk 'BEGIN { for (i = 0; i < 8000; i++) print "<!ELEMENT element" i " - - (#PCDATA)>" }' >many.dtd
{
  "$dtd2skm" many.dtd 2>err
  echo $? >status
} | :
[ "$(cat status)" = 141 ] && [ ! -s err ] ||
  { echo "FAIL: a pipe without a reader gives status $(cat status) and:"; cat err; failed=1; }
exit $failed
