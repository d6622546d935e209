// The default SGML declaration that -C puts in front of the skeleton DTD.
#include <string>

#include "diagnostics.h"
#include "functions.h"
#include "skelmar.h"

namespace {

// ISO 646 IRV as base character set, the reference capacities with TOTALCAP and GRPCAP raised,
// the reference syntax with larger quantities, and only OMITTAG, SHORTTAG and FORMAL on.
constexpr const char* default_decl[] = {
    "<!SGML  \"ISO 8879:1986\"",
    "-- This default SGML declaration inserted by Skelmar. --",
    "CHARSET",
    "         BASESET  \"ISO 646-1983//CHARSET",
    "                   International Reference Version (IRV)//ESC 2/5 4/0\"",
    "         DESCSET  0   9   UNUSED",
    "                  9   2   9",
    "                  11  2   UNUSED",
    "                  13  1   13",
    "                  14  18  UNUSED",
    "                  32  95  32",
    "                  127 1   UNUSED",
    "CAPACITY        SGMLREF",
    "                TOTALCAP        150000",
    "                GRPCAP          150000",
    "SCOPE    DOCUMENT",
    "SYNTAX   ",
    "         SHUNCHAR CONTROLS 0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18",
    "                           19 20 21 22 23 24 25 26 27 28 29 30 31 127 255",
    "         BASESET  \"ISO 646-1983//CHARSET",
    "                   International Reference Version (IRV)//ESC 2/5 4/0\"",
    "         DESCSET  0 128 0",
    "         FUNCTION RE          13",
    "                  RS          10",
    "                  SPACE       32",
    "                  TAB SEPCHAR  9",
    "         NAMING   LCNMSTRT \"\"",
    "                  UCNMSTRT \"\"",
    "                  LCNMCHAR \".-\"",
    "                  UCNMCHAR \".-\"",
    "                  NAMECASE GENERAL YES",
    "                           ENTITY  NO",
    "         DELIM    GENERAL  SGMLREF",
    "                  SHORTREF SGMLREF",
    "         NAMES    SGMLREF",
    "         QUANTITY SGMLREF",
    "                  NAMELEN  32",
    "                  TAGLVL   24",
    "                  LITLEN   1024",
    "                  GRPGTCNT 150",
    "                  GRPCNT   64",
    "FEATURES",
    "  MINIMIZE    DATATAG  NO    OMITTAG  YES   RANK     NO    SHORTTAG YES",
    "  LINK        SIMPLE   NO    IMPLICIT NO    EXPLICIT NO  ",
    "  OTHER       CONCUR   NO    SUBDOC   NO    FORMAL   YES",
    "  APPINFO     NONE",
    ">",
};

}  // namespace

// Sends the table to fd_out in array order, one put_text call per entry. The entries carry no line
// end, so the newline added here is what separates them; the std::string is needed because two
// char pointers can't be added. SGML wants its declaration ahead of the DTD, so call this before
// anything else is written to fd_out. Entries aren't independent: the BASESET literal opens in one
// and closes in the next. In the first DESCSET each row gives a start, a count and a base number,
// and the rows must join without gaps: 9 2 9 covers 9 and 10, so the next starts at 11, and 32 95
// 32 ends at 126.
void write_default_decl() {
  for (const char* line : default_decl) put_text(fd_out, std::string(line) + "\n");
}
