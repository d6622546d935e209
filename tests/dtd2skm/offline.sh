#!/bin/sh
# Runs the command in a network namespace of its own, with no network at all, where one can be
# made (unshare -n, as root); elsewhere as it is.
#   offline.sh COMMAND [ARG]...
if command -v unshare >/dev/null 2>&1 && unshare -n true 2>/dev/null; then
  exec unshare -n "$@"
fi
exec "$@"
