#!/bin/sh
# Installs BUILD_DIR into WORK_DIR/prefix; the installed dtd2skm must describe a DTD (DOCUMENT,
# a file of the golden case CASE, written out with WRITE_CASE_FILES), and its manual page must
# format without a warning under man and groff.
#   installed.sh CMAKE BUILD_DIR WORK_DIR WRITE_CASE_FILES CASE DOCUMENT
set -eu
cmake=$1 build=$2 work=$3
fail() { echo "FAIL: $*" >&2; exit 1; }
rm -rf "$work"
mkdir -p "$work/case"
"$4" "$5" "$work/case" || fail "the files of $5 cannot be written"
document=$work/case/$6
unset DESTDIR
"$cmake" --install "$build" --prefix "$work/prefix" >"$work/install.log" || fail "cmake --install failed"
[ -x "$work/prefix/bin/dtd2skm" ] || fail "bin/dtd2skm is not installed as a program"
page=$work/prefix/share/man/man1/dtd2skm.1
[ -f "$page" ] || fail "share/man/man1/dtd2skm.1 is not installed"
"$work/prefix/bin/dtd2skm" "$document" >"$work/out.skm" 2>"$work/notes" || fail "the installed dtd2skm failed"
grep -q '^<MINIMIZATION>$' "$work/out.skm" || fail "the installed dtd2skm wrote no description"
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings=all -E UTF-8 -l "$page" 2>&1 >/dev/null)
warnings=$warnings$(LC_ALL=C.UTF-8 groff -man -ww -z -Tutf8 "$page" 2>&1)
[ -z "$warnings" ] || fail "warnings for dtd2skm.1: $warnings"
echo "installed dtd2skm runs; its manual page formats without warnings"
