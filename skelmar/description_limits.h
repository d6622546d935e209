// The limits and columns of the description notation and of the DTD that skelmar writes from it:
// what the reader takes, what the element loader takes, and where the DTD writers break and align
// their lines. dtd2skm includes this header too, so that what it writes stays within them.
#ifndef DESCRIPTION_LIMITS_H
#define DESCRIPTION_LIMITS_H

#include <cstddef>

// The reader hands out a physical line in pieces of at most this many characters.
constexpr std::size_t longest_line = 4095;

// The marks around one element name (open parentheses, connectors, occurrence, close
// parentheses): a longer run ends the run.
constexpr std::size_t longest_marks = 15;

// The width of the name columns of the DTD when -T does not set it.
constexpr std::size_t default_tag_width = 8;

// An entity declaration is broken into lines: on every line a blank, comma or bar in this column
// (counted from 0) or later ends the line, so a declaration of at most this many characters, its
// line end included, stays on one line.
constexpr std::size_t entity_wrap = 70;

// Continuation lines of a broken entity declaration start with this many blanks.
constexpr std::size_t entity_indent = 24;

// Attribute rows: the indent before the name, and the fixed width of the declared value column.
constexpr std::size_t attribute_indent = 25;
constexpr long value_width = 15;

// A name column that comes out full still gets one blank, so that two fields never run together.
constexpr std::size_t least_gap = 1;

// The name field of an entity or element declaration, after "<!ENTITY " or "<!ELEMENT ", is the
// tag width and this many columns more (the "% " of a parameter entity counts as part of it);
// the name column of an attribute row, the tag width and this many more.
constexpr std::size_t declared_name_room = 6;
constexpr std::size_t attribute_name_room = 5;

// On every line of a content model, a connector that stands beyond this position ends the line
// (positions counted from the model's start); a closed model of at most this length stays on one
// line.
constexpr std::size_t model_wrap = 60;

// The text of one content model, as the element loader builds it from the child lines ("(", the
// marks and names of the lines, ")"): a longer model ends the run.
constexpr std::size_t longest_model = 4032;

#endif
