// The dice of the random tests: a small generator of our own (splitmix64), so that a seed gives
// the same draws with every standard library, and the same case on every machine.
#pragma once

#include <cstddef>
#include <cstdint>

struct dice {
  std::uint64_t state;
  explicit dice(std::uint64_t seed) : state(seed * 0x9E3779B97F4A7C15ull) {}
  std::uint64_t next() {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  std::size_t below(std::size_t n) { return n ? static_cast<std::size_t>(next() % n) : 0; }
  bool chance(unsigned percent) { return below(100) < percent; }
  template <typename T, std::size_t N>
  const T& pick(const T (&pool)[N]) {
    return pool[below(N)];
  }
};
