#!/bin/sh
# Usage: check_man_pages.sh PAGE...
# Formats each manual page with man (man-db) and with groff, all warnings on; any warning fails.
set -eu
fail() { echo "FAIL: $*" >&2; exit 1; }
command -v man >/dev/null 2>&1 || fail "man is missing (Debian package man-db)"
command -v groff >/dev/null 2>&1 || fail "groff is missing (Debian package groff-base)"

status=0
for page in "$@"; do
  [ -f "$page" ] || fail "$page does not exist"
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings=all -E UTF-8 -l "$page" 2>&1 >/dev/null) || {
    echo "FAIL: man could not format $page" >&2; status=1; }
  warnings=$warnings$(LC_ALL=C.UTF-8 groff -man -ww -z -Tutf8 "$page" 2>&1) || {
    echo "FAIL: groff could not format $page" >&2; status=1; }
  if [ -n "$warnings" ]; then
    echo "FAIL: warnings for $page:" >&2
    printf '%s\n' "$warnings" >&2
    status=1
  fi
  for section in NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS" FILES EXAMPLES "SEE ALSO"; do
    grep -q "^\.SH \"*$section\"*\$" "$page" || { echo "FAIL: $page has no $section section" >&2; status=1; }
  done
  for reference in onsgmls awk; do
    grep -q "^\.BR $reference (1)" "$page" || { echo "FAIL: $page does not refer to $reference(1)" >&2; status=1; }
  done
done
[ "$status" = 0 ] && echo "manual pages format without warnings"
exit "$status"
