#include "batch/compare.h"

#include <algorithm>
#include <map>

#include "batch/chart_export.h"
#include "batch/csv.h"
#include "engine/box_names.h"
#include "engine/recording_surface.h"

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

// The results of the run, as the record holds them after it (the dump's names and texts).
constexpr Caption kResultCaptions[] = {
    {"Bdelta", "气隙磁密", "Gs"},      {"phiDelta", "每极气隙磁通", "Mx"}, {"BmMag", "磁钢工作点磁密", "Gs"},
    {"Ws", "每线圈匝数", ""},          {"Dm", "绕组裸线直径", "mm"},       {"slotFill", "槽满率", "%"},
    {"J", "电流密度", "A/mm²"},        {"AJ", "热负荷", "A/cm·A/mm²"},     {"Rhot", "热态电阻", "Ω"},
    {"T2", "负载转矩", "g·cm"},        {"n", "负载转速", "r/min"},         {"I", "负载电流", "A"},
    {"P2", "输出功率", "W"},           {"eta", "效率", ""},                {"n0", "空载转速", "r/min"},
    {"I0", "空载电流", "A"},           {"Ist", "起动电流", "A"},           {"Tst", "起动转矩", "g·cm"},
};

std::map<std::string, std::string> DumpFields(const std::string& dump) {
  std::map<std::string, std::string> fields;
  std::size_t start = 0;
  while (start < dump.size()) {
    std::size_t end = dump.find('\n', start);
    if (end == std::string::npos) end = dump.size();
    const std::string line = dump.substr(start, end - start);
    if (const std::size_t eq = line.find('='); eq != std::string::npos) fields[line.substr(0, eq)] = line.substr(eq + 1);
    start = end + 1;
  }
  return fields;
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

std::string Padded(const std::string& text, std::size_t width) {
  const std::size_t columns = Columns(text);
  return text + std::string(width > columns ? width - columns : 0, ' ');
}

}  // namespace

CompareTable CompareDesigns(const std::vector<ComparedDesign>& designs, const BatchOptions& options) {
  CompareTable table;
  BatchOptions dumpOptions = options;
  dumpOptions.output = BatchOutput::Dump;
  dumpOptions.check = false;
  std::vector<std::map<std::string, std::string>> results;
  std::vector<bool> completed;
  for (const ComparedDesign& d : designs) {
    table.titles.push_back(d.title);
    const BatchResult run = RunBatch(d.design, dumpOptions);
    for (std::size_t start = 0; start < run.reports.size();) {
      std::size_t end = run.reports.find('\n', start);
      if (end == std::string::npos) end = run.reports.size();
      table.reports += d.title + ": " + run.reports.substr(start, end - start) + "\n";
      start = end + 1;
    }
    completed.push_back(run.exitCode == 0);
    results.push_back(DumpFields(run.out));
    std::vector<DesignEngine::ChartPoint> points;
    if (run.exitCode == 0) {
      ChartSession session(d.design, options);
      if (session.Run()) {
        RecordingSurface surface;
        session.Draw(surface);
        points = session.points();
      }
    }
    table.points.push_back(std::move(points));
  }

  const auto add = [&](CompareRow row) {
    row.differs = std::adjacent_find(row.values.begin(), row.values.end(), std::not_equal_to<>()) != row.values.end();
    table.rows.push_back(std::move(row));
  };
  for (const Caption& c : InputCaptions()) {
    CompareRow row{std::string(c.name), std::string(c.label), std::string(c.unit), false, {}, false};
    for (const ComparedDesign& d : designs) {
      const auto it = d.design.texts.find(c.name);
      row.values.push_back(it == d.design.texts.end() ? std::string() : it->second);
    }
    add(std::move(row));
  }
  {
    CompareRow grade{"CmbCL", "冲片材料", "", false, {}, false};
    CompareRow shape{"magnetShape", "磁钢形状", "", false, {}, false};
    CompareRow material{"magnetMaterial", "磁钢材料", "", false, {}, false};
    CompareRow slot{"slotShape", "转子槽形", "", false, {}, false};
    for (const ComparedDesign& d : designs) {
      grade.values.push_back(d.design.grade);
      shape.values.emplace_back(NameOf(d.design.magnetShape));
      material.values.emplace_back(NameOf(d.design.magnetMaterial));
      slot.values.emplace_back(NameOf(d.design.slotShape));
    }
    for (CompareRow* row : {&grade, &shape, &material, &slot}) add(std::move(*row));
  }
  CompareRow status{"run", "计算", "", true, {}, false};
  for (bool done : completed) status.values.push_back(done ? "完成" : "中止");
  add(std::move(status));
  for (const Caption& c : kResultCaptions) {
    CompareRow row{std::string(c.name), std::string(c.label), std::string(c.unit), true, {}, false};
    for (std::size_t i = 0; i < designs.size(); ++i) {
      const auto it = results[i].find(std::string(c.name));
      row.values.push_back(completed[i] && it != results[i].end() ? it->second : "-");
    }
    add(std::move(row));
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
