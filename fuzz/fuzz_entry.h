// Entry points of the fuzz targets. Each target's body is a plain function, so that the fuzzer
// drivers and the regression test that replays the saved findings call the same code.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tessavar::fuzz {

int NumericText(const uint8_t* data, size_t size);
int DesignFile(const uint8_t* data, size_t size);
int DesignRun(const uint8_t* data, size_t size);
int FindCriteria(const uint8_t* data, size_t size);
int BenchCsv(const uint8_t* data, size_t size);

// A condition the code under test promised: abort so that the fuzzer keeps the input.
void Require(bool condition, const char* what);

}  // namespace tessavar::fuzz

// Each fuzzer program defines LLVMFuzzerTestOneInput by including this with its entry's name.
#define TESSAVAR_FUZZ_DRIVER(entry)                                              \
  extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {     \
    return tessavar::fuzz::entry(data, size);                                    \
  }
