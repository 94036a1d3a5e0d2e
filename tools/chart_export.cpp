#include "tools/chart_export.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <vector>

#include "tools/csv.h"

namespace tessavar {

namespace {

std::string G9(double v) {
  char buf[64];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 9);
  return ec == std::errc() ? std::string(buf, end) : std::string();
}

std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  while (!line.empty()) {
    const std::size_t end = std::min(line.find(' '), line.size());
    if (end > 0) words.push_back(line.substr(0, end));
    line.remove_prefix(std::min(end + 1, line.size()));
  }
  return words;
}

// A point line of the --chart text: "k T2 eta P2 AJ n I" (the values %.9g of 32-bit reals, so they
// read back exactly). The efficiency becomes percent.
std::optional<std::vector<std::string>> PointFields(std::string_view line) {
  const std::vector<std::string_view> words = Words(line);
  if (words.size() != 7) return std::nullopt;
  std::vector<std::string> fields;
  for (std::size_t i = 1; i < words.size(); ++i) {
    float v = 0;
    const auto [end, ec] = std::from_chars(words[i].data(), words[i].data() + words[i].size(), v);
    if (ec != std::errc() || end != words[i].data() + words[i].size()) return std::nullopt;
    fields.push_back(i == 2 ? G9(static_cast<double>(v) * 100.0) : std::string(words[i]));
  }
  return fields;
}

}  // namespace

ChartCsvResult ChartCsv(const DesignInput& design, const BatchOptions& options) {
  // The engine keeps the sweep's points to itself; the batch run repeats its sweep on a copy of the
  // engine for --chart, and the points are taken from that listing.
  BatchOptions chart = options;
  chart.output = BatchOutput::Chart;
  const BatchResult run = RunBatch(design, chart);
  ChartCsvResult result{run.exitCode, {}, run.reports};
  if (run.exitCode != 0) return result;
  result.csv = CsvRecord({"T2 [g·cm]", "eta [%]", "P2 [W]", "AJ [A/cm·A/mm²]", "n [r/min]", "I [A]"});
  std::string_view text = run.out;
  bool first = true;
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(std::min(end + 1, text.size()));
    if (first) {  // "points=N"
      first = false;
      continue;
    }
    const auto fields = PointFields(line);
    if (!fields) break;  // "max …": the points are done
    result.csv += CsvRecord(*fields);
  }
  return result;
}

void ChartSession::LinePort::Present(const InputReport& report) {
  lines += ReportLine(report);
  lines += '\n';
  if (report.stops) stopped = true;
}

ChartSession::ChartSession(const DesignInput& design, const BatchOptions& options)
    : options_(options),
      engine_(EnginePorts{&fields_, &reports_, &recording_, &sheetFiles_, &sheetView_, &ask_, &clock_}) {
  fields_.texts = design.texts;
  fields_.magnetShape_ = design.magnetShape;
  fields_.magnetMaterial_ = design.magnetMaterial;
  fields_.slotShape_ = design.slotShape;
  fields_.grade_ = design.grade;
  clock_.date = options.date;
}

bool ChartSession::Run() {
  if (engine_.RunInputStage() == DesignEngine::RunOutcome::Stopped || reports_.stopped) return false;
  if (options_.recalc) {
    engine_.ReadWindingOverrides();
    if (reports_.stopped) return false;
  }
  for (const std::string& torque : options_.torques) {
    ask_.answer = torque;
    engine_.CalcChosenTorquePoint();
    if (reports_.stopped) return false;
  }
  return true;
}

void ChartSession::Draw(OutputSurface& surface) {
  surface.SetForeColor(recording_.ForeColor());
  engine_.ports().surface = &surface;
  engine_.DrawWorkingCharacteristics();
  engine_.ports().surface = &recording_;
}

}  // namespace tessavar
