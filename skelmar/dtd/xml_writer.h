// What the files of the XML DTD writer share, by the file that owns it: the names (xml_names.cpp),
// the parameter-entity graph (xml_parameter_entities.cpp), the three declaration writers, and the
// run of the whole DTD (xml_writer.cpp). Where the warnings lie: dtd/xml_places.h.
#ifndef XML_WRITER_H
#define XML_WRITER_H

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "dtd/line_writer.h"
#include "dtd/xml_content.h"
#include "diagnostics.h"
#include "dtd/xml_watch.h"
#include "functions.h"
#include "places.h"
#include "skelmar.h"

// ---- the whole DTD (xml_writer.cpp) -----------------------------------------------------------

extern line_writer xml_declaration;  // the declaration being built, reused so that it keeps its room
extern model_names xml_model_names;  // what the model converter asks of the DTD; prepare_xml_names

// ---- names (xml_names.cpp) --------------------------------------------------------------------

bool starts_with_percent(const std::string& name);
// The elements that the XML DTD declares: those of the skeleton DTD, "%" elements being
// parameter entities here.
bool is_xml_element(const element_node* element);
// The XML name of an element, given on its first use: the name itself, the nearest XML name, or
// that with a number when another element has it already.
const std::string& give_element_name(const std::string& name, std::size_t source);
// The name itself, or the nearest XML name with a warning at source.
std::string give_xml_name(const std::string& name, std::size_t source);
// The XML name of an entity: an XML name without a colon.
std::string give_entity_name(const std::string& name, std::size_t source);
void give_element_names();  // to every element that the XML DTD declares, in outline order
// The XML name given to an element; empty when none was.
std::string element_xml_name(const std::string& name);
// The XML name of an element that the XML DTD declares (every such element has one).
const std::string& declared_element_name(const std::string& name);
// The warnings of a converted model, each at the child line whose text holds its place.
void add_model_warnings(const xml_content& content, const std::vector<model_child>& children,
                        const element_node* element);
void reset_xml_names();

// ---- parameter entities (xml_parameter_entities.cpp) ------------------------------------------

enum pe_state { pe_waiting, pe_converting, pe_converted };

struct parameter_entity_entry {
  const element_node* element = nullptr;  // the "%" element whose model it declares, or null
  const entity_node* entity = nullptr;    // the declaration of the entity section, or null
  std::string xml_name;
  pe_state state = pe_waiting;
  xml_content content;  // of a "%" element: its group; of an entity: its text read as a model
  bool is_model = false;  // content.model is what the entity stands for
  bool written = false;   // its declaration has been started
  bool declared = false;  // its declaration is written
};

// The parameter entities of the "%" elements and of the entity section, with the names they get,
// the warnings about those left out, and the entity texts that are model groups.
void collect_parameter_entities();
// The entry of a name in the description, without "%" and ";": made empty when there is none.
// Entries never move, so that a reference may point at an entry's model.
parameter_entity_entry& parameter_entity_named(const std::string& name);
parameter_entity_entry* find_parameter_entity(const std::string& name);  // null when there is none
const std::vector<std::string>& percent_entities();  // the "%" elements' entities, in outline order
void convert_percent_element(parameter_entity_entry& entry);
reference_target resolve_reference(const std::string& name);  // for the model converter
void reset_parameter_entities();

// ---- entity declarations (xml_entity_declarations.cpp) ----------------------------------------

void write_xml_entity_declarations();
// A general entity that an attribute default may refer to: declared, with no "<" in its text.
bool is_default_entity(std::string_view name);
void reset_entity_declarations();

// ---- element declarations (xml_element_declarations.cpp) --------------------------------------

void write_xml_elements();

// ---- attribute-list declarations (xml_attribute_declarations.cpp) -----------------------------

void write_xml_attributes();

#endif
