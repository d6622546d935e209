// Comments for the DTD in the XML DTD. An XML comment may not hold "--", and its text may not end
// with "-" (that would make "--->"), where an SGML comment line may: such a line is written with
// a blank between two hyphens that stand together, and after a hyphen that ends the text, with a
// warning at the first hyphen moved. Every other line is written as it stands.
#include <string>

#include "dtd/xml_places.h"
#include "dtd/xml_writer.h"

std::string xml_comment_line(const std::string& line, std::size_t source) {
  // The text between "<!--" and the last "-->", trailing blanks after it aside.
  std::size_t close = line.find_last_not_of(' ');
  if (close == std::string::npos || close < 6) return line;
  close -= 2;  // where "-->" begins
  constexpr std::size_t open = 4;
  if (close < open) return line;
  std::string text;
  std::size_t first_change = std::string::npos;
  for (std::size_t at = open; at < close; ++at) {
    if (line[at] == '-' && !text.empty() && text.back() == '-') {
      if (first_change == std::string::npos) first_change = at - 1;
      text += ' ';
    }
    text += line[at];
  }
  if (!text.empty() && text.back() == '-') {
    if (first_change == std::string::npos) first_change = close - 1;
    text += ' ';
  }
  if (first_change == std::string::npos) return line;
  warn_xml(source + first_change,
           "an XML comment may not hold \"--\" nor end with \"-\": written with a blank between two hyphens, "
           "and after a last one");
  return line.substr(0, open) + text + line.substr(close);
}
