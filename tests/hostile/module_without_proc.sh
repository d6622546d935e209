#!/bin/sh
# Without /proc (here an empty file system mounted over it in a mount namespace of its own, as a
# chroot without /proc has none) skelmar cannot tell its own folder: --check says it cannot find
# its parser, and never loads a module that the current folder's "../lib/skelmar/" holds.
# Needs root for the namespace; skipped (77) elsewhere.
#   module_without_proc.sh SKELMAR PLANTED_MODULE
set -u
skelmar=$1 planted=$2
[ "$(id -u)" = 0 ] && command -v unshare >/dev/null 2>&1 || { echo "SKIP: needs root and unshare"; exit 77; }
unshare -m true 2>/dev/null || { echo "SKIP: no mount namespace can be made here"; exit 77; }
scratch=$(mktemp -d) || exit 1
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/lib/skelmar" "$scratch/current"
for name in skelmar-opensp.so skelmar-libxml2.so; do cp "$planted" "$scratch/lib/skelmar/$name"; done
printf 'memo\n  to\n' >"$scratch/current/memo.skm"
failed=0
for xml in "" --xml; do
  what=SGML
  [ -n "$xml" ] && what=XML
  unshare -m sh -c 'mount -t tmpfs none /proc && cd "$1" && shift && exec "$@"' sh "$scratch/current" \
    "$skelmar" --check $xml memo.skm >"$scratch/out" 2>"$scratch/err"
  status=$?
  if [ "$what" = SGML ]; then
    want="memo.skm: error: cannot check the DTD: cannot find the SGML parser: the program's own folder cannot be told"
  else
    want="memo.skm: error: cannot check the XML DTD: cannot find the XML parser: the program's own folder cannot be told"
  fi
  [ "$status" = 1 ] || { echo "FAIL --check $xml without /proc: status $status, expected 1"; failed=1; }
  # (A sanitizer build adds warnings of its own about the missing /proc.)
  grep -qxF "$want" "$scratch/err" || { echo "FAIL --check $xml without /proc:"; cat "$scratch/err"; failed=1; }
  if grep -q PLANTED "$scratch/out" "$scratch/err"; then echo "FAIL --check $xml loaded the planted module"; failed=1; fi
done
exit $failed
