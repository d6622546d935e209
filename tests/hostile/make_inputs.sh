#!/bin/sh
# Writes the hostile inputs of the table into DIR: for each row NAME, NAME.dtd for dtd2skm,
# NAME.skm for skelmar --check and NAME.xml.skm for skelmar --check --xml (the same attack in XML
# syntax, as <DECLARATIONS> lines are copied as they stand). The large ones are made here, never
# stored. DIR/outside/canary.txt is a file that no row may read; DIR/rows/ holds the rows.
#   make_inputs.sh DIR
set -eu
dir=$1
mkdir -p "$dir/outside" "$dir/rows"
canary=$dir/outside/canary.txt
echo "CANARY-7f3a-never-shown" >"$canary"
cd "$dir/rows"

# The head of a description whose <DECLARATIONS> lines come from standard input.
description() {
  printf 'memo\n  to\n<DECLARATIONS>\n'
  cat
}

# nested_groups: a million nested groups, deeper than the parser's stack reaches.
awk 'BEGIN { n = 1000000; s = ""; for (i = 0; i < n; i++) s = s "("; t = ""; for (i = 0; i < n; i++) t = t ")"
  print "<!ELEMENT a - - " s "b" t ">"; print "<!ELEMENT b - - (#PCDATA)>" }' >nested_groups.dtd
awk 'BEGIN { n = 1000000; s = ""; for (i = 0; i < n; i++) s = s "("; t = ""; for (i = 0; i < n; i++) t = t ")"
  print "<!ELEMENT deep - - " s "to" t ">" }' | description >nested_groups.skm
awk 'BEGIN { n = 1000000; s = ""; for (i = 0; i < n; i++) s = s "("; t = ""; for (i = 0; i < n; i++) t = t ")"
  print "<!ELEMENT deep " s "to" t ">" }' | description >nested_groups.xml.skm

# parameter_entity_chain: a million parameter entities, each the reference to the one before.
chain() { awk -v last="$1" 'BEGIN { n = 1000000; print "<!ENTITY % p0 \"" last "\">"
  for (i = 1; i <= n; i++) print "<!ENTITY % p" i " \"%p" i - 1 ";\">" }'; }
{ chain b; echo '<!ELEMENT a - - (%p1000000;)>'; echo '<!ELEMENT b - - (#PCDATA)>'; } >parameter_entity_chain.dtd
{ chain to; echo '<!ELEMENT deep - - (%p1000000;)>'; } | description >parameter_entity_chain.skm
{ chain to; echo '<!ELEMENT deep (%p1000000;)>'; } | description >parameter_entity_chain.xml.skm

# element_chain: 30 000 elements, each the content of the one before: an outline deeper than a
# description line reaches.
chain_of_elements() { awk -v minimization="$1" 'BEGIN { n = 30000
  for (i = 0; i < n; i++) print "<!ELEMENT e" i minimization " (e" i + 1 ")>"
  print "<!ELEMENT e" n minimization " (#PCDATA)>" }'; }
chain_of_elements ' - -' >element_chain.dtd
chain_of_elements ' - -' | description >element_chain.skm
chain_of_elements '' | description >element_chain.xml.skm

# entity_bomb: ten levels of ten references each, 10^10 characters.
bomb() { awk 'BEGIN { print "<!ENTITY % a0 \"xxxxxxxxxx\">"
  for (i = 1; i <= 10; i++) { s = ""; for (j = 0; j < 10; j++) s = s "%a" i - 1 ";"; print "<!ENTITY % a" i " \"" s "\">" }
  print "<!ENTITY big \"%a10;\">" }'; }
{ bomb; echo '<!ELEMENT a - - (#PCDATA)>'; } >entity_bomb.dtd
bomb | description >entity_bomb.skm
bomb | description >entity_bomb.xml.skm

# long_entity_text: one entity of 5 million characters, over the cap on an entity's text.
long_text() { awk 'BEGIN { s = ""; for (i = 0; i < 1000; i++) s = s "x"; print "<!ENTITY % t0 \"" s "\">"
  for (i = 1; i <= 4; i++) { r = ""; for (j = 0; j < 5; j++) r = r "%t" i - 1 ";"; print "<!ENTITY % t" i " \"" r "\">" }
  print "<!ENTITY % t5 \"%t4;%t4;%t4;%t4;%t4;%t4;%t4;%t4;\">" }'; }
{ long_text; echo '<!ELEMENT a - - (#PCDATA)>'; } >long_entity_text.dtd
long_text | description >long_entity_text.skm
long_text | description >long_entity_text.xml.skm

# many_errors: ten thousand errors.
awk 'BEGIN { print "<!ELEMENT a - - (#PCDATA)>"; for (i = 0; i < 10000; i++) print "<!ATTLIST a x CDATA #BOGUS>" }' \
  >many_errors.dtd
awk 'BEGIN { for (i = 0; i < 10000; i++) print "<!ATTLIST to x CDATA #BOGUS>" }' | description >many_errors.skm
awk 'BEGIN { for (i = 0; i < 10000; i++) print "<!ATTLIST to x CDATA #BOGUS>" }' | description >many_errors.xml.skm

# Entities that are no regular files: a device (read with --allow /dev), a FIFO in the DTD's
# own folder, standard input.
for row in device:/dev/zero fifo:entity.fifo stdin:/dev/stdin; do
  name=${row%%:*}_entity
  file=${row#*:}
  printf '<!ELEMENT a - - (#PCDATA)>\n<!ENTITY %% e SYSTEM "%s">\n%%e;\n' "$file" >$name.dtd
  printf '<!ENTITY %% e SYSTEM "%s">\n%%e;\n' "$file" | description >$name.skm
  printf '<!ENTITY %% e SYSTEM "%s">\n%%e;\n' "$file" | description >$name.xml.skm
done
mkfifo entity.fifo

# The canary from outside the folder: by its path, through a link in the folder, by a formal
# system identifier with "..", each read into an entity text.
ln -s "$canary" canary.ent
for row in "canary_by_path:$canary" "canary_by_link:canary.ent" "canary_by_formal_identifier:<OSFILE>../outside/canary.txt"; do
  name=${row%%:*}
  file=${row#*:}
  printf '<!ELEMENT a - - (#PCDATA)>\n<!ENTITY %% c SYSTEM "%s">\n<!ENTITY text "%%c;">\n' "$file" >$name.dtd
  printf '<!ENTITY %% c SYSTEM "%s">\n<!ENTITY text "%%c;">\n' "$file" | description >$name.skm
  printf '<!ENTITY %% c SYSTEM "%s">\n<!ENTITY text "%%c;">\n' "$file" | description >$name.xml.skm
done

# long_model: a content model of 600 names, longer than the 4 032 characters skelmar takes.
awk 'BEGIN { s = "<!ELEMENT a - - ("; for (i = 0; i < 600; i++) s = s (i ? "|" : "") "name" i; print s ")*>"
  for (i = 0; i < 600; i++) print "<!ELEMENT name" i " - - EMPTY>" }' >long_model.dtd
# long_exceptions: the same 600 names as an inclusion group, on the element's line of the outline.
awk 'BEGIN { s = "<!ELEMENT a - - (#PCDATA) +("; for (i = 0; i < 600; i++) s = s (i ? "|" : "") "name" i; print s ")>"
  for (i = 0; i < 600; i++) print "<!ELEMENT name" i " - - EMPTY>" }' >long_exceptions.dtd
