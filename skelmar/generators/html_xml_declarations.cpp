// With --xml the reference describes the XML DTD: the XML DTD writer runs as --xml runs it, its
// text is dropped, and a watcher keeps the names, contents and attribute definitions that it
// declares, from the one place that decides them.
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unordered_map>
#include <vector>

#include "diagnostics.h"
#include "dtd/xml_watch.h"
#include "functions.h"
#include "generators/html_page.h"
#include "modular.h"
#include "skelmar.h"

namespace html_page {

namespace {

std::unordered_map<const element_node*, xml_element> xml_elements;  // by the declaring record
std::vector<stray_row> xml_attributes;  // in the order written, by the element's XML name

void watch_element(const element_node* record, const std::string& name, const std::string& content) {
  xml_elements[record] = xml_element{name, content};
}

void watch_attribute(const attribute_node* record, const std::string& element, const std::string& name,
                     const std::string& value, const std::string& default_value) {
  if (!in_effect(attribute_list_source(record))) return;  // under an IGNORE switch
  xml_attributes.push_back(stray_row{element, attribute_row{name, value, default_value}});
}

constexpr xml_declaration_watcher reference_watcher{watch_element, watch_attribute};

// While the XML DTD writer runs for the reference: its text goes to memory and is dropped, and
// what it declares goes to the watcher. Undone however the run ends, a fatal error included.
class xml_dtd_watch {
 public:
  xml_dtd_watch() : saved(fd_out), sink(open_memstream(&text, &size)) {
    if (!sink) fatal(stdout, 1, "Could not malloc() - out of memory\n");
    fd_out = sink;
    xml_watcher = &reference_watcher;
  }
  ~xml_dtd_watch() {
    xml_watcher = nullptr;
    fd_out = saved;
    std::fclose(sink);
    std::free(text);
  }
  xml_dtd_watch(const xml_dtd_watch&) = delete;
  xml_dtd_watch& operator=(const xml_dtd_watch&) = delete;

 private:
  std::FILE* saved;
  char* text = nullptr;
  std::size_t size = 0;
  std::FILE* sink;
};

}  // namespace

void read_xml_declarations() {
  xml_dtd_watch watch;
  write_xml_dtd();
}

const xml_element* xml_element_of(const element_node* record) {
  auto found = xml_elements.find(record);
  return found == xml_elements.end() ? nullptr : &found->second;
}

std::vector<stray_row>& xml_attribute_rows() { return xml_attributes; }

void reset_xml_declarations() {
  xml_elements.clear();
  xml_attributes.clear();
}

}  // namespace html_page
