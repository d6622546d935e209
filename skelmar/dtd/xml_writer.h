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
#include "dtd/xml_values.h"
#include "dtd/xml_watch.h"
#include "functions.h"
#include "modular.h"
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
  const element_node* group = nullptr;    // the head of the group of <GROUPS> that declares it, or null
  bool attribute_set = false;             // an attribute set of <ATTRIBUTES> declares it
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

// ---- groups, attribute sets, switches and comments (xml_modular.cpp) --------------------------

// The XML DTD has groups, attribute sets, switches or comments to write.
bool has_modular_forms();
// After collect_parameter_entities: the entries of the groups and the attribute sets, for the
// declarations that are in effect where switches give a name more than one.
void collect_groups_and_sets();
void convert_group(parameter_entity_entry& entry);  // the group's members read as a model
// The entity part with groups, sets, switches and comments: each declaration in the order of the
// description, moved up before the first that refers to it.
void write_xml_modular_entities();
// A declared value "%name;": the reference where the entity's text is a declared value of XML.
xml_value xml_declared_reference(const std::string& value);
// The lines that make declarations of the XML DTD, for the comments to go with.
std::vector<std::size_t> xml_declaring_sources();
extern marked_sections xml_sections;  // the marked sections open in the part being written
void reset_xml_modular();

// ---- attribute lists (xml_attribute_declarations.cpp) ----------------------------------------

// "NOTATION (gif|png) gif" comes from the description as the declared value NOTATION and the
// default "(gif|png) gif": the group goes back to the declared value, the default's place past it.
void join_notation_group(std::string& declared, std::string& default_value, std::size_t& default_place);

// ---- a model given whole by a reference (xml_model_references.cpp) ---------------------------

struct xml_declared_model {
  std::string declared;  // what the declaration writes: the reference alone, or a converted model
  xml_content content;   // the model it stands for, with the warnings
};
// The content of an element whose model is the reference "%name;" alone.
xml_declared_model xml_model_reference_content(const std::string& element, const std::string& reference);
// The text of a group with its members' XML names and without its references to hooks: the
// model that the group is read as (xml_modular.cpp).
std::string xml_group_model_text(const element_node* head);

// ---- minimization (xml_minimization.cpp) -----------------------------------------------------

// The reference "%name;" that a minimization line keeps in the element's declaration, where the
// entity it names has an empty text; else empty.
std::string xml_minimization_reference(const element_node* element);
// "%name;" with the entity's XML name, where the parameter entity `name` (without "%" and ";")
// has an empty text; else empty.
std::string xml_empty_entity_reference(const std::string& name);
// The references that an element's exceptions keep in its XML declaration, after the model
// ("%ubiq.inclusion;"), where the exceptions are references alone, each to a parameter entity
// whose text is empty; else empty (xml_exception_references.cpp).
std::string xml_exception_references(const element_node* element);
// One warning for the lines of <MINIMIZATION> that the XML DTD leaves out, at the first of them.
void warn_about_xml_minimization();

// ---- comments (xml_comments.cpp) --------------------------------------------------------------

// A comment line of the description as the XML DTD writes it: with a blank between two hyphens
// that stand together in its text, and after a hyphen that ends it, with a warning at source.
std::string xml_comment_line(const std::string& line, std::size_t source);

// ---- entity declarations (xml_entity_declarations.cpp) ----------------------------------------

void write_xml_entity_declarations();
// The "%" elements' parameter entities, then the entity section's: the entity part without groups,
// sets, switches or comments.
void write_xml_entity_lines();
// An entity declaration in the columns, marked as a whole at source, its text at value_source.
void put_entity_declaration(bool parameter, const std::string& name, const std::string& value, std::size_t source,
                            std::size_t value_source);
void write_entity(const entity_node* entity, const std::string& xml_name);  // its text made XML
void write_parameter_entity(parameter_entity_entry& entry);  // each one once, what it refers to first
std::vector<std::string> literal_references(std::string_view text);  // the "%name;" of a literal
// A general entity that an attribute default may refer to: declared, with no "<" in its text.
bool is_default_entity(std::string_view name);
void reset_entity_declarations();

// ---- element declarations (xml_element_declarations.cpp) --------------------------------------

void write_xml_elements();

// ---- attribute-list declarations (xml_attribute_declarations.cpp) -----------------------------

void write_xml_attributes();

// Name groups (xml_name_groups.cpp): the declaration of a name group's record, one for each
// element it names, by write; and of the first row of an attribute list, the elements that the
// list's name group names (null when its element is no name group), each with a warning.
void write_name_group_declarations(const element_node* element,
                                   void (*write)(const element_node* element, const std::string& name));
const std::vector<std::string>* name_group_list_elements(const attribute_node* row);

// A declared value's group that refers to parameter entities (xml_value_references.cpp): the
// group with its references where, their texts read in, it is XML's enumeration; else converted.
bool is_referring_value_group(const std::string& value);
xml_value xml_value_group_references(const std::string& value);

#endif
