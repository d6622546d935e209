# Steps that the shell checks share, sourced by them.

# need_tools TOOL:PACKAGE...: ends the check with status 1, naming the Debian package, unless
# every TOOL is installed.
need_tools() {
  for tool in "$@"; do
    if ! command -v "${tool%%:*}" >/dev/null 2>&1; then
      echo "${tool%%:*} is not installed: this check needs it (Debian package ${tool#*:})." >&2
      exit 1
    fi
  done
}

# make_work: a fresh folder, $work, removed when the check ends however it ends.
make_work() {
  work=$(mktemp -d) || exit 1
  trap 'rm -rf "$work"' EXIT
}
