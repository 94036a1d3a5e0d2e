// The design the benchmarks run: the batch command's example, a 12 V ferrite motor with pear slots.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "batch/design_file.h"

namespace tessavar::bench {

inline const DesignInput& ExampleDesign() {
  static const DesignInput design = [] {
    const DesignParse parse = ReadDesignFile(std::string(TESSAVAR_EXAMPLES) + "/ferrite-arc-pear.design");
    if (!parse.design) {
      std::fprintf(stderr, "tessavar-bench: %s\n", parse.error.c_str());
      std::exit(1);
    }
    return *parse.design;
  }();
  return design;
}

}  // namespace tessavar::bench
