// xml_dtd_dump: the declarations of an XML DTD as libxml2 reads them, parameter entities expanded,
// one line each, sorted, so that two DTDs that declare the same can be compared with diff.
//   xml_dtd_dump PUBLIC-ID DTD-FILE
// Content models are written in one form for all the ways of grouping the same content: a group
// of one member is the member, nested groups of one connector are one group. The blanks of a
// parameter entity's text are compared in one form too (blank_form). XML's five
// predefined entities are left out, declared or not. The identifiers of external entities stay as
// the DTD writes them. The network is never used; libxml2's messages go to standard error, and
// the status is 1 when it could not read the DTD.
//
// Each file is read whole before libxml2 parses it: read from a file, libxml2 (2.9) loses a
// `<![` or `]]>` of an ignored section that a boundary of its 4 000-byte reads cuts, and takes
// the section to end elsewhere, so that whether a DTD can be read at all would depend on where
// its bytes fall.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <list>
#include <sstream>
#include <string>
#include <vector>

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>
#include <libxml/valid.h>
#include <libxml/xmlIO.h>

namespace {

std::string text(const xmlChar* s) { return s ? reinterpret_cast<const char*>(s) : ""; }

// Every character that would break the line is written as a reference.
std::string quoted(const xmlChar* s) {
  std::string out = "\"";
  for (const char c : text(s)) {
    auto u = static_cast<unsigned char>(c);
    if (u < 32 || c == '"' || c == '\\')
      out += "\\x" + std::to_string(u) + ";";
    else
      out += c;
  }
  return out + "\"";
}

char occurrence(xmlElementContentOccur occur) {
  switch (occur) {
    case XML_ELEMENT_CONTENT_OPT: return '?';
    case XML_ELEMENT_CONTENT_MULT: return '*';
    case XML_ELEMENT_CONTENT_PLUS: return '+';
    default: return 0;
  }
}

// A content particle: a name, or a group of members with its connector.
struct particle {
  std::string name;  // empty for a group
  char connector = 0;
  std::vector<particle> members;
  char occur = 0;
};

// Combines an occurrence indicator of a group of one with the one of its member.
char combine(char outer, char inner) {
  if (!outer) return inner;
  if (!inner || inner == outer) return outer;
  return '*';  // ?+, +?, ?*, *?, +*, *+: any number
}

particle read(const xmlElementContent* c) {
  particle out;
  out.occur = occurrence(c->ocur);
  if (c->type == XML_ELEMENT_CONTENT_PCDATA) {
    out.name = "#PCDATA";
    return out;
  }
  if (c->type == XML_ELEMENT_CONTENT_ELEMENT) {
    out.name = (c->prefix ? text(c->prefix) + ":" : "") + text(c->name);
    return out;
  }
  out.connector = c->type == XML_ELEMENT_CONTENT_SEQ ? ',' : '|';
  // libxml2 keeps a group as a chain of pairs: the second of a pair without an occurrence
  // indicator of its own and with the same connector continues the group.
  for (const xmlElementContent* at = c; at;) {
    out.members.push_back(read(at->c1));
    const xmlElementContent* rest = at->c2;
    if (rest && rest->type == c->type && rest->ocur == XML_ELEMENT_CONTENT_ONCE) {
      at = rest;
      continue;
    }
    if (rest) out.members.push_back(read(rest));
    break;
  }
  return out;
}

// The one form: groups of one member dissolved, a member group of the same connector and without
// an occurrence indicator merged into its parent.
particle normalize(particle p) {
  for (particle& m : p.members) m = normalize(m);
  std::vector<particle> merged;
  for (particle& m : p.members) {
    if (m.name.empty() && m.connector == p.connector && !m.occur)
      merged.insert(merged.end(), m.members.begin(), m.members.end());
    else
      merged.push_back(m);
  }
  p.members = merged;
  if (p.name.empty() && p.members.size() == 1) {
    particle only = p.members[0];
    only.occur = combine(p.occur, only.occur);
    return only;
  }
  return p;
}

std::string write(const particle& p) {
  std::string out;
  if (!p.name.empty()) {
    out = p.name;
  } else {
    out = "(";
    for (size_t i = 0; i < p.members.size(); i++)
      out += (i ? std::string(1, p.connector) : "") + write(p.members[i]);
    out += ")";
  }
  if (p.occur) out += p.occur;
  return out;
}

std::string element_line(const xmlElement* e) {
  std::string out = "ELEMENT " + text(e->name) + " ";
  switch (e->etype) {
    case XML_ELEMENT_TYPE_EMPTY: return out + "EMPTY";
    case XML_ELEMENT_TYPE_ANY: return out + "ANY";
    case XML_ELEMENT_TYPE_UNDEFINED: return out + "UNDEFINED";
    default: break;
  }
  if (!e->content) return out + "?";
  particle model = normalize(read(e->content));
  // A model is a group: a lone name or #PCDATA gets its parentheses back.
  if (!model.name.empty()) {
    char occur = model.occur;
    model.occur = 0;
    std::string inner = write(model);
    return out + "(" + inner + ")" + (occur ? std::string(1, occur) : "");
  }
  return out + write(model);
}

const char* attribute_type(xmlAttributeType t) {
  switch (t) {
    case XML_ATTRIBUTE_CDATA: return "CDATA";
    case XML_ATTRIBUTE_ID: return "ID";
    case XML_ATTRIBUTE_IDREF: return "IDREF";
    case XML_ATTRIBUTE_IDREFS: return "IDREFS";
    case XML_ATTRIBUTE_ENTITY: return "ENTITY";
    case XML_ATTRIBUTE_ENTITIES: return "ENTITIES";
    case XML_ATTRIBUTE_NMTOKEN: return "NMTOKEN";
    case XML_ATTRIBUTE_NMTOKENS: return "NMTOKENS";
    case XML_ATTRIBUTE_ENUMERATION: return "";
    case XML_ATTRIBUTE_NOTATION: return "NOTATION ";
  }
  return "?";
}

const char* default_type(xmlAttributeDefault d) {
  switch (d) {
    case XML_ATTRIBUTE_REQUIRED: return "#REQUIRED";
    case XML_ATTRIBUTE_IMPLIED: return "#IMPLIED";
    case XML_ATTRIBUTE_FIXED: return "#FIXED ";
    default: return "";
  }
}

std::string attribute_line(const xmlAttribute* a) {
  std::string out = "ATTLIST " + text(a->elem) + " " + (a->prefix ? text(a->prefix) + ":" : "") +
                    text(a->name) + " " + attribute_type(a->atype);
  if (a->tree) {
    out += "(";
    for (const xmlEnumeration* v = a->tree; v; v = v->next) out += text(v->name) + (v->next ? "|" : "");
    out += ")";
  }
  out += std::string(" ") + default_type(a->def);
  if (a->defaultValue) out += quoted(a->defaultValue);
  return out;
}

// The text of a parameter entity with its blanks in one form: a run of blanks is one blank, and
// none stands next to a connector or a parenthesis or at either end. Between the tokens of a
// declaration, that is all the blanks say.
std::string blank_form(const std::string& in) {
  auto is_blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  auto is_mark = [](char c) { return c == '|' || c == ',' || c == '&' || c == '(' || c == ')'; };
  std::string out;
  bool pending = false;
  for (char c : in) {
    if (is_blank(c)) {
      pending = true;
      continue;
    }
    if (pending && !out.empty() && !is_mark(out.back()) && !is_mark(c)) out += ' ';
    pending = false;
    out += c;
  }
  return out;
}

bool is_predefined(const std::string& name) {
  return name == "lt" || name == "gt" || name == "amp" || name == "quot" || name == "apos";
}

std::string entity_line(const xmlEntity* e) {
  const bool parameter =
      e->etype == XML_INTERNAL_PARAMETER_ENTITY || e->etype == XML_EXTERNAL_PARAMETER_ENTITY;
  std::string out = std::string("ENTITY ") + (parameter ? "% " : "") + text(e->name);
  switch (e->etype) {
    case XML_INTERNAL_GENERAL_ENTITY: return out + " " + quoted(e->content);
    case XML_INTERNAL_PARAMETER_ENTITY: {
      std::string content = blank_form(text(e->content));
      return out + " " + quoted(reinterpret_cast<const xmlChar*>(content.c_str()));
    }
    default: break;
  }
  if (e->ExternalID) out += " PUBLIC " + quoted(e->ExternalID);
  if (e->SystemID) out += " SYSTEM " + quoted(e->SystemID);
  if (e->etype == XML_EXTERNAL_GENERAL_UNPARSED_ENTITY) out += " NDATA " + text(e->content);
  return out;
}

// The texts of the files read, kept until the DTD has been read (libxml2 reads them in place).
std::list<std::string> file_texts;

// The entity loader: where libxml2's own loader without the network finds a local file, an input
// that holds the file's whole text, with the file's name for the references inside.
xmlParserInputPtr whole_file_loader(const char* url, const char* id, xmlParserCtxtPtr context) {
  xmlParserInputPtr input = xmlNoNetExternalEntityLoader(url, id, context);
  if (!input || !input->filename) return input;
  std::ifstream file(input->filename, std::ios::binary);
  if (!file) return input;
  std::ostringstream text;
  text << file.rdbuf();
  std::string name = input->filename;
  file_texts.push_back(text.str());
  const std::string& kept = file_texts.back();
  xmlParserInputBufferPtr buffer =
      xmlParserInputBufferCreateMem(kept.data(), static_cast<int>(kept.size()), XML_CHAR_ENCODING_NONE);
  if (!buffer) return input;
  xmlParserInputPtr whole = xmlNewIOInputStream(context, buffer, XML_CHAR_ENCODING_NONE);
  if (!whole) {
    xmlFreeParserInputBuffer(buffer);
    return input;
  }
  whole->filename = reinterpret_cast<char*>(xmlStrdup(reinterpret_cast<const xmlChar*>(name.c_str())));
  xmlFreeInputStream(input);
  return whole;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: xml_dtd_dump PUBLIC-ID DTD-FILE\n");
    return 2;
  }
  xmlSetExternalEntityLoader(whole_file_loader);
  const xmlChar* public_id = argv[1][0] ? reinterpret_cast<const xmlChar*>(argv[1]) : nullptr;
  xmlDtdPtr dtd = xmlParseDTD(public_id, reinterpret_cast<const xmlChar*>(argv[2]));
  if (!dtd) {
    std::fprintf(stderr, "xml_dtd_dump: libxml2 cannot read %s\n", argv[2]);
    return 1;
  }
  std::vector<std::string> lines;
  for (xmlNodePtr node = dtd->children; node; node = node->next) {
    switch (node->type) {
      case XML_ELEMENT_DECL: lines.push_back(element_line(reinterpret_cast<xmlElement*>(node))); break;
      case XML_ATTRIBUTE_DECL: lines.push_back(attribute_line(reinterpret_cast<xmlAttribute*>(node))); break;
      case XML_ENTITY_DECL: {
        const xmlEntity* e = reinterpret_cast<xmlEntity*>(node);
        if (!is_predefined(text(e->name)) || e->etype != XML_INTERNAL_GENERAL_ENTITY)
          lines.push_back(entity_line(e));
        break;
      }
      default: break;
    }
  }
  // Notations are kept in a table of their own.
  if (auto* notations = static_cast<xmlNotationTablePtr>(dtd->notations)) {
    xmlHashScan(
        notations,
        [](void* payload, void* data, const xmlChar*) {
          auto* n = static_cast<xmlNotation*>(payload);
          std::string line = "NOTATION " + text(n->name);
          if (n->PublicID) line += " PUBLIC " + quoted(n->PublicID);
          if (n->SystemID) line += " SYSTEM " + quoted(n->SystemID);
          static_cast<std::vector<std::string>*>(data)->push_back(line);
        },
        &lines);
  }
  std::sort(lines.begin(), lines.end());
  lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
  for (const std::string& line : lines) std::printf("%s\n", line.c_str());
  xmlFreeDtd(dtd);
  return 0;
}
