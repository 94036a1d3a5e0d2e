// The batch command's design-file reader on arbitrary text: it either gives a design or an error
// naming the file, never both and never neither. A design that reads is then run as the batch
// command would, to one of its four outputs (picked by the text's length).
#include <string_view>

#include "common/numeric_text.h"
#include "fuzz/fuzz_entry.h"
#include "batch/batch_run.h"
#include "batch/design_file.h"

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
  // A remanence far above any magnet's makes the working-point search take seconds (by design).
  const auto br = parse.design->texts.find("TxtBr");
  if (br != parse.design->texts.end()) {
    if (const auto v = ValOf(br->second); v && *v > 20000 && *v < 33554432.0) return 0;
  }
  BatchOptions options;
  options.date = "01-02-2024";
  options.recalc = size % 2 == 1;
  options.torques = {"0.05"};
  options.output = static_cast<BatchOutput>(size % 4);
  const BatchResult result = RunBatch(*parse.design, options);
  Require(result.exitCode == 0 || result.exitCode == 2, "a run completes or stops");
  return 0;
}

}  // namespace tessavar::fuzz
