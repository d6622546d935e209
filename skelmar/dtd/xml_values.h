// Names, declared values, defaults and literals of the XML DTD: what SGML allows there and XML
// does not, mapped to the nearest thing XML has. Pure functions; each says what it changed.
#ifndef XML_VALUES_H
#define XML_VALUES_H

#include <functional>
#include <string>
#include <string_view>

struct xml_value {
  std::string text;     // what the XML DTD declares
  std::string finding;  // why it differs from what was written; empty when it says the same
};

// A name of XML 1.0 (fifth edition), a ":" in it too: a DTD knows no namespaces, and xml:lang or
// xlink:href are names of XML 1.0.
bool is_xml_name(std::string_view name);
bool is_xml_name_token(std::string_view token);

// The name with every character that XML does not allow there replaced by "_", and a "_" in
// front when it does not start with a name start character.
std::string nearest_xml_name(std::string_view name);

// Entity names are names without a ":", which parsers that know namespaces require of them;
// the nearest one has "_" for each ":" too.
bool is_xml_entity_name(std::string_view name);
std::string nearest_xml_entity_name(std::string_view name);

// The declared value of an attribute: a keyword or a group of values.
xml_value xml_declared_value(std::string_view value);

// Whether an entity of that name is declared before the literal that refers to it.
using entity_test = std::function<bool(std::string_view)>;

// The default of an attribute whose XML declared value is declared_value (a result of
// xml_declared_value); an "&" that starts no reference to a character or to a general entity
// that passes the test becomes a character reference.
xml_value xml_default_value(std::string_view default_value, std::string_view declared_value,
                            const entity_test& general_entity);

// The text of an entity, its quotes included, as an XML entity value: every "&" that starts no
// reference, and every "%" that starts no reference to a parameter entity that passes the test,
// becomes a character reference, a missing closing quote is added.
xml_value xml_entity_value(std::string_view text, const entity_test& parameter_entity);

#endif
