#!/bin/sh
# A mutation fuzz of dtd2skm's input for SECONDS: real DTDs of the Debian packages, copied with
# their folders, with declarations dropped, duplicated and swapped with the next one. Each mutant
# is described twice, with parameter entities expanded and with --modular. Every description that
# dtd2skm writes without a note (a note that the description says the same content in another
# form counts as none, and so does --modular's note on a switched entity written in place) must
# pass skelmar --check, with the options its header names, without an error; a --modular one must
# also give, with those options, a DTD that onsgmls accepts where it accepts the mutant. No run
# may end other than with status 0, or 1 with a message.
#   mutate_dtds.sh DTD2SKM SKELMAR [SECONDS]   (MUTATE_SEED: the first seed, 1 by default)
set -u
dtd2skm=$1 skelmar=$2 seconds=${3:-60}
# The programs run from the scratch folder: their paths are made absolute first.
absolute() { case $1 in /*) echo "$1" ;; *) echo "$PWD/$1" ;; esac; }
dtd2skm=$(absolute "$dtd2skm") skelmar=$(absolute "$skelmar")
[ -x "$dtd2skm" ] && [ -x "$skelmar" ] || { echo "FAIL: $dtd2skm or $skelmar is no program"; exit 1; }
sources=""
for dtd in /usr/share/sgml/html/dtd/4.01/strict.dtd /usr/share/sgml/html/dtd/4.01/loose.dtd \
  /usr/share/sgml/html/dtd/html.dtd /usr/share/sgml/dtd/html32.dtd /usr/share/sgml/dtd/linuxdoc96.dtd \
  /usr/share/sgml/debiandoc/dtd/sgml/1.0/debiandoc.dtd /usr/share/sgml/docbook/dtd/4.5/docbook.dtd; do
  [ -f "$dtd" ] && sources="$sources $dtd"
done
[ -n "$sources" ] || { echo "SKIP: no DTD of the Debian packages is installed"; exit 77; }
scratch=$(mktemp -d) || exit 1
trap 'rm -rf "$scratch"' EXIT
failed=0 runs=0 checked=0
end=$(($(date +%s) + seconds))
seed=${MUTATE_SEED:-1}
while [ "$(date +%s)" -lt "$end" ]; do
  for dtd in $sources; do
    seed=$((seed + 1))
    rm -rf "$scratch/copy"
    cp -r "$(dirname "$dtd")" "$scratch/copy"
    file=$scratch/copy/$(basename "$dtd")
    # The declarations are the pieces from one "<!" to the next; a few of them, picked by the
    # seed, are dropped, doubled or swapped with the one after.
    awk -v seed="$seed" 'BEGIN { RS = "<!"; srand(seed) }
      { piece[NR] = $0 } END {
        n = NR; changes = 1 + int(rand() * 4)
        for (c = 0; c < changes; c++) {
          i = 2 + int(rand() * (n - 1)); what = int(rand() * 3)
          if (what == 0) piece[i] = ""
          else if (what == 1) piece[i] = piece[i] "<!" piece[i]
          else if (i < n) { t = piece[i]; piece[i] = piece[i + 1]; piece[i + 1] = t }
        }
        printf "%s", piece[1]
        for (i = 2; i <= n; i++) if (piece[i] != "") printf "<!%s", piece[i]
      }' "$dtd" >"$scratch/mutated"
    mv "$scratch/mutated" "$file"
    for mode in expanded modular; do
      runs=$((runs + 1))
      flag=""
      [ "$mode" = modular ] && flag=--modular
      "$dtd2skm" $flag "$file" >"$scratch/out.skm" 2>"$scratch/notes"
      status=$?
      case $status in
        0) ;;
        1)
          [ -s "$scratch/notes" ] ||
            { echo "FAIL: dtd2skm $flag ended with status 1 and no message on $dtd (seed $seed)"; failed=1; }
          continue ;;
        *) echo "FAIL: dtd2skm $flag ended with status $status on $dtd (seed $seed):"; head -5 "$scratch/notes"; failed=1; continue ;;
      esac
      grep -v -e 'the same content inside a group of its own$' -e 'inside a group of their own, the same content, as ' \
        -e ': declared under switches with more than one text and used where the description has no form for it: ' \
        "$scratch/notes" | grep -q . && continue
      options=$(sed -n "s/^; Run skelmar with \(-Q\( '[^']*'\)\{0,1\}\).*/\1/p" "$scratch/out.skm")
      eval "set -- $options"
      (cd "$scratch" && "$skelmar" --check "$@" out.skm) 2>"$scratch/findings"
      checked=$((checked + 1))
      if grep -q ': error: ' "$scratch/findings"; then
        echo "FAIL: skelmar --check $options $flag finds errors in the description of $dtd (seed $seed):"
        head -5 "$scratch/findings"
        failed=1
      fi
      [ "$mode" = modular ] || continue
      rm -f "$scratch/out.dtd"
      if ! (cd "$scratch" && "$skelmar" "$@" out.skm out.dtd) >/dev/null 2>"$scratch/findings"; then
        echo "FAIL: skelmar $options does not take the --modular description of $dtd (seed $seed):"
        head -5 "$scratch/findings"
        failed=1
        continue
      fi
      # The regenerated DTD holds no document: the one complaint allowed is the missing element.
      onsgmls -s "$scratch/out.dtd" 2>&1 | grep -v ':E: no document element$' >"$scratch/parsed"
      [ -s "$scratch/parsed" ] || continue
      (cd "$scratch/copy" && onsgmls -s "$file") 2>&1 | grep -v ':E: no document element$' | grep -q . && continue
      echo "FAIL: onsgmls rejects the DTD of the --modular description of $dtd (seed $seed), not the mutant:"
      head -5 "$scratch/parsed"
      failed=1
    done
  done
done
echo "$runs runs on mutated DTDs (each mutant expanded and --modular), $checked descriptions without a note checked"
exit $failed
