// Storage for records that live until the end of the run.
#ifndef RECORD_STORE_H
#define RECORD_STORE_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <sys/mman.h>
#include <vector>

// Maps the pages of a large new block in one call rather than by a page fault on each first touch
// of 4 KiB. Where the system has no such call, or refuses it, the pages come as they are touched.
inline void prefault(void* start, std::size_t bytes) {
#ifdef MADV_POPULATE_WRITE
  constexpr std::uintptr_t page = 4096;
  constexpr std::size_t worth_it = 64 * 1024;
  if (bytes < worth_it) return;
  const std::uintptr_t first = (reinterpret_cast<std::uintptr_t>(start) + page - 1) & ~(page - 1);
  const std::uintptr_t last = (reinterpret_cast<std::uintptr_t>(start) + bytes) & ~(page - 1);
  if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
#else
  (void)start;
  (void)bytes;
#endif
}

// Owns records that stay until the end of the run. They are made in blocks that never move, so
// a record keeps its address while more are added; the blocks grow from 64 records to 16384, so
// that a small description stays small and a large one takes few allocations.
template <typename record_type>
class record_store {
 public:
  record_store() = default;
  record_store(const record_store&) = delete;
  record_store& operator=(const record_store&) = delete;
  ~record_store() { clear(); }

  // A new record with every field at its start value; a failed allocation throws bad_alloc.
  record_type& emplace_back() {
    if (blocks.empty() || in_last == blocks.back().capacity) add_block();
    record_type* record = new (blocks.back().records + in_last) record_type();
    ++in_last;
    ++count;
    return *record;
  }

  std::size_t size() const { return count; }

  void clear() {
    for (std::size_t b = 0; b < blocks.size(); ++b) {
      block& each = blocks[b];
      std::size_t made = b + 1 == blocks.size() ? in_last : each.capacity;
      for (std::size_t i = 0; i < made; ++i) each.records[i].~record_type();
      std::allocator<record_type>().deallocate(each.records, each.capacity);
    }
    blocks.clear();
    in_last = count = 0;
  }

 private:
  struct block {
    record_type* records;
    std::size_t capacity;
  };
  std::vector<block> blocks;
  std::size_t in_last = 0;  // records made in the last block
  std::size_t count = 0;

  void add_block() {
    std::size_t capacity = blocks.empty() ? 64 : blocks.back().capacity;
    if (!blocks.empty() && capacity < 16384) capacity *= 2;
    // Room first, so that the push cannot fail once the block is allocated.
    if (blocks.size() == blocks.capacity()) blocks.reserve(2 * blocks.size() + 8);
    blocks.push_back(block{std::allocator<record_type>().allocate(capacity), capacity});
    in_last = 0;
    prefault(blocks.back().records, capacity * sizeof(record_type));
  }
};

#endif
