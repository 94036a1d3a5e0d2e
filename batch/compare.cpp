#include "batch/compare.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

#include "batch/csv.h"
#include "batch/design_run.h"
#include "batch/sweep.h"
#include "common/numeric_text.h"
#include "engine/box_names.h"

namespace tessavar {

namespace {

struct Caption {
  std::string_view name, label, unit;
};

// The input boxes' short labels and units, in the order of the input window, then the performance
// window's boxes: the box table's.
std::vector<Caption> InputCaptions() {
  std::vector<Caption> captions;
  for (const DesignBox& box : kDesignBoxes) captions.push_back({box.name, box.label, box.unit});
  for (const PerformanceBox& box : kPerformanceBoxes) captions.push_back({box.name, box.label, box.unit});
  return captions;
}

// The results of the run, as the record holds them at the rated point: the field, its caption and
// unit, and whether it is shown in percent (the record keeps the efficiency as a fraction). Fluxes
// are in maxwell (Gs·cm²), the figures the design sheet prints for them.
struct ResultCaption {
  std::string_view name, label, unit;
  bool percent = false;
};
constexpr ResultCaption kResultCaptions[] = {
    {"Bdelta", "气隙磁密", "Gs"},      {"Bt2", "转子齿磁密", "Gs"},         {"Bj2", "转子轭磁密", "Gs"},
    {"Bj1", "机壳磁密", "Gs"},         {"phiDelta", "每极气隙磁通", "Mx"},  {"phiM", "磁钢每极磁通", "Mx"},
    {"BmMag", "磁钢工作点磁密", "Gs"}, {"Ws", "每线圈匝数", ""},            {"Dm", "绕组裸线直径", "mm"},
    {"slotFill", "槽满率（所用导线）", "%"},       {"J", "电流密度", "A/mm²"},          {"AJ", "热负荷", "A/cm·A/mm²"},
    {"Rhot", "热态电阻", "Ω"},         {"T2", "负载转矩", "g·cm"},          {"n", "负载转速", "r/min"},
    {"I", "负载电流", "A"},            {"P2", "输出功率", "W"},             {"eta", "效率", "%", true},
    {"n0", "空载转速", "r/min"},       {"I0", "空载电流", "A"},             {"Ist", "起动电流", "A"},
    {"Tst", "起动转矩", "g·cm"},
};

// The boxes the engine stores in 16-bit whole numbers (poles, commutator segments, turns per coil).
bool IsWholeNumberBox(std::string_view box) { return box == "Txtp" || box == "TxtK" || box == "TxtWs"; }

// What the run made of a box text: the number the engine stores from it (a 32-bit real, or a 16-bit
// whole number), so that texts of one value ("2", "2.00000002384186") count as the same; the model
// name and a text giving no storable number count as they stand.
std::string StoredValueKey(std::string_view box, const std::string& text) {
  if (box == "TxtType") return "text:" + text;
  const std::optional<double> v = ValOf(text);
  if (!v) return "text:" + text;
  if (IsWholeNumberBox(box)) {
    const std::optional<int16_t> whole = RoundHalfEven(*v);
    return whole ? "whole:" + std::to_string(*whole) : "text:" + text;
  }
  const float stored = static_cast<float>(*v);
  if (!std::isfinite(stored)) return "text:" + text;
  char buf[32];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, stored);
  return "real:" + std::string(buf, ec == std::errc() ? end : buf);
}

// Columns on a terminal: two for a wide (CJK) character, one for any other.
std::size_t Columns(std::string_view text) {
  std::size_t columns = 0;
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const std::size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    columns += len >= 3 ? 2 : 1;
    i += len;
  }
  return columns;
}

// The slot fill of the wire in use, in %, from the run's slot-fill rule; "-" when it has none.
std::string SlotFillOfWire(const RunResult& run) {
  for (const RuleResult& rule : run.rules) {
    if (rule.id == "slot.fill") return rule.level == RuleLevel::NotAvailable ? "-" : G9(rule.value);
  }
  return "-";
}

std::string Padded(const std::string& text, std::size_t width) {
  const std::size_t columns = Columns(text);
  return text + std::string(width > columns ? width - columns : 0, ' ');
}

}  // namespace

CompareTable CompareDesigns(const std::vector<ComparedDesign>& designs, const BatchOptions& options) {
  CompareTable table;
  RunOptions runOptions = RunOptionsOf(options);
  runOptions.pictures = nullptr;
  runOptions.chart = true;
  std::vector<RunResult> runs;
  for (const ComparedDesign& d : designs) {
    table.titles.push_back(d.title);
    RunResult run = RunDesign(d.design, runOptions);
    for (const InputReport& r : run.reports) table.reports += d.title + ": " + ReportLine(r) + "\n";
    table.points.push_back(run.completed() ? run.chart : std::vector<DesignEngine::ChartPoint>());
    runs.push_back(std::move(run));
  }

  // A row differs when the values the runs used differ (keys, one per design), whatever the texts.
  const auto add = [&](CompareRow row, const std::vector<std::string>& keys) {
    row.differs = std::adjacent_find(keys.begin(), keys.end(), std::not_equal_to<>()) != keys.end();
    table.rows.push_back(std::move(row));
  };
  const auto addByValues = [&](CompareRow row) {
    const std::vector<std::string> keys = row.values;
    add(std::move(row), keys);
  };
  for (const Caption& c : InputCaptions()) {
    CompareRow row{std::string(c.name), std::string(c.label), std::string(c.unit), false, {}, false};
    std::vector<std::string> keys;
    for (std::size_t i = 0; i < designs.size(); ++i) {
      const auto it = designs[i].design.texts.find(c.name);
      row.values.push_back(it == designs[i].design.texts.end() ? std::string() : it->second);
      // A performance box the run filled in counts with the text the run left in it.
      std::string used = row.values.back();
      for (std::size_t b = 0; b < kPerformanceBoxNames.size(); ++b) {
        if (kPerformanceBoxNames[b] == c.name) used = runs[i].performanceBoxes[b];
      }
      keys.push_back(StoredValueKey(c.name, used));
    }
    add(std::move(row), keys);
  }
  {
    CompareRow grade{"CmbCL", "冲片材料", "", false, {}, false};
    CompareRow shape{"magnetShape", "磁钢形状", "", false, {}, false};
    CompareRow material{"magnetMaterial", "磁钢材料", "", false, {}, false};
    CompareRow slot{"slotShape", "转子槽形", "", false, {}, false};
    CompareRow model{"model", "计算模型", "", false, {}, false};
    for (const ComparedDesign& d : designs) {
      grade.values.push_back(d.design.grade);
      shape.values.emplace_back(NameOf(d.design.magnetShape));
      material.values.emplace_back(NameOf(d.design.magnetMaterial));
      slot.values.emplace_back(NameOf(d.design.slotShape));
      model.values.emplace_back(ModelName(d.design.model));
    }
    for (CompareRow* row : {&grade, &shape, &material, &slot, &model}) addByValues(std::move(*row));
  }
  CompareRow status{"run", "计算", "", true, {}, false};
  for (const RunResult& run : runs) status.values.push_back(run.completed() ? "完成" : "中止");
  addByValues(std::move(status));
  for (const ResultCaption& c : kResultCaptions) {
    CompareRow row{std::string(c.name), std::string(c.label), std::string(c.unit), true, {}, false};
    std::vector<std::string> keys;
    for (const RunResult& run : runs) {
      // The dump's text of the 32-bit value (%.9g) tells every value apart. The slot fill is the
      // one the wire in use gives (Ns·dIns²/As, as the slot-fill rule has it): a wire the run picks
      // records the fill it aimed at instead, so the same wire typed in would read as another design.
      std::optional<std::string> text = run.completed() ? run.rated.Text(c.name) : std::nullopt;
      if (c.name == "slotFill" && text) text = SlotFillOfWire(run);
      keys.push_back(text.value_or("-"));
      row.values.push_back(!text ? "-" : c.percent ? PercentOfFraction(*text) : *text);
    }
    add(std::move(row), keys);
  }
  // The design rules at the rated point, each with its level.
  if (!runs.empty()) {
    for (std::size_t r = 0; r < runs.front().rules.size(); ++r) {
      const RuleResult& rule = runs.front().rules[r];
      CompareRow row{std::string(rule.id), std::string(rule.text), "", true, {}, false};
      for (const RunResult& run : runs) {
        row.values.push_back(run.completed() && r < run.rules.size() ? std::string(LevelName(run.rules[r].level)) : "-");
      }
      addByValues(std::move(row));
    }
  }
  return table;
}

std::string CompareText(const CompareTable& table) {
  std::vector<std::string> head{"项目", "名称", "单位"};
  head.insert(head.end(), table.titles.begin(), table.titles.end());
  std::vector<std::vector<std::string>> lines{head};
  for (const CompareRow& row : table.rows) {
    std::vector<std::string> cells{(row.differs ? "* " : "  ") + row.label, row.name, row.unit};
    cells.insert(cells.end(), row.values.begin(), row.values.end());
    lines.push_back(std::move(cells));
  }
  lines.front().front() = "  " + lines.front().front();
  std::vector<std::size_t> widths(head.size(), 0);
  for (const auto& cells : lines)
    for (std::size_t i = 0; i < cells.size(); ++i) widths[i] = std::max(widths[i], Columns(cells[i]));
  std::string out;
  for (const auto& cells : lines) {
    std::string line;
    for (std::size_t i = 0; i < cells.size(); ++i) line += i + 1 < cells.size() ? Padded(cells[i], widths[i] + 2) : cells[i];
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out += line + "\n";
  }
  return out;
}

std::string CompareCsv(const CompareTable& table) {
  std::vector<std::string> head{"kind", "name", "label", "unit"};
  head.insert(head.end(), table.titles.begin(), table.titles.end());
  head.push_back("differs");
  std::string out = CsvRecord(head);
  for (const CompareRow& row : table.rows) {
    std::vector<std::string> cells{row.result ? "result" : "input", row.name, row.label, row.unit};
    cells.insert(cells.end(), row.values.begin(), row.values.end());
    cells.push_back(row.differs ? "1" : "0");
    out += CsvRecord(cells);
  }
  return out;
}

}  // namespace tessavar
