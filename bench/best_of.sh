# Shared by bench/check.sh and bench/xml.sh (sourced, with $repeat set).

# best COMMAND...: the shortest wall time of $repeat runs, in seconds, with a sync before each run
# so that no run pays for the write-back of an earlier one.
best() {
  b=""
  i=0
  while [ "$i" -lt "$repeat" ]; do
    sync
    s=$(date +%s%N)
    "$@" >/dev/null 2>&1 || true
    e=$(date +%s%N)
    t=$(( (e - s) / 1000 ))
    if [ -z "$b" ] || [ "$t" -lt "$b" ]; then b=$t; fi
    i=$((i + 1))
  done
  awk -v us="$b" 'BEGIN { printf "%.4f", us / 1e6 }'
}

# ratio A B: A / B with two decimals.
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
