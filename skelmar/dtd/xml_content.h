// Content models in XML: a model text of the skeleton DTD read back into a tree, rewritten where
// XML cannot say what it says (the & connector, #PCDATA outside the one mixed form, content
// keywords inside groups, malformed groups, ambiguity), and written out again. Pure functions:
// what they need of the rest of the DTD comes in through model_names, and what they changed
// comes back as findings at offsets of the model text.
#ifndef XML_CONTENT_H
#define XML_CONTENT_H

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

enum class particle_kind { name, pcdata, reference, group };

struct particle {  // one token or group of a content model
  particle_kind kind = particle_kind::group;
  std::string name;      // element name, or the entity name of a reference (no "%" and ";")
  char connector = 0;    // group: ',', '|' or '&'; 0 while it has fewer than two members
  char occurrence = 0;   // '?', '*', '+', or 0
  bool mixed_connectors = false;  // group: more than one kind of connector was written in it
  std::vector<particle> members;  // group
  const particle* expansion = nullptr;  // reference: the group the entity stands for, if known
  bool shared_group = false;  // reference: to a group of <GROUPS>, which the model keeps where it can
  std::size_t at = 0;    // offset in the model text where the token or group begins
  std::size_t end = 0;   // offset in the model text after it
};

// Findings about the model as a whole carry this offset.
constexpr std::size_t whole_model = static_cast<std::size_t>(-1);

struct model_finding {
  std::size_t at;  // offset in the model text, or whole_model
  std::string text;
};

// What a parameter-entity reference in a model stands for.
struct reference_target {
  bool declared = false;               // false: no entity of that name will be declared
  bool recursive = false;              // not declared because its own model refers to it
  bool shared_group = false;           // a group of <GROUPS>, which a model keeps where XML lets it
  const particle* expansion = nullptr;  // its model group; null when its text is none
};

struct model_names {
  // The XML name under which an element is declared; empty when no element of that name is.
  std::function<std::string(const std::string&)> element;
  std::function<reference_target(const std::string&)> reference;
};

struct xml_content {
  std::string text;    // the declared content: EMPTY, ANY, (#PCDATA), or a model group
  particle model;      // the group written, when text is one (what a reference to it expands to)
  std::vector<std::string> references;  // parameter entities that text refers to, in order
  std::vector<model_finding> findings;
};

// An & group is written as the choice of its orders when it has at most this many members...
constexpr std::size_t most_ordered_members = 4;
// ...and that choice names at most this many elements; else as a repeated choice of its names.
constexpr std::size_t most_ordered_names = 256;

// The content of an element declaration, from the model text the skeleton DTD would declare
// (a content keyword, "(#PCDATA)" or a closed group).
xml_content convert_element_content(const std::string& element, std::string_view model,
                                    const model_names& names);

// The model group of a "%" element, as its parameter entity declares it: the same rules, except
// those that depend on where the group is used (mixed content and ambiguity are decided there).
xml_content convert_entity_group(const std::string& entity, std::string_view model,
                                 const model_names& names);

// Reads a model text into a tree; every repair of a malformed text is a finding.
particle parse_model(std::string_view model, std::vector<model_finding>& findings);

// True when no two positions with the same name compete at any point of the model: the
// deterministic (1-unambiguous) models that XML allows. References count by their expansion;
// a reference without one makes the answer true (it cannot be decided here).
bool is_deterministic(const particle& model);

// The model written in XML syntax, references as %name;.
std::string write_particle(const particle& model);

#endif
