#!/bin/sh
# Random content models judged by xmllint: every model that the XML writer converts, and every
# model that its determinism test calls deterministic, must be one that xmllint reads without an
# error in the DTD and without "not determinist".
#
# usage: check_random_models.sh XML_RANDOM_MODELS SEED COUNT
set -u
generator=$1
seed=$2
count=$3
. "$(dirname "$0")/../common/check_steps.sh"
need_tools xmllint:libxml2-utils
make_work
"$generator" "$seed" "$count" "$work" || exit 1

failures=0
for dtd in converted decided; do
  # The probe elements are empty, so the document breaks most models: only messages about the DTD
  # itself count.
  (cd "$work" && xmllint --noout --valid "probe-$dtd.xml" >"$dtd.log" 2>&1)
  if grep -e 'not determinist' -e "^$dtd\.dtd:" "$work/$dtd.log" >"$work/$dtd.bad"; then
    echo "FAIL: $dtd.dtd:"
    head -20 "$work/$dtd.bad"
    for model in $(sed -n 's/.*Content model of \(m[0-9]*\) is not determinist.*/\1/p' "$work/$dtd.bad" | head -5); do
      grep "<!ELEMENT $model " "$work/$dtd.dtd"
    done
    failures=$((failures + 1))
  else
    echo "ok:   $dtd.dtd"
  fi
done
[ "$failures" -eq 0 ]
