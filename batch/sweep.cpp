/*
 * Expands a --sweep plan into a grid of design variants, runs each variant through RunDesign and
 * writes one CSV record per variant after a header. ParseSweepAxis turns each NAME=FROM:TO:STEP or
 * model list into an axis of texts, SweepGrid numbers the cross product of the axes with the last
 * axis varying fastest, and RunSweep takes this shard's share of the variant numbers, runs them in
 * batches on several threads and writes each batch in variant order. ShortestDecimal and
 * DecimalText write numbers as the decimals they stand for, so a swept value prints as typed
 * rather than with binary noise.
 */
#include "batch/sweep.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <exception>
#include <mutex>
#include <thread>

#include "common/numeric_text.h"
#include "batch/csv.h"

namespace tessavar {

namespace {

// The results of a variant: the header, the record field the dump lists, and whether the column
// shows the field in percent (the engine keeps the efficiency as a fraction).
struct ResultColumn {
  const char* header;
  const char* field;
  bool percent = false;
};

// SweepHeader and SweepRecord both walk this array, so its order is the column order and a new
// entry adds a column to both.
constexpr ResultColumn kResults[] = {
    {"n [r/min]", "n"},
    {"I [A]", "I"},
    {"P2 [W]", "P2"},
    {"eta [%]", "eta", true},
    {"Tst [g·cm]", "Tst"},
    {"Ist [A]", "Ist"},
    {"n0 [r/min]", "n0"},
    {"I0 [A]", "I0"},
    {"Bdelta [Gs]", "Bdelta"},
    {"Bt2 [Gs]", "Bt2"},
    {"Bj2 [Gs]", "Bj2"},
    {"J [A/mm²]", "J"},
    {"AJ [A/cm·A/mm²]", "AJ"},
    {"slot fill [%]", "slotFill"},
    {"Ws", "Ws"},
    {"Dm [mm]", "Dm"},
};

// The texts of the reports, "; " between.
std::string ReportTexts(const std::vector<InputReport>& reports) {
  std::string texts;
  for (const InputReport& r : reports) {
    if (!texts.empty()) texts += "; ";
    texts += r.text;
  }
  return texts;
}

// Accepts only an unsigned decimal filling the whole text: "3" gives 3, while "", "+3", "-1", "3x"
// and a value too large for size_t give nullopt.
std::optional<std::size_t> CountOf(std::string_view text) {
  std::size_t v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return v;
}

}  // namespace

// Decimals after the point of a number as typed ("0.10" has 2, "5" and "1e3" none, "1e-3" 3).
static int DecimalsOf(std::string_view text) {
  // A number with an exponent is counted from its value's shortest fixed form: "1e-3" becomes
  // "0.001", giving 3, and "1e3" becomes "1000", giving none; an unreadable one gives 0.
  const std::size_t e = text.find_first_of("eE");
  if (e != std::string_view::npos) {
    const std::optional<double> v = ParseStrictNumber(text);
    return v ? DecimalsOf(ShortestDecimal(*v)) : 0;
  }
  const std::size_t point = text.find('.');
  // Without an exponent the digits after the point count as typed, trailing zeros included.
  return point == std::string_view::npos ? 0 : static_cast<int>(text.size() - point - 1);
}

std::string ShortestDecimal(double v) {
  // Both zero and negative zero print as "0".
  if (v == 0) return "0";
  char buf[400];  // the longest double in fixed notation has 309 integer digits
  // Fixed notation without a precision gives the shortest digits that read back to v, so 0.1
  // prints "0.1" and 1e21 prints all its integer digits; G9 is used only if to_chars fails.
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  return ec == std::errc() ? std::string(buf, end) : G9(v);
}

std::string DecimalText(double v, int decimals) {
  // A negative count is treated as 0 and a huge one capped at 340.
  decimals = std::clamp(decimals, 0, 340);
  char buf[1024];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
  if (ec != std::errc()) return ShortestDecimal(v);
  std::string text(buf, end);
  // Trailing zeros and a bare point are dropped only when there is a point, so 0.30 at 2 decimals
  // gives "0.3" while 100 at 0 decimals stays "100".
  if (text.find('.') != std::string::npos) {
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
  }
  // A small negative value rounds to "-0", e.g. -0.001 at 2 decimals goes "-0.00", "-0." then
  // "-0", and is written "0".
  if (text == "-0") text = "0";
  return text;
}

// "model=classic,consistent": the calculation models to run, in the order given, each once.
template <class Fail>
static SweepAxisParse ParseModelAxis(std::string_view list, const Fail& fail) {
  SweepAxis axis;
  axis.name = std::string(kModelAxis);
  // Each comma-separated name must be a model and appear once, so "classic,classic" fails; an
  // empty piece from a trailing comma is judged by ModelOfName like any other name.
  while (true) {
    const std::size_t comma = std::min(list.find(','), list.size());
    const std::string_view name = list.substr(0, comma);
    if (!ModelOfName(name)) return fail("\"" + std::string(name) + "\" is not a model (classic or consistent)");
    if (std::find(axis.texts.begin(), axis.texts.end(), name) != axis.texts.end()) {
      return fail("the model " + std::string(name) + " is given twice");
    }
    axis.texts.emplace_back(name);
    if (comma == list.size()) break;
    list.remove_prefix(comma + 1);
  }
  return SweepAxisParse{std::move(axis), {}};
}

SweepAxisParse ParseSweepAxis(std::string_view plan) {
  const auto fail = [&](const std::string& why) {
    return SweepAxisParse{std::nullopt, "--sweep \"" + std::string(plan) + "\": " + why};
  };
  const std::size_t eq = plan.find('=');
  if (eq == std::string_view::npos) return fail("expected NAME=FROM:TO:STEP");
  const std::string_view name = plan.substr(0, eq);
  if (name == kModelAxis) return ParseModelAxis(plan.substr(eq + 1), fail);
  if (!IsDesignBoxName(name)) return fail("\"" + std::string(name) + "\" is not a box of a design file");
  std::string_view range = plan.substr(eq + 1);
  // Exactly two colons are required, so each of the three parts read below ends at a colon or at
  // the text's end.
  if (std::count(range.begin(), range.end(), ':') != 2) return fail("expected NAME=FROM:TO:STEP");
  std::optional<double> parts[3];
  for (int i = 0; i < 3; ++i) {
    const std::size_t colon = std::min(range.find(':'), range.size());
    parts[i] = ParseStrictNumber(range.substr(0, colon));
    if (!parts[i]) return fail("\"" + std::string(range.substr(0, colon)) + "\" is not a number");
    range.remove_prefix(std::min(colon + 1, range.size()));
  }
  const double from = *parts[0], to = *parts[1], step = *parts[2];
  if (step == 0) return fail("the step is 0");
  const double steps = (to - from) / step;
  if (!std::isfinite(steps)) return fail("the range is too large");
  // A negative count of steps means STEP points away from TO, as in 10:0:1.
  if (steps < 0) return fail("the step leads away from " + ShortestDecimal(to));
  // Rounds the count of intervals to the nearest whole number and adds the first value: 0:1:0.1
  // gives steps near 10 and count 11 even if division lands at 9.9999999, and 0:1:0.3 gives
  // ceil(3.83) = 4 values, 0 to 0.9.
  const double count = std::ceil(steps + 0.5);
  if (count > static_cast<double>(kMaxSweepVariants)) return fail("more than 1000000 values");
  // Each value is FROM + i·STEP afresh, written at the decimals FROM and STEP were typed with: the
  // decimal the sum stands for ("0.3", not 0.1 + 2·0.1 = "0.30000000000000004").
  const std::string_view typed = plan.substr(eq + 1);
  const std::size_t c1 = typed.find(':'), c2 = typed.rfind(':');
  // The decimals are the larger of FROM's and STEP's; TO is not consulted, so 0:1:0.25 writes
  // values with 2 decimals.
  const int decimals = std::max(DecimalsOf(typed.substr(0, c1)), DecimalsOf(typed.substr(c2 + 1)));
  SweepAxis axis;
  axis.name = std::string(name);
  for (std::size_t i = 0; i < static_cast<std::size_t>(count); ++i) {
    axis.texts.push_back(DecimalText(from + static_cast<double>(i) * step, decimals));
  }
  return SweepAxisParse{std::move(axis), {}};
}

std::optional<SweepShard> ParseShard(std::string_view text) {
  const std::size_t slash = text.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  const auto index = CountOf(text.substr(0, slash));
  const auto count = CountOf(text.substr(slash + 1));
  // index must be below count and count above 0: "0/4" to "3/4" are accepted, "4/4" and "1/0" are
  // not.
  if (!index || !count || *count == 0 || *index >= *count) return std::nullopt;
  return SweepShard{*index, *count};
}

SweepGrid::SweepGrid(std::vector<SweepAxis> axes) : axes_(std::move(axes)) {
  std::size_t size = 1;
  for (const SweepAxis& axis : axes_) {
    // The division test stops before the product can overflow; an empty axis or a product above
    // kMaxSweepVariants leaves the grid with no variants, so RunSweep writes only the header.
    if (axis.texts.empty() || size > kMaxSweepVariants / axis.texts.size()) {
      size = 0;
      break;
    }
    size *= axis.texts.size();
  }
  size_ = size <= kMaxSweepVariants ? size : 0;
}

std::vector<std::string> SweepGrid::TextsOf(std::size_t variant) const {
  std::vector<std::string> texts(axes_.size());
  // Reads the variant number as mixed-radix digits, the last axis lowest: with axes of 2 and 3
  // texts, variant 4 takes texts [1] and [1], and variant 5 takes [1] and [2].
  for (std::size_t a = axes_.size(); a-- > 0;) {  // the last axis varies fastest
    const std::size_t n = axes_[a].texts.size();
    texts[a] = axes_[a].texts[variant % n];
    variant /= n;
  }
  return texts;
}

DesignInput SweepGrid::VariantOf(const DesignInput& base, std::size_t variant) const {
  DesignInput design = base;
  const std::vector<std::string> texts = TextsOf(variant);
  for (std::size_t a = 0; a < axes_.size(); ++a) {
    if (axes_[a].name == kModelAxis) {
      design.model = ModelOfName(texts[a]).value_or(CalcModel::Classic);  // checked when parsed
    } else {
      // A box text replaces or adds the base design's entry; boxes no axis names keep the base's
      // texts.
      design.texts[axes_[a].name] = texts[a];
    }
  }
  return design;
}

std::string SweepHeader(const std::vector<SweepAxis>& axes) {
  std::vector<std::string> fields{"variant"};
  for (const SweepAxis& axis : axes) fields.push_back(axis.name);
  for (const ResultColumn& c : kResults) fields.push_back(c.header);
  fields.push_back("rules red");
  fields.push_back("rules yellow");
  fields.push_back("report");
  return CsvRecord(fields);
}

std::string PercentOfFraction(std::string_view text) {
  const std::optional<double> v = ParseStrictNumber(text);
  return v ? G9(*v * 100.0) : std::string();
}

std::string SweepRecord(const DesignInput& base, const BatchOptions& options, const SweepGrid& grid,
                        std::size_t variant) {
  RunOptions run = RunOptionsOf(options);
  // The run is made without extra torque points or picture output; the record uses only the rated
  // values, the rules and the reports.
  run.torques.clear();
  run.pictures = nullptr;
  const RunResult result = RunDesign(grid.VariantOf(base, variant), run);

  std::vector<std::string> fields{std::to_string(variant)};
  for (std::string& text : grid.TextsOf(variant)) fields.push_back(std::move(text));
  for (const ResultColumn& c : kResults) {
    // The record's values as the dump writes them (%.9g of the 32-bit value).
    std::string value = result.completed() ? result.rated.Text(c.field).value_or(std::string()) : std::string();
    // An empty or unreadable value stays empty; a readable fraction is multiplied by 100, so 0.85
    // becomes about 85.
    if (c.percent && !value.empty()) value = PercentOfFraction(value);
    fields.push_back(std::move(value));
  }
  fields.push_back(RuleIdsAt(result.rules, RuleLevel::Red));
  fields.push_back(RuleIdsAt(result.rules, RuleLevel::Yellow));
  fields.push_back(ReportTexts(result.reports));
  return CsvRecord(fields);
}

bool RunSweep(const DesignInput& base, const SweepPlan& plan,
              const std::function<bool(std::string_view)>& write) {
  const SweepGrid grid(plan.axes);
  if (!write(SweepHeader(plan.axes))) return false;
  // A shard count of 0 is treated as 1, so every variant is taken; shard 1/3 of 7 variants takes 1
  // and 4.
  const std::size_t step = std::max<std::size_t>(plan.shard.count, 1);
  std::vector<std::size_t> variants;
  for (std::size_t v = plan.shard.index; v < grid.size(); v += step) variants.push_back(v);

  // Batches of variants are run in parallel and written in order; a batch is large enough that
  // the threads rarely wait for each other at its end, and small enough to keep memory flat.
  const unsigned threads = std::max(1u, plan.threads);
  // At least 256 variants per batch, more with many threads: 8 threads give 512.
  const std::size_t batch = std::max<std::size_t>(256, threads * 64);
  for (std::size_t start = 0; start < variants.size(); start += batch) {
    const std::size_t end = std::min(variants.size(), start + batch);
    std::vector<std::string> records(end - start);
    // Each thread takes the next position with fetch_add, so which thread runs a variant differs
    // from run to run but its record always lands at its own place in records.
    std::atomic<std::size_t> next{start};
    std::exception_ptr failure;
    std::mutex failureLock;
    const auto work = [&] {
      try {
        for (std::size_t i; (i = next.fetch_add(1)) < end;) {
          records[i - start] = SweepRecord(base, plan.options, grid, variants[i]);
        }
      } catch (...) {
        const std::lock_guard<std::mutex> lock(failureLock);
        if (!failure) failure = std::current_exception();
        next = end;
      }
    };
    // The calling thread works too, so helpers is one less than the threads used and never more
    // than the batch needs: a batch of one variant starts no helper.
    const std::size_t helpers = std::min<std::size_t>(threads, end - start) - 1;
    std::vector<std::thread> pool;
    for (std::size_t t = 0; t < helpers; ++t) pool.emplace_back(work);
    work();
    for (std::thread& t : pool) t.join();
    if (failure) std::rethrow_exception(failure);
    for (const std::string& record : records) {
      // A false from write ends the sweep at once and RunSweep returns false.
      if (!write(record)) return false;
    }
  }
  return true;
}

std::string SweepCsv(const DesignInput& base, const SweepPlan& plan) {
  std::string csv;
  // The writer never refuses, so the string holds the header and every record; an exception from a
  // run passes out of SweepCsv.
  RunSweep(base, plan, [&](std::string_view text) {
    csv += text;
    return true;
  });
  return csv;
}

}  // namespace tessavar
