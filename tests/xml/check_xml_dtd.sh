# Shared steps of the XML DTD checks, sourced by the scripts that run them: the real tools judge
# a DTD that skelmar --xml wrote.
#
# dtd_is_sound DIR NAME: DIR/NAME.dtd must be a DTD that xmllint reads without an error and
# without "not determinist", and that trang converts to RELAX NG (DIR/NAME.rng) and to W3C XML
# Schema (DIR/NAME.xsd), with no element named in a model left undeclared (trang makes such a
# name notAllowed, and no document can then use the model). xmllint tests a content model only
# when it validates an element of its type, so the probe document holds one element of every
# declared type, inside a root of its own with content ANY; the document itself breaks most
# models, so only messages about the DTD count.
# Prints what is wrong and returns 1, or returns 0.
dtd_is_sound() {
  dtd_reads_clean "$1" "$2" && dtd_converts "$1" "$2"
}

# dtd_reads_clean DIR NAME: the xmllint half of dtd_is_sound: no error in DIR/NAME.dtd, no
# model that is not deterministic (warnings do not count).
dtd_reads_clean() {
  dir=$1
  name=$2
  {
    printf '<!DOCTYPE skelmar-probe SYSTEM "%s.dtd" [<!ELEMENT skelmar-probe ANY>]>\n<skelmar-probe>' "$name"
    sed -n 's/^<!ELEMENT \([^ ]*\) .*/<\1\/>/p' "$dir/$name.dtd"
    printf '</skelmar-probe>\n'
  } >"$dir/$name-probe.xml"
  (cd "$dir" && xmllint --noout --valid "$name-probe.xml" >"$name-probe.log" 2>&1)
  if grep -e 'not determinist' -e "^$name\.dtd:[0-9]*: .*error" "$dir/$name-probe.log" >"$dir/$name-probe.bad"; then
    echo "xmllint on $name.dtd:"
    head -12 "$dir/$name-probe.bad"
    return 1
  fi
  return 0
}

# dtd_converts DIR NAME: the trang half of dtd_is_sound.
dtd_converts() {
  dir=$1
  name=$2
  for schema in rng xsd; do
    if ! (cd "$dir" && trang "$name.dtd" "$name.$schema" >"$name-trang.log" 2>&1) || [ -s "$dir/$name-trang.log" ]; then
      echo "trang $name.dtd $name.$schema:"
      head -12 "$dir/$name-trang.log"
      return 1
    fi
  done
  # An attribute-list declaration of an element that is not declared gives one too, which is
  # harmless: only a model's reference to such an element counts.
  # An empty parameter entity, a hook, is a definition of nothing too, harmless in its choice.
  for undeclared in $(grep -B1 '<notAllowed/>' "$dir/$name.rng" | sed -n 's/.*<define name="\([^"]*\)".*/\1/p'); do
    grep -q "^<!ENTITY % $undeclared " "$dir/$name.dtd" && continue
    if grep -q "<ref name=\"$undeclared\"/>" "$dir/$name.rng"; then
      echo "a model of $name.dtd names the element $undeclared, which it does not declare"
      return 1
    fi
  done
  return 0
}

. "$(dirname "$0")/../common/check_steps.sh"

# The tools the XML checks need, named by their Debian packages.
need_xml_tools() {
  need_tools xmllint:libxml2-utils trang:trang jing:jing
}
