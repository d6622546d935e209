// The comparison of whole outputs and files that the tests of programs share.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

namespace run_program_test {

// Compares two texts that may be megabytes long: a difference is shown by its offset and the
// bytes around it, not by printing both texts whole.
inline testing::AssertionResult same_text(const std::string& actual, const std::string& expected) {
  if (actual == expected) return testing::AssertionSuccess();
  std::size_t at = 0;
  while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
  const std::size_t from = at > 40 ? at - 40 : 0;
  return testing::AssertionFailure()
         << "lengths " << actual.size() << " (actual) and " << expected.size()
         << " (expected), first difference at byte " << at << "\n  actual:   \""
         << actual.substr(from, 120) << "\"\n  expected: \"" << expected.substr(from, 120) << "\"";
}

}  // namespace run_program_test
