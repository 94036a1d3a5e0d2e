// One libFuzzer program per target: the build compiles this file once per target with
// TESSAVAR_FUZZ_TARGET set to the entry's name.
#include "fuzz/fuzz_entry.h"

TESSAVAR_FUZZ_DRIVER(TESSAVAR_FUZZ_TARGET)
