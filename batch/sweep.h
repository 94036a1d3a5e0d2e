// Design sweeps: one base design, some boxes stepped over ranges, every combination one complete
// design run on its own engine, the key results as one CSV row per variant.
//
// Several axes form a grid walked like nested loops in the order given: the first axis varies
// slowest. Variants are numbered from 0 in that order; a shard I/N takes the variants I, I+N,
// I+2N …, and every row starts with its variant number so that shards can be put back in order.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "batch/batch_run.h"
#include "batch/design_file.h"

namespace tessavar {

// A sweep larger than this is refused: at a few milliseconds a variant it would run for hours.
inline constexpr std::size_t kMaxSweepVariants = 1'000'000;

// One swept box and the texts typed into it, in order.
struct SweepAxis {
  std::string name;
  std::vector<std::string> texts;
};

struct SweepAxisParse {
  std::optional<SweepAxis> axis;
  std::string error;  // usage message; empty when axis is set
};

// "NAME=FROM:TO:STEP". The values are FROM + i·STEP for i = 0, 1 … (each computed afresh, so no
// error accumulates) up to the last one that does not pass TO by half a step or more; TO itself is
// therefore in when the steps reach it, whatever the rounding of the sum. Each is written with the
// decimals FROM and STEP were typed with, trailing zeros dropped ("1.7", "0.3", "24").
//
// "model=classic,consistent" (one model or both, comma-separated) varies the calculation model
// instead of a box; its column is headed "model".
SweepAxisParse ParseSweepAxis(std::string_view plan);

// The name of the sweep axis that varies the calculation model.
inline constexpr std::string_view kModelAxis = "model";

// The shortest decimal text that reads back as v ("1.7", not "1.7000000000000002"), never in
// exponent form, with "." whatever the locale; -0 is "0".
std::string ShortestDecimal(double v);

// v written with at most that many decimals, trailing zeros and a bare point dropped; -0 is "0".
std::string DecimalText(double v, int decimals);

// A fraction's dump text ("0.454896778") as the percent the sweep's and compare's columns show
// (%.9g of its value times 100, "45.4896778"); empty when the text is not a number.
std::string PercentOfFraction(std::string_view text);

struct SweepShard {
  std::size_t index = 0;  // 0-based
  std::size_t count = 1;
};

// "I/N" with 0 <= I < N; nullopt when the text is not that.
std::optional<SweepShard> ParseShard(std::string_view text);

class SweepGrid {
 public:
  explicit SweepGrid(std::vector<SweepAxis> axes);

  const std::vector<SweepAxis>& axes() const { return axes_; }
  // The number of variants, or 0 when it would exceed kMaxSweepVariants.
  std::size_t size() const { return size_; }
  // The box texts of variant i, one per axis.
  std::vector<std::string> TextsOf(std::size_t variant) const;
  // The base design with the texts of variant i typed into the swept boxes.
  DesignInput VariantOf(const DesignInput& base, std::size_t variant) const;

 private:
  std::vector<SweepAxis> axes_;
  std::size_t size_ = 0;
};

struct SweepPlan {
  std::vector<SweepAxis> axes;
  BatchOptions options;  // date and recalc count; the output mode is the sweep's own
  unsigned threads = 1;
  SweepShard shard;
};

// The CSV header record: variant, the swept box names, the results "name [unit]", "rules red" and
// "rules yellow" (the ids of the design rules at that level, ";" between), report.
std::string SweepHeader(const std::vector<SweepAxis>& axes);

// One variant's CSV record. A run that stops at a check has empty results and the report text;
// the report column of a completed run holds the notices it gave, if any ("; " between them).
std::string SweepRecord(const DesignInput& base, const BatchOptions& options, const SweepGrid& grid,
                        std::size_t variant);

// Runs the shard's variants on plan.threads threads and hands the header and then the records to
// write in grid order. Returns false as soon as write does (the output cannot be written).
bool RunSweep(const DesignInput& base, const SweepPlan& plan,
              const std::function<bool(std::string_view)>& write);

// The whole CSV in memory (for tests and small sweeps).
std::string SweepCsv(const DesignInput& base, const SweepPlan& plan);

}  // namespace tessavar
