#!/bin/sh
# Writes a modular description built the way a large DTD family is built, to standard output:
# every element defined at level 0 away from its first use, shared content groups with empty
# hooks after their members, attribute sets and their hooks, a module for each element (its
# switch, and under it an element switch and an attribute-list switch, in the entity, element
# and attribute sections), IGNORE switches whose text is kept as <DECLARATIONS> lines ahead of
# the group they declare again, minimization by a parameter entity, and comments for the DTD.
#
#   bench/gen_modular.sh [ELEMENTS] > FILE.skm
#
# ELEMENTS defaults to 400, about DocBook 4.5's size: 400 elements, 300 groups (half of them
# hooks), 150 attribute sets, 1 250 switches nested two deep and 2 000 comment lines. Every count
# grows with ELEMENTS, so that 800 gives a description twice as large.
set -eu
elements=${1:-400}
case $elements in '' | *[!0-9]*) echo "gen_modular.sh: ELEMENTS must be a number" >&2; exit 2 ;; esac
[ "$elements" -ge 16 ] || { echo "gen_modular.sh: ELEMENTS must be at least 16" >&2; exit 2; }

awk -v n="$elements" 'BEGIN {
  classes = int(n * 3 / 8)   # groups with members; each has a hook: 2 * classes groups
  sets = int(n * 3 / 16)     # attribute sets with rows; each but the last has a hook
  ignored = int(n / 8)       # IGNORE switches around kept text
  print "; A synthetic modular description of " n " elements (bench/gen_modular.sh)."
  print "<!-- The document element and its title -->"
  print "doc"
  print "  title"
  print "  (%class0|"
  print "  %class1)+"
  # Kept text first, for the groups that a later line declares again as the default.
  for (k = 0; k < ignored; k++) {
    print "<ENTITIES>"
    print "<!-- An old form of class" k " -->"
    print "<!-- kept as it stands -->"
    print "%old" k ".module \"IGNORE\""
    print "<IF %old" k ".module>"
    print "<DECLARATIONS>"
    print "<!-- class" k " as it was -->"
    print "<!ENTITY % class" k " \"el" (2 * k + 1) "|old" k "\">"
    print "<!ELEMENT old" k " - - (#PCDATA)>"
    print "<ENDIF>"
  }
  print "<GROUPS>"
  for (c = 0; c < classes; c++) {
    print "<!-- Class " c " -->"
    print "%local.class" c
    print "%class" c
    print "  el" (2 * c + 1) "|"
    print "  el" (2 * c + 2)
    print "  %local.class" c
  }
  print "<ATTRIBUTES>"
  print "<!-- Attributes that every element has -->"
  print "%local.common.attrib"
  print "%common.attrib"
  print "  id ID #IMPLIED"
  print "  lang"
  print "  %local.common.attrib"
  for (s = 1; s < sets; s++) {
    print "<!-- Attribute set " s " -->"
    print "%local.attr" s
    print "%attr" s
    print "  a" s "x CDATA #IMPLIED"
    print "  a" s "y (one|two) \"one\""
    print "  %local.attr" s
  }
  print "%role.attrib role"
  for (i = 1; i <= n; i++) {
    a = (i * 7) % classes; b = (a + 1 + i % 5) % classes
    if (b == a) b = (a + 1) % classes
    print "<ENTITIES>"
    print "<!-- ...................................................... -->"
    print "<!-- Module el" i " -->"
    print "%el" i ".module \"INCLUDE\""
    print "<!-- The declarations of el" i " -->"
    print "<IF %el" i ".module>"
    print "%el" i ".element \"INCLUDE\""
    print "%el" i ".attlist \"INCLUDE\""
    print "<IF %el" i ".element>"
    print "<ELEMENTS>"
    if (i % 2) print "<!-- The model of el" i " -->"
    print "el" i
    print "  title?"
    print "  (%class" a "|"
    print "  %class" b ")*"
    print "<ENDIF %el" i ".element>"
    print "<IF %el" i ".attlist>"
    print "<ATTRIBUTES>"
    print "<!-- The attributes of el" i " -->"
    print "el" i
    print "  %common.attrib"
    print "  %attr" (1 + i % (sets - 1))
    print "  %role.attrib"
    print "<ENDIF %el" i ".attlist>"
    print "<ENDIF %el" i ".module>"
  }
  print "<MINIMIZATION>"
  for (i = 1; i <= n; i += 4) print "el" i " %ho"
  print "<ENTITIES>"
  print "%ho \"- O\""
}'
