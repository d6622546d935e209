// A content model as text, for notes and for the comparison of two DTDs.
#include <string>

#include "description.h"

std::string write_model(const content_token& token) {
  std::string out;
  switch (token.kind) {
    case content_token::pcdata_token:
      out = "#PCDATA";
      break;
    case content_token::element_token:
      out = token.name;
      break;
    case content_token::group_token:
      out = "(";
      for (size_t i = 0; i < token.members.size(); i++) {
        if (i) out += token.connector;
        out += write_model(token.members[i]);
      }
      out += ")";
      break;
  }
  if (token.occurrence) out += token.occurrence;
  return out;
}
