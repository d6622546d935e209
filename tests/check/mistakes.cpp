// The mistakes that a new user makes, one small description each, with the findings that
// --check must print for it: the line and column, error or warning, and the words.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../run_program.h"

namespace {

using namespace run_program_test;

// One row of the table and one test. The rows fill it by position inside braces, so a field added
// anywhere but at the end shifts the values of every row. The text fields are bare pointers:
// copying a row copies the addresses and not the characters, so what they point to must live until
// the last test has run. String literals do, and so does long_entity_text, which is a string at
// namespace scope.
struct mistake {
  // Serves twice: it is printed beside a failed comparison, and row_name turns it into the name of
  // the test. Two rows therefore need texts that still differ once everything but letters and
  // digits has become '_'.
  const char* what;
  // Arguments put before --check, written as the program is to receive them. The quotes in -S''
  // are part of the argument and delimit an empty value, while the rows with -O? and -T12 hold
  // what is left of an argument after a shell has removed its quotes. Most rows leave the list
  // empty.
  std::vector<std::string> options;
  // The whole text of m.skm. The findings count lines and columns in it from 1, blanks included:
  // in "book\n  (a,\n  b|\n  c)\n" the '|' is the fourth character of the third line, hence 3:4.
  // Changing the indentation or adding a line here means changing the numbers in findings as well.
  const char* description;
  // Each finding has to end with a line end, because with_file_names cuts the text there. An empty
  // text means that the run must print nothing at all. A finding about the description as a whole
  // has no line and column, so the row "comments alone" begins with a blank, which gives "m.skm:
  // error: ...".
  const char* findings;  // standard error, "m.skm:" before each line left out
  // The exit status. It is 1 in the rows where at least one finding is an error and 0 where there
  // are only warnings or none. It is no count: the row with three errors in one attribute list
  // expects 1 too.
  int status;
};

// An entity text longer than the SGML declaration of -C lets a quoted text be (1024 characters).
const std::string long_entity_text = "book\n<ENTITIES>\nlong \"" + std::string(1100, 'x') + "\"\n";

// Must stay below long_entity_text: both are set up at run time, in the order in which they stand
// in the file, and the last row takes c_str() of that string. Rows with empty findings matter as
// much as the others, since they hold correct descriptions close to a mistake that must not be
// reported. Neighbouring rows often differ in one detail: with "(a|" and "(b," both open, the
// inner group at 3:3 is told, and once "c)" closes that one, the outer group at 2:3 is.
const mistake mistakes[] = {
    {"clean description", {}, "memo\n  to\n  body\n    p+\n", "", 0},
    {"one blank of indentation", {}, "memo\n to\n",
     "2:2: warning: indented by 1 blank, an odd number: the line counts as level 0 (two blanks make one level)\n", 0},
    {"a skipped level written as minimization", {}, "book\n  chapter - - ()\n",
     "2:11: error: the text '- - ()' after the content model of 'chapter' is no exception group; write "
     "+(name|...) or -(name|...)\n", 1},
    {"extra closing parenthesis", {}, "book\n  a)\n  b\n",
     "2:4: error: the content model of 'book' is closed before its last child: a ')' with no matching '(' "
     "comes earlier\n", 1},
    {"a group left open", {}, "doc\n  (a|\n  b\n",
     "2:3: error: the group opened here is never closed: the content model of 'doc' has no ')' for this '('\n", 1},
    {"two groups left open: the inner one is told", {}, "doc\n  (a|\n  (b,\n  c\n",
     "3:3: error: the group opened here is never closed: the content model of 'doc' has no ')' for this '('\n", 1},
    {"a group left open around a closed one", {}, "doc\n  (a|\n  (b,\n  c)|\n  d\n",
     "2:3: error: the group opened here is never closed: the content model of 'doc' has no ')' for this '('\n", 1},
    {"a '%' element whose text leaves a group open", {"-G"}, "doc\n  a\n  %blk\n    (x|\n    y\n",
     "3:3: error: the text of a parameter entity used in the content model of 'doc' does not close the group it "
     "opens\n", 1},
    {"mixed connectors in one group", {}, "book\n  (a,\n  b|\n  c)\n",
     "3:4: error: the content model of 'book' mixes the connectors ',' and '|' in one group; give each kind "
     "of connector a group of its own\n", 1},
    {"an occurrence indicator after a parameter entity", {}, "book\n  %blocks+\n  p\n<ENTITIES>\n%blocks \"(p)*\"\n",
     "2:10: error: the content model of 'book' puts '+' after a parameter entity reference; put the reference "
     "in a group of its own, as in (%name;)+\n", 1},
    {"a parameter entity never declared, before a ')'", {}, "doc\n  a\n  %blk\n    x|\n    y\n",
     "3:4: error: parameter entity '%blk;' is used but never declared: declare it under <ENTITIES>, or as a '%' "
     "element with -G\n", 1},
    {"a parameter entity never declared, before a connector", {}, "doc\n  %blk|\n  b\n",
     "2:4: error: parameter entity '%blk;' is used but never declared: declare it under <ENTITIES>, or as a '%' "
     "element with -G\n", 1},
    {"a parameter entity never declared, with an occurrence indicator after it", {}, "book\n  %blocks+\n  p\n",
     "2:4: error: parameter entity '%blocks;' is used but never declared: declare it under <ENTITIES>, or as a '%' "
     "element with -G\n"
     "2:10: error: the content model of 'book' puts '+' after a parameter entity reference; put the reference "
     "in a group of its own, as in (%name;)+\n", 1},
    {"an underscore in a name", {}, "book\n  a_b\n",
     "2:4: error: the name 'a_b' in the content model of 'book' holds '_', which is not a name character in SGML "
     "(letters, digits, '.' and '-')\n"
     "2:4: error: the element name 'a_b' holds '_', which is not a name character in SGML (letters, digits, '.' "
     "and '-')\n", 1},
    {"a misspelled marker", {}, "book\n  a\n<ATTRIBUTE>\na id\n",
     "3:1: warning: '<ATTRIBUTE>' is not a section marker: the lines after it go to the entity section\n"
     "4:1: warning: entity 'a' has no quoted text and is dropped\n", 0},
    {"an indented comment", {}, "book\n  a\n  ; note\n",
     "3:3: warning: a comment must start in the first column; indented, this line is an element named ';'\n"
     "3:3: error: the content model of 'book' is not valid SGML at ';'\n"
     "3:3: error: the element name ';' holds ';', which is not a name character in SGML (letters, digits, '.' "
     "and '-')\n", 1},
    {"attributes of one element in two runs", {}, "book\n  a\n  b\n<ATTRIBUTES>\na id\nb id\na class\n",
     "7:1: error: the attributes of 'a' are given in two runs, which makes two attribute lists for one element; "
     "give them together\n", 1},
    {"two names that differ in letter case", {}, "book\n  Para\n  para\n",
     "3:3: error: element 'para' is declared twice: SGML does not tell upper from lower case in names, so "
     "names that differ only in case are one element\n", 1},
    {"an empty connector", {"-S''"}, "book\n  a\n  b\n",
     "1:1: warning: the connector set with -S is empty: the names of children without marks run together "
     "(the shell took the quotes of -S'|'? write \"-S'|'\")\n", 0},
    {"-P without a p element", {"-P"}, "book\n  a\n",
     "1:1: warning: -P makes a blank line start a 'p' element, but the outline has no element 'p'\n", 0},
    {"a single-quoted text for the AWK program", {"-W"}, "book\n<ENTITIES>\ncopy '(c)'\n",
     "3:6: error: the text of entity 'copy' is in single quotes, which begin no string in AWK: every awk "
     "rejects the program; write it in double quotes\n", 1},
    {"a TAB stops the run", {}, "book\n  a\tb\n",
     "2:4: error: a TAB character: description lines take blanks only, and the run stops at this line\n", 1},
    {"a default outside its group", {}, "book\n  a\n<ATTRIBUTES>\na\n  type (x|y) z\n",
     "5:14: error: the default of an attribute of 'a' is not one of the values of its group\n", 1},
    {"defaults that their declared values do not allow", {},
     "book\n<ATTRIBUTES>\nbook\n  n NUMBER \"3x\"\n  k NMTOKEN \"a b\"\n",
     "4:13: error: the default of an attribute of 'book' does not suit its declared value (NUMBER takes digits, "
     "NAME a name, NMTOKEN one token, a group one of its values)\n"
     "5:14: error: the default of an attribute of 'book' does not suit its declared value (NUMBER takes digits, "
     "NAME a name, NMTOKEN one token, a group one of its values)\n", 1},
    {"an entity text that is never closed", {}, "doc\n  a\n<ENTITIES>\nx \"abc\n<ATTRIBUTES>\ndoc id\n",
     "4:3: error: the quoted text of entity 'x' is never closed: every line after it, to the end of the file, "
     "became its text (the <ATTRIBUTES> marker of line 5 among them); end the text with \"\n", 1},
    {"a child repeated so that the model is ambiguous", {}, "book\n  title?\n  title\n",
     "3:3: error: the content model of 'book' is ambiguous: 'title' stands in it twice, so that a 'title' in a "
     "document could match either place (SGML wants each element of a document to match one place of the model "
     "without looking ahead); keep one of them, or mark them so that they cannot meet\n", 1},
    {"children run together under an empty connector", {"-S''"}, "book\n  a+\n  b\n",
     "1:1: warning: the connector set with -S is empty: the names of children without marks run together (the "
     "shell took the quotes of -S'|'? write \"-S'|'\")\n"
     "3:3: error: the content model of 'book' has no connector before 'b': children run together as 'a+b' (write "
     "',', '|' or '&' between them; an empty -S or -O value leaves it out)\n", 1},
    {"a misspelled declaration keyword", {}, "book\n<DECLARATIONS>\n<!NOTATON gif SYSTEM \"gif\">\n",
     "3:3: error: 'NOTATON' is no kind of declaration: SGML knows ELEMENT, ATTLIST, ENTITY, NOTATION, SHORTREF and "
     "USEMAP (letter case aside)\n", 1},
    {"an NDATA entity of an undeclared notation", {}, "book\n<DECLARATIONS>\n<!ENTITY pic SYSTEM \"p.png\" NDATA png>\n",
     "3:1: error: entity 'pic' names the notation 'png', which no NOTATION declaration before it declares\n", 1},
    {"a short reference that SGML does not have", {}, "book\n<DECLARATIONS>\n<!ENTITY d SDATA \"[ndash]\">\n"
     "<!SHORTREF map \"&#RS;Q\" d>\n",
     "4:16: error: the SHORTREF map 'map' names a string that is no short reference delimiter of SGML (such as "
     "\"&#RS;B\" or \"&#TAB;\")\n", 1},
    {"a short reference map of an undeclared entity", {}, "book\n<DECLARATIONS>\n<!SHORTREF map \"&#RS;B\" d>\n",
     "3:1: error: the SHORTREF map 'map' maps a delimiter to an entity that is not declared before the map\n", 1},
    {"a map that no SHORTREF declares", {}, "book\n<DECLARATIONS>\n<!USEMAP map book>\n",
     "3:1: error: the USEMAP declaration names the map 'map', which no SHORTREF declaration declares\n", 1},
    {"a declaration without its closing bracket", {}, "book\n<DECLARATIONS>\n<!NOTATION gif SYSTEM \"gif\"\n"
     "<!NOTATION png SYSTEM \"png\">\n",
     "3:27: error: the NOTATION declaration of 'gif' has no closing '>' before the next declaration\n", 1},
    {"a declaration with a quote left open", {}, "book\n<DECLARATIONS>\n<!ENTITY tm CDATA \"(TM)>\n"
     "<!NOTATION gif SYSTEM \"gif\">\n",
     "3:19: error: this quoted text is never closed: the declarations after it became part of it; end it with \"\n", 1},
    {"a comment left open", {}, "book\n<DECLARATIONS>\n<!-- notations\n<!NOTATION gif SYSTEM \"gif\">\n",
     "3:1: error: this comment is never closed: the declarations after it became part of it; end it with '-->'\n", 1},
    {"a notation declared twice", {}, "book\n<DECLARATIONS>\n<!NOTATION gif SYSTEM \"gif\">\n"
     "<!NOTATION gif SYSTEM \"gif\">\n",
     "4:12: error: notation 'gif' is declared twice\n", 1},
    {"declarations that a parser accepts", {"-G"}, "book\n  p\n<DECLARATIONS>\n<!NOTATION gif SYSTEM \"gif\">\n"
     "<!ENTITY logo SYSTEM \"logo.gif\" NDATA gif>\n<!ENTITY ndash SDATA \"[ndash]\">\n"
     "<!SHORTREF map \"&#RS;B\" ndash>\n<!USEMAP map p>\n<MINIMIZATION>\np - O\n", "", 0},
    // Lines that a run takes otherwise than they were written.
    {"declarations under <ENTITIES>", {}, "book\n<ENTITIES>\n<!NOTATION png SYSTEM \"png\">\n"
     "logo SYSTEM \"logo.gif\" NDATA gif\n",
     "3:1: warning: '<!NOTATION' begins a declaration, and declarations go under <DECLARATIONS>: here the line is "
     "taken for an unknown section marker and dropped\n"
     "4:6: warning: entity 'logo' is written with the keyword SYSTEM, which the entity section does not take: the "
     "entity becomes the text entity \"logo.gif\" and the rest of the line is dropped; declare it under "
     "<DECLARATIONS>, as <!ENTITY logo SYSTEM \"logo.gif\" NDATA gif>\n", 0},
    {"a declaration under <ATTRIBUTES>", {}, "book\n<ATTRIBUTES>\n<!ENTITY logo SYSTEM \"logo.png\" NDATA png>\n",
     "3:1: warning: '<!ENTITY' begins a declaration, and declarations go under <DECLARATIONS>: here the line is "
     "taken for an unknown section marker and dropped, and the lines after it go to the entity section\n", 0},
    {"a quote that swallows the next entity", {}, "book\n<ENTITIES>\nco \"Acme Ltd\ntm \"(TM)\"\n",
     "3:4: warning: the quoted text of entity 'co' is not closed on its line: it runs on to line 4 and takes in the "
     "entity line of 'tm' as its text, up to the next \" (its closing quote is missing)\n", 0},
    {"a text over two lines", {}, "book\n<ENTITIES>\nco \"Acme\n Ltd\"\n", "", 0},
    {"texts whose last line holds one word before the closing quote", {}, "book\n<ENTITIES>\n"
     "%inline \"em |\n          strong   \"\n%parts \"(a,\n b)*) \"  \nco 'Acme\n Ltd'\n", "", 0},
    {"a quote that swallows an entity line ending in its own quote", {}, "book\n<ENTITIES>\nco \"Acme Ltd\n"
     "tm \"TM\"\n",
     "3:4: warning: the quoted text of entity 'co' is not closed on its line: it runs on to line 4 and takes in the "
     "entity line of 'tm' as its text, up to the next \" (its closing quote is missing)\n", 0},
    {"a name given again with children", {}, "book\n  appendix\n    list\n      item\n  glossary\n    list\n"
     "      entry+\n",
     "6:5: warning: element 'list' is given again with children (first at line 3): an element is declared once, so "
     "the children on line 7 are dropped from its model; give them under its first line, or give this one another "
     "name\n", 0},
    {"a name given again without children", {}, "book\n  a\n    list\n      item\n  b\n    list\n", "", 0},
    {"keywords in the wrong case", {}, "book\n  img\n    empty\n  p\n    PCDATA\n",
     "3:5: warning: 'empty' is taken for an element name: did you mean EMPTY? (content keywords are written in "
     "capitals)\n"
     "5:5: warning: 'PCDATA' is taken for an element name: did you mean #PCDATA? (content keywords are written in "
     "capitals, #PCDATA with its '#')\n", 0},
    {"EMPTY beside another child", {}, "book\n  fig\n    EMPTY\n    caption\n",
     "3:5: warning: 'EMPTY' beside other children gives the model '(EMPTY,caption)', with an element named EMPTY: a "
     "content keyword must be the only child line of its element, without marks\n", 0},
    {"an exception without its blank", {}, "book\n  appendix*+(fn)\n  fn\n",
     "2:12: error: the exception '+(fn)' needs a blank before it: without one it runs into the marks of 'appendix'; "
     "write 'appendix* +(fn)'\n", 1},
    {"an exception without parentheses", {}, "book\n  sect +fn\n  fn\n",
     "2:8: error: the exception '+fn' needs parentheses: write '+(fn)'\n", 1},
    {"-O whose quotes the shell took", {"-O?"}, "book\n  a\n",
     "1:1: warning: option -O?: the character right after -O, '?', delimits the value, and nothing closes it: the "
     "value is empty (the shell took the quotes of -O'?'? quote the whole argument: \"-O'?'\")\n", 0},
    {"-T whose quotes the shell took", {"-T12"}, "book\n  a\n",
     "1:1: warning: option -T12: the character right after -T, '1', delimits the value, and nothing closes it: the "
     "value is '2', so the tag width is 2 (the shell took the quotes of -T'12'? quote the whole argument: "
     "\"-T'12'\")\n", 0},
    {"-T out of range and -O with a quote", {"-T'0'", "-O'\"?'"}, "book\n  a\n",
     "1:1: warning: option -T'0': the tag width '0' is not a number from 1 to 99: the name columns get the width 0\n"
     "1:1: warning: option -O'\"?': the value '\"?' of -O holds a quote character, which goes into every model as "
     "it stands (the occurrence indicator for children without marks)\n"
     "2:3: error: the name 'a' in the content model of 'book' holds '\"', which is not a name character in SGML "
     "(letters, digits, '.' and '-')\n", 1},
    {"a byte order mark", {}, "\xEF\xBB\xBF" "book\n  a\n",
     "1:1: error: the file starts with a UTF-8 byte order mark (the bytes EF BB BF), which becomes part of the first "
     "element's name: save the file without it\n", 1},
    {"a skipped level", {}, "book\n  front\n      title\n  body\n",
     "3:7: error: this line skips a level: it is indented 2 levels below 'front' (line 2), and a child stands one "
     "level (two blanks) deeper than its parent, so the line is in no content model, and the model of 'front' is "
     "left empty\n", 1},
    {"a skipped level beside a child", {}, "book\n  front\n    a\n  body\n      b\n    c\n",
     "5:7: warning: this line skips a level: it is indented 2 levels below 'body' (line 4), and a child stands one "
     "level (two blanks) deeper than its parent, so the line is in no content model\n", 0},
    {"a skipped level under a name given again", {}, "book\n  note\n  book\n      p\n",
     "3:3: warning: element 'book' is given again with children (first at line 1): an element is declared once, so "
     "the children on line 4 are dropped from its model; give them under its first line, or give this one another "
     "name\n"
     "4:7: warning: this line skips a level: it is indented 2 levels below 'book' (line 3), and a child stands one "
     "level (two blanks) deeper than its parent, so the line is in no content model\n", 0},
    // The parser's words and nouns.
    {"three mistakes in one attribute list", {}, "book\n<ATTRIBUTES>\nbook\n  type (a|b) a\n  n NUMBER #IMPLED\n"
     "  my_at CDATA #IMPLIED\n  k FOO #IMPLIED\n",
     "5:12: error: the default '#IMPLED' of attribute 'n' of 'book' is not an SGML keyword (#IMPLIED, #REQUIRED, "
     "#FIXED, #CURRENT or #CONREF); did you mean #IMPLIED?\n"
     "6:5: error: the attribute name 'my_at' holds '_', which is not a name character in SGML (letters, digits, '.' "
     "and '-')\n"
     "7:5: error: the declared value 'FOO' of attribute 'k' of 'book' is not an SGML keyword (CDATA, ID, IDREF, "
     "NAME, NMTOKEN, NUMBER, NOTATION, ...)\n", 1},
    {"two mistakes in one content model", {}, "book\n  (a,\n  b|\n  c)\n  (d|\n  e,\n  f)\n",
     "3:4: error: the content model of 'book' mixes the connectors ',' and '|' in one group; give each kind of "
     "connector a group of its own\n"
     "6:4: error: the content model of 'book' mixes the connectors '|' and ',' in one group; give each kind of "
     "connector a group of its own\n", 1},
    {"NUMBER, NOTATION and an unquoted default as the parser takes them", {},
     "book\n<ATTRIBUTES>\nbook\n  type (a|b) a\n  n NUMBER #IMPLIED\n<DECLARATIONS>\n<!NOTATION png SYSTEM \"png\">\n",
     "", 0},
    {"id rows that dtdmerge rewrites", {"-G"}, "book\n  p\n<ATTRIBUTES>\nbook\n  id ID #REQUIRED\np idref\n",
     "5:3: warning: with -G, dtdmerge rewrites the row of attribute 'id' of 'book': the merged DTD declares it ID "
     "#IMPLIED, not ID #REQUIRED\n"
     "6:3: warning: with -G, dtdmerge rewrites the row of attribute 'idref' of 'p': the merged DTD declares it IDREF "
     "#IMPLIED, not CDATA #IMPLIED\n", 0},
    {"text after an entity's quoted text", {}, "book\n<ENTITIES>\nco \"x\" more\n",
     "3:8: warning: 'more' reaches no part of the DTD: the run drops it from this line\n", 0},
    {"a declaration before the outline", {}, "<!NOTATION png SYSTEM \"png\">\nbook\n  a\n",
     "1:1: warning: '<!NOTATION' begins a declaration, and declarations go under <DECLARATIONS>: here the line is "
     "taken for an unknown section marker and dropped, and the lines after it go to the entity section\n"
     "1:1: error: no element line comes before this line: the description has no outline, so the DTD has no "
     "document type declaration (the outline's first line names the document element) and an SGML parser reads "
     "none of its declarations; begin the description with its outline\n"
     "2:1: warning: entity 'book' has no quoted text and is dropped\n"
     "3:3: warning: entity 'a' has no quoted text and is dropped\n", 1},
    {"comments alone", {}, "; the description to come\n",
     " error: the description has no element lines: with no outline the DTD has no document type declaration "
     "(the outline's first line names the document element), and an SGML parser reads none of it\n", 1},
    {"a parameter entity whose text gives a model no name", {}, "book\n  %blocks\n  p\n<ENTITIES>\n%blocks \" \"\n",
     "2:3: error: the text of parameter entity '%blocks', used in the content model of 'book', gives the model no "
     "name where one is wanted: it holds blanks alone, or a reference to an entity that is not declared (which "
     "gives nothing)\n", 1},
    {"one value twice in a group, in other letters", {}, "memo\n  p\n<ATTRIBUTES>\np\n  kind (one|two|ONE) one\n",
     "5:17: error: the group '(one|two|ONE)' of attribute 'kind' of 'p' holds 'one' and 'ONE', which are one value "
     "to SGML (it folds letter case): give each value once\n", 1},
    {"one name twice in an exception group", {}, "memo\n  p +(fn|FN)\n  fn\n",
     "2:10: error: the name group '(fn|FN)' of the ELEMENT declaration of 'p' names 'fn' and 'FN', which are one "
     "name to SGML (it folds letter case): a group names each element once\n", 1},
    {"a public identifier with a character it may not hold", {},
     "book\n<DECLARATIONS>\n<!ENTITY ext PUBLIC \"-//Example//TEXT_Chapter//EN\">\n",
     "3:21: error: the public identifier of the ENTITY declaration of 'ext' holds a character that a public "
     "identifier may not hold (it takes letters, digits, blanks and ' ( ) + , - . / : = ?), or it is not closed, so "
     "that it runs on over the declarations after it\n"
     "3:51: warning: the public identifier of the ENTITY declaration of 'ext' gives the parser no file (no catalog "
     "entry names one); harmless while no document uses the entity\n", 1},
    {"a public identifier that is no formal one", {}, "book\n<DECLARATIONS>\n<!ENTITY ext PUBLIC \"Example Chapter\">\n",
     "3:21: error: the public identifier of the ENTITY declaration of 'ext' is no formal public identifier, which the "
     "SGML declaration asks for (owner//class description//language, as in \"-//Example//TEXT Chapter//EN\"), or it "
     "is not closed, so that it runs on over the declarations after it\n"
     "3:38: warning: the public identifier of the ENTITY declaration of 'ext' gives the parser no file (no catalog "
     "entry names one); harmless while no document uses the entity\n", 1},
    {"a quoted default left open", {}, "memo\n  p\n<ATTRIBUTES>\np\n  a CDATA \"x\n  b CDATA #IMPLIED\n",
     "5:11: error: the quoted default of attribute 'a' of 'p' is not closed on its row: in the DTD its text runs on "
     "from this quote over the rows and declarations after it, and what the parser says of them follows from it; "
     "end it with \"\n", 1},
    {"a quoted default that a later row's quote closes", {}, "memo\n  p\n<ATTRIBUTES>\np\n  a CDATA 'x\n"
     "  b CDATA 'y'\n",
     "5:11: error: the quoted default of attribute 'a' of 'p' is not closed on its row: in the DTD its text runs on "
     "from this quote over the rows and declarations after it, and what the parser says of them follows from it; "
     "end it with '\n", 1},
    {"an entity text longer than a quoted text may be", {"-C"}, long_entity_text.c_str(),
     "3:6: error: the quoted text of entity 'long' is longer than the SGML declaration lets a quoted text be (its "
     "LITLEN): shorten it, or close it where it should end (a closing quote that is missing, or that went with a "
     "line that was replaced, lets it run on over the declarations after it)\n", 1},
};

// Turns the short form of the table into what the program prints, by putting the file name before
// each line: "2:2: warning: ...\n" becomes "m.skm:2:2: warning: ...\n". The name must be the one
// that the test gives to its description file and passes as the last argument. The text has to be
// empty or end with a line end.
std::string with_file_names(const std::string& findings) {
  std::string out;
  // The start of the line being copied. At the top of each round everything before it is already
  // in out, with its prefix.
  std::size_t at = 0;
  // Empty findings skip the loop and give an empty text, with no lone "m.skm:", so that a row
  // without findings is compared with an empty standard error.
  while (at < findings.size()) {
    // Relies on the closing line end of the last finding. Without it find would return npos, and
    // end + 1 below would wrap round to 0, back to the first line.
    const std::size_t end = findings.find('\n', at);
    // The + 1 takes the line end along, so the lines stay apart in out. With "2:2: x\n5:5: y\n"
    // the first round has at 0 and end 6 and copies 7 characters, and the second has at 7 and end
    // 13 and copies 7 more.
    out += "m.skm:" + findings.substr(at, end - at + 1);
    // Steps over the line end. After the last finding this equals the size of the text, which ends
    // the loop: 13 + 1 is 14 in the example above.
    at = end + 1;
  }
  return out;
}

// Holds nothing of its own. It ties the row type to the suite, so that GetParam() in the test
// below gives a mistake, and its name is what TEST_P and the instantiation at the end must both
// use. As each row is a test by itself, a failing row does not keep the others from running, and
// one row can be picked with a test filter.
class check_mistakes : public ::testing::TestWithParam<mistake> {};

// Writes the description of the row into a scratch folder, runs the real program on it with
// --check, and compares standard error, standard output, the exit status and the contents of the
// folder. The comparisons are EXPECT and not ASSERT, so that a wrong finding does not hide a wrong
// status or a stray file in the same row.
TEST_P(check_mistakes, are_found_at_their_lines) {
  const mistake& row = GetParam();
  // Local to the test, so rows share no files and can run in any order. It has to be declared
  // before the run and outlive it, because the last two checks still look into folder.work. They
  // also need the folder to hold nothing but the description at the start.
  scratch_folder folder;
  // The only file that the test puts there. The name appears again in the arguments below and in
  // with_file_names, and the three must agree.
  write_file(folder.work / "m.skm", row.description);
  run_request request;
  // The program runs as a process of its own, unlike in write_mapped_dtd of check_pieces.cpp,
  // which calls its functions directly. That way the exit status and both output streams are
  // tested as a user gets them, and global state that one run changes cannot reach the next row.
  request.program = SKELMAR_PATH;
  request.name = "skelmar";
  // A copy, as the row is const and shared with the test framework, while two more arguments are
  // appended here.
  request.args = row.options;
  // Follows the options of the row and comes before the file name, so the row with -G runs with
  // the arguments -G --check m.skm.
  request.args.push_back("--check");
  // The bare name, without the path of the scratch folder. The findings repeat the name in front
  // of each line, and a full path would differ from one run to the next and could not be compared
  // with the fixed "m.skm:".
  request.args.push_back("m.skm");
  const run_result result = run_program(folder, request);
  // Compares the whole text, so the wording, the columns, the order of the findings and their
  // number all count. A finding too many fails the row just as a missing one does. Where a row
  // lists several findings they stand in rising order of line and column, with those at the same
  // place in the order in which they are printed.
  EXPECT_EQ(result.err, with_file_names(row.findings)) << row.what;
  // Findings belong on standard error alone. A check must also not write the DTD or any notice to
  // standard output, not even for a clean description.
  EXPECT_EQ(result.out, "") << row.what;
  EXPECT_EQ(result.status, row.status) << row.what;
  // Needed for the count below to mean anything: had the run removed the description and left one
  // other file, the count would still be 1. Only the presence of the file is tested, not its text.
  EXPECT_TRUE(fs::exists(folder.work / "m.skm"));
  // A default directory_iterator is the end of the range, so the distance is the number of entries
  // directly in the folder, where a subfolder counts as one. With m.skm known to exist, 1 means
  // that the check left no other file behind, in the rows with -G too.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.work), fs::directory_iterator()), 1) << "a file was written";
}

// Makes the name of a test out of the what text of its row, as GoogleTest takes no blanks or
// punctuation in such names. Characters are replaced one for one: "-P without a p element" becomes
// "_P_without_a_p_element".
std::string row_name(const ::testing::TestParamInfo<mistake>& info) {
  std::string name;
  // Runs up to the closing null character. The letter and digit ranges are written out, so the
  // result does not depend on the locale, and the bytes of a character outside ASCII would each
  // become '_'.
  for (const char* c = info.param.what; *c; ++c)
    name += (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9') ? *c : '_';
  // Nothing here makes the name unique: "a-b" and "a b" both give "a_b", and GoogleTest refuses
  // two tests of one name in a suite. An empty what would give an empty name, which it refuses as
  // well.
  return name;
}

// Without this line the test above would have no rows to run. ValuesIn takes the whole array, so a
// row added to the table becomes a test with no further change. The word table is the prefix of
// the full name, as in table/check_mistakes.are_found_at_their_lines/clean_description, which is
// the form that a test filter has to match.
INSTANTIATE_TEST_SUITE_P(table, check_mistakes, ::testing::ValuesIn(mistakes), row_name);

}  // namespace
