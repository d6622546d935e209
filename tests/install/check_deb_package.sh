#!/bin/sh
# Usage: check_deb_package.sh CPACK BUILD_DIR WORK_DIR
# Builds the Debian package of BUILD_DIR into WORK_DIR and checks its files and control fields.
set -eu
cpack=$1 build=$2 work=$3
fail() { echo "FAIL: $*" >&2; exit 1; }
command -v dpkg-deb >/dev/null 2>&1 || fail "dpkg-deb is missing (Debian package dpkg)"

rm -rf "$work"
mkdir -p "$work"
unset DESTDIR
"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; fail "cpack -G DEB failed"; }
set -- "$work"/skelmar_*.deb
[ $# = 1 ] && [ -f "$1" ] || fail "cpack wrote no single skelmar_*.deb into $work"
deb=$1

dpkg-deb --contents "$deb" >"$work/contents.txt"
for file in usr/bin/skelmar usr/bin/dtdmerge usr/share/man/man1/skelmar.1 \
            usr/share/man/man1/dtdmerge.1 usr/share/skelmar/memo.skm usr/share/skelmar/datadict.dtd \
            usr/share/skelmar/memo-doc.xml usr/lib/skelmar/skelmar-libxml2.so; do
  grep -q " \./$file\$" "$work/contents.txt" || fail "the package lacks /$file"
done
[ "$(dpkg-deb --field "$deb" Package)" = skelmar ] || fail "the package is not named skelmar"
case $(dpkg-deb --field "$deb" Depends) in
  *libc6*) ;;
  *) fail "the package does not depend on libc6" ;;
esac
case $(dpkg-deb --field "$deb" Depends) in
  *libxml2*) ;;
  *) fail "the package does not depend on libxml2 (the module of --check --xml)" ;;
esac
[ -n "$(dpkg-deb --field "$deb" Maintainer)" ] || fail "the package has no maintainer"
echo "built $(basename "$deb")"
