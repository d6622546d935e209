# Sourced by the check scripts that go on after a failure and count them.
# fail TEXT [FILE]: one failure, told with the first lines of FILE; the script ends with
# [ "$failures" -eq 0 ].
failures=0
fail() {
  echo "FAIL: $1"
  [ -n "${2:-}" ] && head -12 "$2"
  failures=$((failures + 1))
}
