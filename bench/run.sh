#!/bin/sh
# Benchmark of skelmar and dtdmerge: time, peak memory and throughput, with the ratios that
# tell whether skelmar grows linearly and dtdmerge streams at the speed of the machine.
#
#   bench/run.sh [skelmar [dtdmerge]]
#
# The programs default to build-bench/skelmar/skelmar and build-bench/dtdmerge/dtdmerge;
# gen_description and runstat are taken from build-bench/bench/ and compiled into the scratch
# directory when they are not there. Everything the run makes goes to $BENCH_DIR
# (/tmp/skelmar-bench by default), never into the work tree; the big files are removed at the
# end unless KEEP=1. The tables are printed and kept in $BENCH_DIR/results.md.
#
# Settings (environment): BENCH_DIR, BUILD (build directory), SIZES (element lines of the
# description files, "10000 100000 1000000"), REPEAT (runs per measurement, the best one
# counts; 5), TIMEOUT (seconds one run may take; 300), DTD_MB and SMALL_MB (sizes of the two
# filter inputs, 210 and 21 million bytes), MAWK (the awk compared with dtdmerge; mawk), KEEP,
# START_SIZES (element lines of the start-up descriptions, "100 1000") and START_RUNS (runs of
# one start-up measurement, 200).
set -eu

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
build=${BUILD:-$root/build-bench}
skelmar=${1:-$build/skelmar/skelmar}
dtdmerge=${2:-$build/dtdmerge/dtdmerge}
bench_dir=${BENCH_DIR:-/tmp/skelmar-bench}
sizes=${SIZES:-10000 100000 1000000}
repeat=${REPEAT:-5}
timeout=${TIMEOUT:-300}
dtd_bytes=$(( ${DTD_MB:-210} * 1000000 ))
small_bytes=$(( ${SMALL_MB:-21} * 1000000 ))
mawk=${MAWK:-mawk}
oracle=$root/tests/dtdmerge/oracle.awk  # dtdmerge's rules in awk, which the tests also run
keep=${KEEP:-0}
types="D X Y A K W Z"
start_sizes=${START_SIZES:-100 1000}
start_runs=${START_RUNS:-200}

fail() { echo "run.sh: $*" >&2; exit 1; }
note() { echo "== $*" >&2; }
need() { command -v "$1" >/dev/null 2>&1 || fail "$1 not found${2:+ ($2)}"; }

need awk
need cat
need cmp
need cp
need sync
need "$mawk" "install the package mawk, or set MAWK"
abs() { case $1 in /*) echo "$1" ;; *) echo "$(pwd)/$1" ;; esac; }
skelmar=$(abs "$skelmar")
dtdmerge=$(abs "$dtdmerge")
[ -x "$skelmar" ] || fail "no skelmar at $skelmar (build it: cmake --build build-bench)"
[ -x "$dtdmerge" ] || fail "no dtdmerge at $dtdmerge (build it: cmake --build build-bench)"

mkdir -p "$bench_dir"
bench_dir=$(cd "$bench_dir" && pwd)
cd "$bench_dir"
started=$(date +%s)

cleanup() {
  [ "$keep" = 1 ] && return 0
  rm -f desc.*.skm out.*.* cat.out filter.*.in filter.*.out g.dtd stderr.log start.*.skm start.out startloop.sh
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# --- the two helper programs -------------------------------------------------------------
tool() {  # name: the path of a bench tool, compiled here when the build has none
  if [ -x "$build/bench/$1" ]; then echo "$build/bench/$1"; return; fi
  if [ ! -x "tools/$1" ] || [ -n "$(find "$here/$1.cpp" -newer "tools/$1")" ]; then
    need "${CXX:-c++}" "a C++17 compiler for bench/$1.cpp"
    mkdir -p tools
    "${CXX:-c++}" -std=c++17 -O2 -o "tools/$1" "$here/$1.cpp" || fail "cannot compile bench/$1.cpp"
  fi
  echo "$bench_dir/tools/$1"
}
gen=$(tool gen_description)
runstat=$(tool runstat)

# --- measuring ---------------------------------------------------------------------------
results=$bench_dir/results.tsv   # key, best wall s, peak RSS KB, outcome
: > "$results"
: > "$results.lines"
: > "$results.out"
: > "$results.filter"
runs=$bench_dir/runs.tmp

# measure KEY OUTPUT_FILE STDOUT command...: runs the command up to REPEAT times with its
# standard output going to STDOUT (OUTPUT_FILE is removed before each run), keeps the best wall
# time and the highest peak RSS. A run of more than 30 s is not repeated. Before each run the
# files written so far go to the disk (sync), so that no run pays for the write-back of an
# earlier one.
measure() {
  key=$1 output=$2 stdout=$3
  shift 3
  : > "$runs"
  i=0
  while [ "$i" -lt "$repeat" ]; do
    rm -f -- "$output"
    sync
    "$runstat" -t "$timeout" "$runs" "$@" > "$stdout" 2> "$bench_dir/stderr.log" || true
    i=$((i + 1))
    last=$(tail -n 1 "$runs")
    case $last in *" 0") ;; *) break ;; esac
    awk -v w="${last%% *}" 'BEGIN { exit !(w > 30) }' && break
  done
  awk -v key="$key" '
    { if (best == "" || $1 < best) best = $1; if ($2 > rss) rss = $2; if ($3 != "0") bad = $3 }
    END { printf "%s\t%s\t%s\t%s\n", key, best, rss + 0, bad == "" ? "ok" : bad }' "$runs" >> "$results"
}
lookup() { awk -F '\t' -v key="$1" -v col="$2" '$1 == key { v = $col } END { print v }' "$results"; }
bytes() { if [ -f "$1" ]; then wc -c < "$1" | tr -d ' '; else echo 0; fi; }

extension() {
  case $1 in D | X) echo dtd ;; Y) echo sgm ;; A) echo app ;; K) echo xom ;; *) echo awk ;; esac
}

# --- skelmar -----------------------------------------------------------------------------
for n in $sizes; do
  note "generating a description of $n element lines"
  "$gen" "$n" "desc.$n.skm"
  echo "$n $(wc -l < "desc.$n.skm" | tr -d ' ') $(bytes "desc.$n.skm")" >> "$results.lines"
done

previous=
for n in $sizes; do
  for t in $types; do
    # a type whose run at the previous size took over 20 s would not finish at this one
    if [ -n "$previous" ]; then
      w=$(lookup "skelmar $previous $t" 2)
      if [ "$(lookup "skelmar $previous $t" 4)" = skipped ] || awk -v w="$w" 'BEGIN { exit !(w > 20) }'; then
        printf 'skelmar %s %s\t\t\tskipped\n' "$n" "$t" >> "$results"
        continue
      fi
    fi
    note "skelmar -$t on $n element lines"
    out="out.$n.$t.$(extension "$t")"
    measure "skelmar $n $t" "$out" "out.$n.$t.log" "$skelmar" "-$t" "desc.$n.skm" "$out"
    grep -q 'End of run' "out.$n.$t.log" || sed -i "\$s/\tok\$/\tno end of run/" "$results"
    echo "skelmar $n $t $(bytes "$out")" >> "$results.out"
  done
  previous=$n
done

largest=$(echo "$sizes" | awk '{ print $NF }')
if [ -f "out.$largest.D.dtd" ]; then
  note "cat of the description and the DTD at $largest element lines"
  measure "cat $largest" cat.out cat.out cat "desc.$largest.skm" "out.$largest.D.dtd"
  echo "cat $largest $(bytes cat.out)" >> "$results.out"
fi

# The copy that the skelmar run is held against writes a file that has reached the disk: cat,
# then sync FILE. (skelmar syncs an output that replaces a file before it renames it into place;
# these runs write new files, which it does not sync, so the plain cat is now the like copy.)
if [ -f "out.$largest.D.dtd" ]; then
  note "cat of the description and the DTD at $largest element lines, then sync of the copy"
  measure "cat+sync $largest" cat.out /dev/null sh -c 'cat "$1" "$2" > "$3" && sync "$3"' sh \
    "desc.$largest.skm" "out.$largest.D.dtd" cat.out
fi

# --- skelmar start-up ------------------------------------------------------------------------
# START_RUNS runs of skelmar on a small description in one shell loop, against the same loop of
# cp of the same file. Each run of the first pair writes a new file, which skelmar does not sync
# (there is nothing before it to keep); each run of the second pair replaces the file of the run
# before, which skelmar syncs before it renames it into place, so there cp is followed by sync.
cat > startloop.sh <<'LOOP'
#!/bin/sh
# startloop.sh RUNS OUTPUT NEW SYNC COMMAND...: runs COMMAND RUNS times; with NEW=1 OUTPUT is
# removed before each run, and with SYNC=1 "sync OUTPUT" follows each.
runs=$1 output=$2 new_each=$3 sync_each=$4
shift 4
i=0
while [ "$i" -lt "$runs" ]; do
  if [ "$new_each" = 1 ]; then rm -f -- "$output"; fi
  "$@" > /dev/null 2>&1 || exit 1
  if [ "$sync_each" = 1 ]; then sync -- "$output"; fi
  i=$((i + 1))
done
LOOP
: > "$results.start"
for n in $start_sizes; do
  "$gen" "$n" "start.$n.skm"
  note "start-up: $start_runs runs of skelmar and of cp on $n element lines, new and replaced files"
  measure "start skelmar $n" start.out /dev/null sh startloop.sh "$start_runs" start.out 1 0 "$skelmar" "start.$n.skm" start.out
  measure "start cp $n" start.out /dev/null sh startloop.sh "$start_runs" start.out 1 0 cp "start.$n.skm" start.out
  "$skelmar" "start.$n.skm" start.out > /dev/null 2>&1 || true
  measure "start skelmar-replace $n" start.none /dev/null sh startloop.sh "$start_runs" start.out 0 0 "$skelmar" "start.$n.skm" start.out
  measure "start cp+sync $n" start.none /dev/null sh startloop.sh "$start_runs" start.out 0 1 cp "start.$n.skm" start.out
  echo "$n $(bytes "start.$n.skm")" >> "$results.start"
done
# A plain run must not load the SGML parser, which only --check needs.
smallest_start=$(echo "$start_sizes" | awk '{ print $1 }')
if [ -n "$smallest_start" ] && [ -f "start.$smallest_start.skm" ]; then
  if LD_DEBUG=files "$skelmar" "start.$smallest_start.skm" start.out 2>&1 >/dev/null | grep -qi 'osp'; then
    opensp=yes
  else
    opensp=no
  fi
  rm -f start.out
fi

# --- dtdmerge ----------------------------------------------------------------------------
# The entity file that dtdmerge inserts: the "%" element models of the smallest description.
smallest=$(echo "$sizes" | awk '{ print $1 }')
rm -f entity.ent
"$skelmar" -G "desc.$smallest.skm" g.dtd > /dev/null 2>&1 || true
if [ ! -s entity.ent ]; then
  printf '%s\n' '<!ENTITY % inline "(#PCDATA|emph|code|xref)*" >' \
    '<!ENTITY % blocks "(para|list|table|figure)" >' > entity.ent
fi

# make_filter_input FILE BYTES SOURCE: concatenates SOURCE until FILE holds BYTES or more; with
# no usable SOURCE (a DTD under 100 kB, or none) a DTD-like text from the generator is used.
make_filter_input() {
  file=$1 want=$2 source=$3
  if [ "$(bytes "$source")" -lt 100000 ]; then
    note "no generated DTD of 100 kB or more for $file; using a DTD-like text"
    "$gen" -d 100000 filter.source.in
    source=filter.source.in
  fi
  : > "$file"
  while [ "$(bytes "$file")" -lt "$want" ]; do cat "$source" >> "$file"; done
}
second=$(echo "$sizes" | awk '{ print (NF > 1 ? $(NF - 1) : $NF) }')
make_filter_input filter.small.in "$small_bytes" "out.$second.D.dtd"
make_filter_input filter.big.in "$dtd_bytes" "out.$largest.D.dtd"
rm -f filter.source.in

for input in small big; do
  note "dtdmerge, $mawk and cat on $(bytes "filter.$input.in") bytes"
  measure "dtdmerge $input" filter.$input.out filter.$input.out "$dtdmerge" "filter.$input.in"
  measure "mawk $input" filter.$input.awk.out filter.$input.awk.out "$mawk" -f "$oracle" "filter.$input.in"
  measure "cat $input" filter.$input.cat.out filter.$input.cat.out cat "filter.$input.in"
  if command -v dd > /dev/null 2>&1; then
    measure "dd $input" filter.$input.dd.out /dev/null dd if="filter.$input.in" of="filter.$input.dd.out" bs=1M
  fi
  # the same two with nothing to write: what is left is reading and, for dtdmerge, the scan
  measure "dtdmerge-null $input" filter.$input.none /dev/null "$dtdmerge" "filter.$input.in"
  measure "cat-null $input" filter.$input.none /dev/null cat "filter.$input.in"
  if cmp -s filter.$input.out filter.$input.awk.out; then same=yes; else same=no; fi
  echo "$input $(bytes "filter.$input.in") $same" >> "$results.filter"
done

# --- the tables --------------------------------------------------------------------------
finished=$(date +%s)
{
  echo "skelmar: best of $repeat runs; RSS B/line is the peak RSS divided by the lines of the description file."
  echo
  echo "| element lines | type | wall s | peak RSS MB | RSS B/line | element lines/s | output MB | per-line time vs previous size |"
  echo "|---:|:---|---:|---:|---:|---:|---:|---:|"
  awk -F '\t' -v types="$types" -v sizes="$sizes" '
    FILENAME ~ /lines$/ { split($0, f, " "); lines[f[1]] = f[2]; next }
    FILENAME ~ /out$/   { split($0, f, " "); if (f[1] == "cat") outb["cat " f[2]] = f[3]; else outb[f[2] " " f[3]] = f[4]; next }
    { wall[$1] = $2; rss[$1] = $3; state[$1] = $4 }
    END {
      ns = split(sizes, n, " "); nt = split(types, t, " ")
      for (i = 1; i <= ns; i++) for (j = 1; j <= nt; j++) {
        k = "skelmar " n[i] " " t[j]
        if (state[k] == "skipped") { printf "| %d | -%s | skipped | | | | | |\n", n[i], t[j]; continue }
        ratio = ""
        p = "skelmar " n[i - 1] " " t[j]
        if (i > 1 && wall[p] > 0) ratio = sprintf("%.2f", (wall[k] / n[i]) / (wall[p] / n[i - 1]))
        printf "| %d | -%s%s | %.3f | %.1f | %.0f | %.0f | %.1f | %s |\n", n[i], t[j],
          state[k] == "ok" ? "" : " (" state[k] ")", wall[k], rss[k] / 1024,
          rss[k] * 1024 / lines[n[i]], (wall[k] > 0 ? n[i] / wall[k] : 0), outb[n[i] " " t[j]] / 1e6, ratio
      }
      k = "cat " n[ns]
      if (k in wall)
        printf "| %d | cat desc dtd | %.3f | %.1f | | | %.1f | |\n", n[ns], wall[k], rss[k] / 1024, outb["cat " n[ns]] / 1e6
      k = "cat+sync " n[ns]
      if (k in wall)
        printf "| %d | cat desc dtd, then sync of the copy | %.3f | | | | %.1f | |\n", n[ns], wall[k], outb["cat " n[ns]] / 1e6
    }' "$results.lines" "$results.out" "$results"
  echo
  echo "skelmar start-up: $start_runs runs in one shell loop; best of $repeat loops. New file: the loop removes the output before each run; replacing: each run replaces the output of the run before."
  echo
  echo "| element lines | description bytes | skelmar, new file s | per run ms | cp s | skelmar / cp | skelmar, replacing s | cp, then sync of the copy s | skelmar replacing / (cp, then sync) |"
  echo "|---:|---:|---:|---:|---:|---:|---:|---:|---:|"
  awk -F '\t' -v runs="$start_runs" '
    FILENAME ~ /start$/ { split($0, f, " "); size[++count] = f[1]; bytes[f[1]] = f[2]; next }
    { wall[$1] = $2; state[$1] = $4 }
    END {
      for (i = 1; i <= count; i++) {
        n = size[i]; s = wall["start skelmar " n]; c = wall["start cp " n]
        r = wall["start skelmar-replace " n]; y = wall["start cp+sync " n]
        if (state["start skelmar " n] != "ok" || state["start cp " n] != "ok" ||
            state["start skelmar-replace " n] != "ok" || state["start cp+sync " n] != "ok") {
          printf "| %d | %d | failed | | | | | | |\n", n, bytes[n]; continue
        }
        printf "| %d | %d | %.3f | %.2f | %.3f | %.2f | %.3f | %.3f | %.2f |\n", n, bytes[n], s, s * 1000 / runs, c,
          (c > 0 ? s / c : 0), r, y, (y > 0 ? r / y : 0)
      }
    }' "$results.start" "$results"
  echo
  echo "| filter input | program | MB | wall s | MB/s | peak RSS KB |"
  echo "|:---|:---|---:|---:|---:|---:|"
  awk -F '\t' -v mawk="$mawk" '
    FILENAME ~ /filter$/ { split($0, f, " "); size[f[1]] = f[2]; next }
    { wall[$1] = $2; rss[$1] = $3; state[$1] = $4 }
    END {
      split("small big", in_, " "); split("dtdmerge mawk cat dd dtdmerge-null cat-null", p, " ")
      split("dtdmerge|" mawk "|cat|dd bs=1M|dtdmerge > /dev/null|cat > /dev/null", label, "|")
      for (i = 1; i <= 2; i++) for (j = 1; j <= 6; j++) {
        k = p[j] " " in_[i]
        if (!(k in wall)) continue
        printf "| %.0f MB | %s%s | %.1f | %.3f | %.0f | %d |\n", size[in_[i]] / 1e6, label[j],
          state[k] == "ok" ? "" : " (" state[k] ")", size[in_[i]] / 1e6, wall[k],
          (wall[k] > 0 ? size[in_[i]] / 1e6 / wall[k] : 0), rss[k]
      }
    }' "$results.filter" "$results"
  echo
  echo "cat copies file to file (GNU cat does it in the kernel, with copy_file_range); dd bs=1M makes"
  echo "the same copy through read and write, for comparison. Outputs go to new files in $bench_dir,"
  echo "except in the rows \"> /dev/null\"."
  echo
  echo "Targets:"
  echo
  awk -F '\t' -v types="$types" -v sizes="$sizes" -v start_sizes="$start_sizes" -v runs="$start_runs" -v opensp="${opensp:-}" '
    FILENAME ~ /lines$/  { split($0, f, " "); lines[f[1]] = f[2]; next }
    FILENAME ~ /filter$/ { split($0, f, " "); size[f[1]] = f[2]; same[f[1]] = f[3]; next }
    { wall[$1] = $2; rss[$1] = $3; state[$1] = $4 }
    function verdict(ok) { return ok ? "met" : "MISSED" }
    END {
      ns = split(sizes, n, " "); nt = split(types, t, " "); big = n[ns]; prev = n[ns - 1]
      if (ns > 1) {
        line = ""; all = 1
        for (j = 1; j <= nt; j++) {
          a = "skelmar " big " " t[j]; b = "skelmar " prev " " t[j]
          if (state[a] != "ok" || state[b] != "ok" || wall[b] <= 0) { line = line " -" t[j] " n/a"; all = 0; continue }
          r = (wall[a] / big) / (wall[b] / prev); if (r > 1.5) all = 0
          line = line sprintf(" -%s %.2f", t[j], r)
        }
        printf "- skelmar time per element line, %d vs %d lines (at most 1.5):%s: %s\n", big, prev, line, verdict(all)
      }
      a = "skelmar " big " D"; c = "cat " big; y = "cat+sync " big
      if (state[a] == "ok" && wall[y] > 0 && wall[c] > 0)
        printf "- skelmar -D at %d lines vs cat of the description and the DTD to a new file, then sync of it (at most 10): %.1f: %s (against the plain cat: %.1f)\n", big, wall[a] / wall[y], verdict(wall[a] / wall[y] <= 10), wall[a] / wall[c]
      nst = split(start_sizes, st, " ")
      for (i = 1; i <= nst; i++) {
        s = wall["start skelmar " st[i]]; p = wall["start cp " st[i]]
        r = wall["start skelmar-replace " st[i]]; q = wall["start cp+sync " st[i]]
        if (s > 0 && p > 0)
          printf "- skelmar start-up on %d element lines, %d runs, a new file each, vs plain cp of the same file (at most 1.3): %.2f: %s\n", st[i], runs, s / p, verdict(s / p <= 1.3)
        if (r > 0 && q > 0)
          printf "- skelmar start-up on %d element lines, %d runs, replacing the file each time, vs cp, then sync of the copy (at most 1.3): %.2f: %s\n", st[i], runs, r / q, verdict(r / q <= 1.3)
      }
      if (opensp != "") printf "- a plain run loads OpenSP: %s\n", opensp
      worst = 0; at = ""
      for (j = 1; j <= nt; j++) { a = "skelmar " big " " t[j]; if (state[a] != "skipped" && rss[a] * 1024 / lines[big] > worst) { worst = rss[a] * 1024 / lines[big]; at = t[j] } }
      printf "- skelmar peak memory per description line at %d lines (at most 400 B): %.0f B (-%s, the highest; %.0f B per element line): %s\n", big, worst, at, worst * lines[big] / big, verdict(worst <= 400)
      d = wall["dtdmerge big"]; m = wall["mawk big"]; c = wall["cat big"]
      if (d > 0 && m > 0) printf "- dtdmerge throughput vs mawk on %.0f MB (at least 5): %.1f: %s\n", size["big"] / 1e6, m / d, verdict(m / d >= 5)
      if (d > 0 && c > 0) printf "- dtdmerge time vs cat on %.0f MB, both to a new file (at most 1.7): %.2f: %s\n", size["big"] / 1e6, d / c, verdict(d / c <= 1.7)
      dn = wall["dtdmerge-null big"]; cn = wall["cat-null big"]
      if (dn > 0 && cn > 0) printf "- dtdmerge time vs cat on %.0f MB, both to /dev/null (at most 2.0): %.2f: %s\n", size["big"] / 1e6, dn / cn, verdict(dn / cn <= 2)
      s = rss["dtdmerge small"]; b = rss["dtdmerge big"]
      printf "- dtdmerge peak RSS at %.0f MB vs %.0f MB (the same, a few MB): %d KB vs %d KB: %s\n", size["small"] / 1e6, size["big"] / 1e6, s, b, verdict(b <= s + 256 && b <= 8192)
      printf "- dtdmerge output identical to the awk program: %s (%.0f MB), %s (%.0f MB)\n", same["small"], size["small"] / 1e6, same["big"], size["big"] / 1e6
    }' "$results.lines" "$results.filter" "$results"
  echo
  echo "Whole run: $((finished - started)) s, $(nproc 2>/dev/null || echo '?') CPUs, $(awk -F': ' '/^model name/ { print $2; exit }' /proc/cpuinfo 2>/dev/null)."
} > results.md
rm -f "$runs"
cat results.md
