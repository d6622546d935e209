#!/bin/sh
# Usage: run_installed.sh CMAKE BUILD_DIR WORK_DIR
# Installs BUILD_DIR into WORK_DIR/prefix, then runs the installed skelmar on the installed memo
# example and the installed dtdmerge on the DTD it wrote.
set -eu
cmake=$1 build=$2 work=$3
fail() { echo "FAIL: $*" >&2; exit 1; }

rm -rf "$work"
mkdir -p "$work/run"
prefix=$work/prefix
unset DESTDIR
"$cmake" --install "$build" --prefix "$prefix" >"$work/install.log" || fail "cmake --install failed"

for file in bin/skelmar bin/dtdmerge; do
  [ -x "$prefix/$file" ] || fail "$file is not installed as a program"
done
for file in share/man/man1/skelmar.1 share/man/man1/dtdmerge.1 share/skelmar/memo.skm \
            share/skelmar/datadict.dtd; do
  [ -f "$prefix/$file" ] || fail "$file is not installed"
done

cd "$work/run"
cp "$prefix/share/skelmar/memo.skm" .
"$prefix/bin/skelmar" memo >skelmar.out 2>&1 || fail "skelmar memo ended with status $?"
[ -f memo.dtd ] || fail "skelmar memo wrote no memo.dtd"
case $(head -n 1 memo.dtd) in
  "<!DOCTYPE memo"*) ;;
  *) fail "memo.dtd does not start with <!DOCTYPE memo" ;;
esac

# dtdmerge puts the lines of entity.ent right after the doctype entity line.
printf '%s\n' '<!ENTITY % inline "(#PCDATA)" >' >entity.ent
"$prefix/bin/dtdmerge" memo.dtd >merged.dtd || fail "dtdmerge memo.dtd ended with status $?"
case $(head -n 1 merged.dtd) in
  "<!DOCTYPE memo"*) ;;
  *) fail "dtdmerge's output does not start with <!DOCTYPE memo" ;;
esac
after=$(sed -n '/^<!ENTITY % doctype "memo"/{n;p;q;}' merged.dtd)
[ "$after" = '<!ENTITY % inline "(#PCDATA)" >' ] || fail "entity.ent is not inserted after the doctype line"
# The XML DTD of the installed memo, checked with the installed libxml2 module, which the
# program finds beside itself.
cp "$prefix/share/skelmar/memo-doc.xml" .
"$prefix/bin/skelmar" --check --xml memo >check.out 2>&1 || { cat check.out >&2; fail "skelmar --check --xml memo ended with status $?"; }
[ ! -s check.out ] || { cat check.out >&2; fail "skelmar --check --xml memo reported something"; }
echo "installed programs ran on the installed example"
