#!/bin/sh
# The round trip of round_trip.sh for the description that dtd2skm --modular writes: skelmar with
# the options of its header writes a DTD that onsgmls accepts and dtd_compare finds equal to the
# original, and the documents validate against it.
#   modular_round_trip.sh DTD2SKM SKELMAR DTD_COMPARE FILE [WRITE_CASE_FILES CASE]
set -u
here=$(dirname "$0")
scratch=$(mktemp -d) || exit 1
trap 'rm -rf "$scratch"' EXIT
# Parameter entity texts are compared as the tokens they hold (dtd_compare --as-tokens): a group
# or a set is written from its tokens, without the original's comments and letter case.
dtd2skm=$1 skelmar=$2 compare=$3
shift 3
printf '#!/bin/sh\nexec "%s" --modular "$@"\n' "$dtd2skm" >"$scratch/dtd2skm-modular"
printf '#!/bin/sh\nexec "%s" --as-tokens "$@"\n' "$compare" >"$scratch/dtd_compare-tokens"
chmod +x "$scratch/dtd2skm-modular" "$scratch/dtd_compare-tokens"
sh "$here/round_trip.sh" "$scratch/dtd2skm-modular" "$skelmar" "$scratch/dtd_compare-tokens" "$@"
