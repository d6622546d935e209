// skelmar with an allocator that fails on purpose: the n-th allocation (n read from
// SKELMAR_FAIL_AT) throws std::bad_alloc, so that every "no memory" path can be taken.
#include <cstdlib>
#include <new>

#include "functions.h"
#include "skelmar.h"

namespace {

long allocations = 0;
long fail_at = 0;  // 0: never fail

void* counted_allocation(std::size_t size) {
  if (fail_at > 0 && ++allocations == fail_at) throw std::bad_alloc();
  if (void* block = std::malloc(size ? size : 1)) return block;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return counted_allocation(size); }
void* operator new[](std::size_t size) { return counted_allocation(size); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }

int main(int argc, char** argv) {
  if (const char* text = std::getenv("SKELMAR_FAIL_AT")) fail_at = std::atol(text);
  return run_skelmar(argc, argv);
}
