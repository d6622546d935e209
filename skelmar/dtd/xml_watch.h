// A watcher of the XML DTD writer: told each element and attribute declaration as it is written,
// with the names, content, declared value and default that the XML DTD gives them, so that a
// writer that describes that DTD (the HTML reference) reads them from the one place that decides
// them.
#ifndef XML_WATCH_H
#define XML_WATCH_H

#include <string>

struct element_node;
struct attribute_node;

struct xml_declaration_watcher {
  void (*element)(const element_node* record, const std::string& name, const std::string& content);
  void (*attribute)(const attribute_node* record, const std::string& element, const std::string& name,
                    const std::string& value, const std::string& default_value);
};

extern const xml_declaration_watcher* xml_watcher;  // null, or set for a run of the XML DTD writer

#endif
