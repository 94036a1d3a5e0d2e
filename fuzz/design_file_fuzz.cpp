// The batch command's design-file reader on arbitrary text: it either gives a design or an error
// naming the file, never both and never neither.
#include <string_view>

#include "fuzz/fuzz_entry.h"
#include "tools/design_file.h"

namespace tessavar::fuzz {

int DesignFile(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const DesignParse parse = ParseDesignText(text, "fuzz.design");
  Require(parse.design.has_value() != !parse.error.empty(), "a design or an error, not both");
  if (!parse.design) {
    Require(parse.error.rfind("fuzz.design", 0) == 0, "the error names the file");
    return 0;
  }
  for (const auto& [name, value] : parse.design->texts) {
    Require(IsDesignBoxName(name), "only box names are kept");
    Require(value.find('\n') == std::string_view::npos, "a value holds no line end");
  }
  return 0;
}

}  // namespace tessavar::fuzz
