// The help pages read against the program: the statements they make about default values,
// refusals and what the performance window lists are checked by running the engine as they describe.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <limits>
#include <regex>
#include <string>

#include "batch/batch_run.h"
#include "batch/design_file.h"
#include "tests/batch/run_command.h"

namespace tessavar {
namespace {

std::string Page(const char* name) { return fixtures::Slurp(std::string(TESSAVAR_HELP) + "/" + name); }

DesignInput Example() {
  const DesignParse r = ReadDesignFile(std::string(TESSAVAR_EXAMPLES) + "/ferrite-arc-pear.design");
  EXPECT_TRUE(r.design) << r.error;
  return r.design.value_or(DesignInput{});
}

// The value of "name=" in a --dump output; NaN when the name is missing.
double Dumped(const std::string& dump, const std::string& name) {
  const std::size_t at = dump.find("\n" + name + "=");
  if (at == std::string::npos) return std::numeric_limits<double>::quiet_NaN();
  return std::strtod(dump.c_str() + at + name.size() + 2, nullptr);
}

std::string Output(const DesignInput& design, BatchOutput output, std::vector<std::string> torques = {}) {
  BatchOptions options;
  options.date = "01-02-2024";
  options.output = output;
  options.torques = std::move(torques);
  return RunBatch(design, options).out;
}

// The terms of a listing such as "空载性能：空载电流、空载转速", split at "：", "、" and "；" (whole
// UTF-8 characters: a byte-wise bracket expression would cut other characters).
std::vector<std::string> Terms(const std::string& text) {
  std::vector<std::string> terms;
  std::string current;
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] == '\n' || text[i] == ' ') {  // the page's own line breaks
      ++i;
      continue;
    }
    bool cut = false;
    for (const char* mark : {"：", "、", "；", "。"}) {
      if (text.compare(i, std::strlen(mark), mark) == 0) {
        if (!current.empty()) terms.push_back(current);
        current.clear();
        i += std::strlen(mark);
        cut = true;
        break;
      }
    }
    if (!cut) current += text[i++];
  }
  if (!current.empty()) terms.push_back(current);
  return terms;
}

// The section of a page from a heading's text up to the next heading of the same level.
std::string Section(const std::string& page, const std::string& heading) {
  const std::size_t from = page.find(heading);
  EXPECT_NE(from, std::string::npos) << heading;
  if (from == std::string::npos) return {};
  const std::size_t to = page.find("<h2>", from);
  return page.substr(from, to == std::string::npos ? std::string::npos : to - from);
}

// Every example of the brush-drop table ("10.5 V → 1.925 V") is what a design run at that rated
// voltage puts into the empty brush-drop box. The rated current follows the voltage so that the
// rated efficiency, and so the run, stays as in the example.
TEST(HelpPages, BrushDropExamplesAreTheProgramsDefaults) {
  const std::string table = Section(Page("performance.html"), "默认电刷压降");
  const std::regex example(R"(([0-9.]+) V → ([0-9.]+) V)");
  int examples = 0;
  for (std::sregex_iterator it(table.begin(), table.end(), example), end; it != end; ++it) {
    ++examples;
    const double volts = std::stod((*it)[1]), drop = std::stod((*it)[2]);
    DesignInput design = Example();
    design.texts["TxtUn"] = (*it)[1];
    design.texts["TxtIIn"] = std::to_string(12 * 2.6 / volts);
    const std::string dump = Output(design, BatchOutput::Dump);
    EXPECT_NEAR(Dumped(dump, "box.Txtujb"), drop, 5e-4) << volts << " V";
  }
  EXPECT_GE(examples, 6);
}

// Each band of the stray-loss table gives the stated share of the rated output, at the band's top.
TEST(HelpPages, StrayLossBandsAreTheProgramsDefaults) {
  const std::string table = Section(Page("performance.html"), "默认杂散损耗");
  const std::regex band(R"(P2n ≤ ([0-9.]+) W</td><td>([0-9.]+) %)");
  int bands = 0;
  for (std::sregex_iterator it(table.begin(), table.end(), band), end; it != end; ++it) {
    ++bands;
    const double watts = std::stod((*it)[1]), share = std::stod((*it)[2]);
    DesignInput design = Example();
    design.texts["TxtPn"] = (*it)[1];
    design.texts["TxtIIn"] = std::to_string(watts / 12 / 0.5);  // 50 % rated efficiency
    const std::string dump = Output(design, BatchOutput::Dump);
    EXPECT_NEAR(Dumped(dump, "box.TxtBing") / watts * 100, share, share * 1e-4) << watts << " W";
  }
  EXPECT_EQ(bands, 7);  // the open band above 109 W has no top
  DesignInput large = Example();
  large.texts["TxtPn"] = "200";
  large.texts["TxtIIn"] = std::to_string(200 / 12.0 / 0.5);
  EXPECT_NEAR(Dumped(Output(large, BatchOutput::Dump), "box.TxtBing"), 5.0, 1e-4) << "2.5 % of 200 W";
}

// The results the page lists for the picture box are the terms the picture box shows, after a design
// run and after a chosen torque.
TEST(HelpPages, PictureBoxContentsAsListed) {
  const std::string page = Page("performance.html");
  const std::string results = Section(page, "图形框中的结果");
  const std::string summary = Output(Example(), BatchOutput::Summary);
  const std::regex item(R"(<li>([^<]*)</li>)");
  int terms = 0;
  for (std::sregex_iterator it(results.begin(), results.end(), item), end; it != end; ++it) {
    const std::string line = (*it)[1];
    if (line.find("分隔线") != std::string::npos) continue;
    for (const std::string& term : Terms(line)) {
      ++terms;
      EXPECT_NE(summary.find(term), std::string::npos) << term;
    }
  }
  EXPECT_GE(terms, 15);

  const std::string torque = Section(page, "计算指定工作点性能");
  const std::size_t from = torque.find("图形框末尾增加三行：");
  ASSERT_NE(from, std::string::npos);
  const std::string lines = torque.substr(from, torque.find("。", from) - from);
  const std::string chosen = Output(Example(), BatchOutput::Summary, {"300"});
  const std::string added = chosen.substr(summary.size());
  const std::vector<std::string> listed = Terms(lines.substr(std::string("图形框末尾增加三行：").size()));
  EXPECT_EQ(listed.size(), 9u);
  for (const std::string& term : listed) EXPECT_NE(added.find(term), std::string::npos) << term;
  // Out of range: refused without a word.
  EXPECT_EQ(Output(Example(), BatchOutput::Summary, {"0"}), summary);
}

// The upper limits the input page gives ("不大于 0.85") are refused just above and taken at the limit.
TEST(HelpPages, UpperLimitsOfTheInputPage) {
  const std::string page = Page("input.html");
  const struct {
    const char* row;  // the row's first cell
    const char* box;
  } rows[] = {{"极弧系数 ag", "Txtag"}, {"气隙宽度 g（单边）", "Txtg"}};
  for (const auto& r : rows) {
    const std::size_t at = page.find(std::string("<tr><td>") + r.row + "</td>");
    ASSERT_NE(at, std::string::npos) << r.row;
    const std::string row = page.substr(at, page.find("</tr>", at) - at);
    std::smatch limit;
    ASSERT_TRUE(std::regex_search(row, limit, std::regex(R"(不大于 ([0-9.]+))"))) << r.row;
    DesignInput design = Example();
    design.texts[r.box] = std::to_string(std::stod(limit[1]) + 0.01);
    BatchOptions options;
    options.date = "01-02-2024";
    const BatchResult above = RunBatch(design, options);
    EXPECT_EQ(above.exitCode, 2) << r.row;
    EXPECT_NE(above.reports.find(std::string("focus=") + r.box), std::string::npos) << above.reports;
    design.texts[r.box] = limit[1];
    EXPECT_EQ(RunBatch(design, options).reports.find(std::string("focus=") + r.box), std::string::npos) << r.row;
  }
}

}  // namespace
}  // namespace tessavar
