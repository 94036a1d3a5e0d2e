// A whole design run on arbitrary box texts and option states, as a user could type them.
//
// Input: byte 0 picks the options (bits 0-1 magnet shape, 2-3 magnet material, 4-5 slot shape,
// bit 6: press "确认输入并计算性能" once with edited performance boxes); byte 1 the number of
// chosen-torque requests (low two bits). The rest, cut at line feeds, gives the box texts in the
// order below, then the grade text, then the torque texts. A box without a piece keeps its
// initial text. The run goes as far as a user could take it, as the batch command runs it: the input
// stage, the winding overrides, the chosen torque points, the working-characteristic chart and the
// design sheet.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "common/numeric_text.h"
#include "engine/box_names.h"
#include "fuzz/fuzz_entry.h"
#include "batch/design_run.h"

namespace tessavar::fuzz {

namespace {


// Above any magnet made (rare-earth magnets reach about 15 000 Gs).
constexpr double kLargestBr = 20000;

std::vector<std::string> Pieces(std::string_view rest) {
  std::vector<std::string> pieces;
  while (!rest.empty()) {
    const size_t end = rest.find('\n');
    pieces.emplace_back(rest.substr(0, end));
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return pieces;
}

}  // namespace

int DesignRun(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const uint8_t options = data[0];
  const int torqueRequests = data[1] & 3;
  const std::vector<std::string> pieces =
      Pieces(std::string_view(reinterpret_cast<const char*>(data + 2), size - 2));

  DesignInput design;
  design.magnetShape = static_cast<MagnetShape>((options & 3) % 3);
  design.magnetMaterial = static_cast<MagnetMaterial>((options >> 2) & 3);
  design.slotShape = static_cast<SlotShape>((options >> 4) & 3);
  size_t next = 0;
  for (std::string_view box : kInputBoxNames) {
    if (next < pieces.size()) design.texts[std::string(box)] = pieces[next++];
  }
  // The performance window's boxes as edited before "确认输入并计算性能" is pressed.
  for (size_t i = 0; i < kPerformanceBoxNames.size() && next < pieces.size(); ++i, ++next) {
    if (options & 0x40) design.texts[std::string(kPerformanceBoxNames[i])] = pieces[next];
  }
  if (next < pieces.size()) design.grade = pieces[next++];

  // The working-point search tries every whole gauss from Br down to Br/2: a remanence far above
  // any magnet's makes one run take seconds by design, which only slows the fuzzer.
  if (const auto it = design.texts.find("TxtBr"); it != design.texts.end()) {
    if (const auto br = ValOf(it->second); br && *br > kLargestBr && *br < 33554432.0) return 0;
  }

  RunOptions run;
  run.date = "01-02-2024";
  run.recalc = (options & 0x40) != 0;
  for (int i = 0; i < torqueRequests; ++i) run.torques.push_back(next < pieces.size() ? pieces[next++] : std::string());
  run.chart = true;
  run.texts.sheet = true;
  const RunResult result = RunDesign(design, run);
  Require(result.exitCode == (result.completed() ? 0 : 2), "the exit code follows the outcome");
  if (!result.completed()) return 0;
  Require(!result.sheet.empty(), "a completed run shows a sheet");
  Require(result.points.size() == run.torques.size(), "one record per chosen torque");
  return 0;
}

}  // namespace tessavar::fuzz
