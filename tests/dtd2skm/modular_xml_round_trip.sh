#!/bin/sh
# The round trip of xml_round_trip.sh for the description that dtd2skm --modular writes.
#   modular_xml_round_trip.sh DTD2SKM SKELMAR XML_DTD_DUMP NAME ROOT PUBLIC-ID SYSTEM-IDS CATALOG PACKAGE...
set -u
here=$(dirname "$0")
scratch=$(mktemp -d) || exit 1
trap 'rm -rf "$scratch"' EXIT
dtd2skm=$1
shift
printf '#!/bin/sh\nexec "%s" --modular "$@"\n' "$dtd2skm" >"$scratch/dtd2skm-modular"
chmod +x "$scratch/dtd2skm-modular"
sh "$here/xml_round_trip.sh" "$scratch/dtd2skm-modular" "$@"
