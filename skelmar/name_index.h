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
  void make_room(std::size_t count) {
    if (count * 10 > slots.size() * 7) rebuild(count * 10 / 7 + 1);
  }

  // The hash that the index keeps of name, for the calls that take it.
  static std::size_t hash_of(std::string_view name) { return std::hash<std::string_view>()(name); }

  record_type* find(std::string_view name) const { return find(name, hash_of(name)); }

  // find, for a name whose hash_of is known.
  record_type* find(std::string_view name, std::size_t hash) const {
    if (slots.empty()) return nullptr;
    for (std::size_t at = hash & (slots.size() - 1);; at = (at + 1) & (slots.size() - 1)) {
      const slot& s = slots[at];
      if (!s.record) return nullptr;
      if (s.hash == hash && s.record->name == name) return s.record;
    }
  }

  // Starts loading the slot where the search for a name of this hash begins.
  void prefetch(std::size_t hash) const {
    if (!slots.empty()) __builtin_prefetch(&slots[hash & (slots.size() - 1)]);
  }

  // Adds record unless a record of its name is there already.
  void add_first(record_type* record) { add_first(record, hash_of(record->name)); }

  // add_first, for a record whose name's hash_of is known.
  void add_first(record_type* record, std::size_t hash) {
    if ((used + 1) * 10 > slots.size() * 7) rebuild(slots.size() * 2);
    for (std::size_t at = hash & (slots.size() - 1);; at = (at + 1) & (slots.size() - 1)) {
      slot& s = slots[at];
      if (s.record && s.hash == hash && s.record->name == record->name) return;
      if (s.record) continue;
      s = slot{hash, record};
      ++used;
      return;
    }
  }

  // Puts record in the place of the record of its name, which is there.
  void replace(record_type* record, std::size_t hash) {
    if (slots.empty()) return;
    for (std::size_t at = hash & (slots.size() - 1);; at = (at + 1) & (slots.size() - 1)) {
      slot& s = slots[at];
      if (!s.record) return;
      if (s.hash == hash && s.record->name == record->name) {
        s.record = record;
        return;
      }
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
