// Finding records by name.
#ifndef NAME_INDEX_H
#define NAME_INDEX_H

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

// Finds the first record of a name among records that are never removed: an open-addressing
// table of hashes and record pointers, at most 70 % full, compared by the record's name.
template <typename record_type>
class name_index {
 public:
  void clear() {
    slots.clear();
    used = 0;
  }

  // Makes room for count records, so that loading them never grows the table.
  void reserve(std::size_t count) {
    if (count * 10 > slots.size() * 7) rebuild(count * 10 / 7 + 1);
  }

  record_type* find(std::string_view name) const {
    if (slots.empty()) return nullptr;
    std::size_t hash = std::hash<std::string_view>()(name);
    for (std::size_t at = hash & (slots.size() - 1);; at = (at + 1) & (slots.size() - 1)) {
      const slot& s = slots[at];
      if (!s.record) return nullptr;
      if (s.hash == hash && s.record->name == name) return s.record;
    }
  }

  // Starts loading the slot where the search for name begins.
  void prefetch(std::string_view name) const {
    if (!slots.empty())
      __builtin_prefetch(&slots[std::hash<std::string_view>()(name) & (slots.size() - 1)]);
  }

  // Adds record unless a record of its name is there already.
  void add_first(record_type* record) {
    if ((used + 1) * 10 > slots.size() * 7) rebuild(slots.size() * 2);
    std::size_t hash = std::hash<std::string_view>()(record->name);
    for (std::size_t at = hash & (slots.size() - 1);; at = (at + 1) & (slots.size() - 1)) {
      slot& s = slots[at];
      if (s.record && s.hash == hash && s.record->name == record->name) return;
      if (s.record) continue;
      s = slot{hash, record};
      ++used;
      return;
    }
  }

 private:
  struct slot {
    std::size_t hash;
    record_type* record;
  };
  std::vector<slot> slots;
  std::size_t used = 0;

  void rebuild(std::size_t least) {
    std::size_t size = 16;
    while (size < least) size *= 2;
    std::vector<slot> old(size, slot{0, nullptr});
    old.swap(slots);
    for (const slot& s : old) {
      if (!s.record) continue;
      std::size_t at = s.hash & (slots.size() - 1);
      while (slots[at].record) at = (at + 1) & (slots.size() - 1);
      slots[at] = s;
    }
  }
};

#endif
