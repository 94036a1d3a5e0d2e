/*
 * Checks a promise made by the fuzzed code and aborts, printing its text, when it fails.
 */
#include <cstdio>
#include <cstdlib>

#include "fuzz/fuzz_entry.h"

namespace tessavar::fuzz {

void Require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "broken promise: %s\n", what);
  std::abort();
}

}  // namespace tessavar::fuzz
