/*
 * Tests the batch run. Each case takes a named example design, sometimes edits its text boxes, and
 * runs it through RunDesign with a fixed date. It then checks the exit code, the report lines and
 * the output text for the Sheet, Summary, Chart and Dump outputs. A stopping report gives exit
 * code 2 and no output, though Dump still writes the record. A notice that does not stop leaves
 * exit code 0. The last test requires sheets made on parallel threads to equal those made one at a
 * time.
 */
#include "batch/batch_run.h"
#include "tests/batch/examples.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <thread>

namespace tessavar {
namespace {

using fixtures::Example;
using fixtures::ExamplePath;

// The fixed date keeps the sheet header comparable byte for byte. Torques are the chosen working
// points as typed text. recalc asks for the recalculation pass, which is what refuses the negative
// wire in StoppingReportsEndTheRun.
BatchResult RunDesign(const DesignInput& d, BatchOutput output, std::vector<std::string> torques = {}, bool recalc = false) {
  BatchOptions o;
  o.date = "01-02-2024";
  o.output = output;
  o.torques = std::move(torques);
  o.recalc = recalc;
  return RunBatch(d, o);
}

// Splits on end and drops the delimiter, so a CR before each LF stays at the line's end. A leading
// delimiter gives an empty first line; a trailing one adds no empty last line.
std::vector<std::string> Lines(const std::string& text, char end = '\n') {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line, end);) lines.push_back(line);
  return lines;
}

// The search resumes one byte after each hit, so overlapping pieces count too: "aaa" holds "aa"
// twice.
int Count(const std::string& text, const std::string& piece) {
  int n = 0;
  for (auto at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
  return n;
}

// The expected lines show the fields in order: kind, tab ("-" when absent), focus ("-" when
// empty), then select and stops as 1 or 0, then the message.
TEST(ReportLine, Format) {
  const struct {
    InputReport report;
    const char* line;
  } cases[] = {
      {{"额定电压(V)输入错误或没有输入，请重新输入", InputReport::Kind::Warning, 0, "TxtUn", true, true},
       "report: Warning tab=0 focus=TxtUn select=1 stops=1 额定电压(V)输入错误或没有输入，请重新输入"},
      {{"效率比较高，为 80 ％，如果额定数据有错误，请返回检查！", InputReport::Kind::Plain, std::nullopt, "", false, false},
       "report: Plain tab=- focus=- select=0 stops=0 效率比较高，为 80 ％，如果额定数据有错误，请返回检查！"},
      {{"电枢冲片材料只能在列表中选择", InputReport::Kind::Warning, 1, "CmbCL", false, true},
       "report: Warning tab=1 focus=CmbCL select=0 stops=1 电枢冲片材料只能在列表中选择"},
  };
  for (const auto& c : cases) EXPECT_EQ(ReportLine(c.report), c.line);
}

TEST(BatchRun, StoppingReportsEndTheRun) {
  DesignInput empty;
  DesignInput badTurns = Example("ferrite-arc-pear");
  badTurns.texts["TxtWs"] = "-5";
  badTurns.texts["TxtDm"] = "0.5";
  // A negative wire the design run takes as typed; the recalculation refuses it.
  DesignInput badWire = Example("ferrite-arc-pear");
  badWire.texts["TxtDm"] = "-0.5";
  DesignInput noGrade = Example("ring-magnet");
  noGrade.grade = "";
  const struct {
    const char* what;
    DesignInput design;
    bool recalc;
    const char* reports;
  } cases[] = {
      {"all boxes empty", empty, false,
       "report: Warning tab=0 focus=TxtUn select=1 stops=1 额定电压(V)输入错误或没有输入，请重新输入\n"},
      {"no grade selected", noGrade, false,
       "report: Warning tab=1 focus=CmbCL select=0 stops=1 电枢冲片材料只能在列表中选择\n"},
      {"negative wire refused by the recalculation", badWire, true,
       "report: Warning tab=- focus=TxtDm select=1 stops=1 绕组裸线直径输入错误或没有输入，请重新输入\n"},
      // The design run winds −5 turns as typed: its rated point cannot turn, before any
      // recalculation could refuse the turns.
      {"negative turns: the rated point stands still", badTurns, true,
       "report: Warning tab=- focus=- select=0 stops=1 额定点计算转速为零或负值（额定转矩 650 g·cm，起动转矩 "
       "4389.587 g·cm）：本设计带不动额定负载。请增大磁钢或电枢尺寸、减少绕组匝数，或检查额定数据。\n"},
  };
  // Every output but Dump must stop with exactly the one expected report line and write nothing.
  // Dump is checked separately because it writes even when the run stops.
  for (const auto& c : cases) {
    for (BatchOutput output : {BatchOutput::Sheet, BatchOutput::Summary, BatchOutput::Chart}) {
      const BatchResult r = RunDesign(c.design, output, {"100"}, c.recalc);
      EXPECT_EQ(r.exitCode, 2) << c.what;
      EXPECT_EQ(r.reports, c.reports) << c.what;
      EXPECT_EQ(r.out, "") << c.what;
    }
    // the dump still shows the record as the run left it
    const BatchResult dump = RunDesign(c.design, BatchOutput::Dump, {}, c.recalc);
    EXPECT_EQ(dump.exitCode, 2);
    EXPECT_NE(dump.out.find("motorType="), std::string::npos) << c.what;
    EXPECT_NE(dump.out.find("\nbox.Txtujb="), std::string::npos) << c.what;
  }
  // An empty design still dumps a motor type, the placeholder text shown here.
  EXPECT_NE(RunDesign(empty, BatchOutput::Dump).out.find("motorType=(某直流电机)\n"), std::string::npos);
}

TEST(BatchRun, EfficiencyNoticeDoesNotStop) {
  DesignInput d = Example("ferrite-arc-pear");
  d.texts["TxtPn"] = "24.96";  // 24.96 W from 12 V · 2.6 A: 80 %
  const BatchResult r = RunDesign(d, BatchOutput::Summary);
  // The efficiency notice is Plain with stops=0, so the run goes on to exit 0 and writes its
  // summary.
  EXPECT_EQ(r.reports, "report: Plain tab=- focus=- select=0 stops=0 效率比较高，为 80 ％，如果额定数据有错误，请返回检查！\n");
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_NE(r.out, "");
}

TEST(BatchRun, SheetWithChosenTorques) {
  const BatchResult plain = RunDesign(Example("ferrite-arc-pear"), BatchOutput::Sheet);
  // "-1" is refused as out of range, and "2000abc" is taken as its leading 2000. That leaves two
  // working-point blocks, for 1000 and 2000, appended after the plain sheet.
  const BatchResult r = RunDesign(Example("ferrite-arc-pear"), BatchOutput::Sheet, {"1000", "-1", "2000abc"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.reports, "");
  const auto lines = Lines(r.out, '\n');
  ASSERT_GT(lines.size(), 60u);
  // Lines splits on LF only, so each sheet line must still end in the CR of its CR LF pair.
  for (const auto& line : lines) EXPECT_TRUE(!line.empty() && line.back() == '\r') << line;  // CR LF kept
  EXPECT_EQ(lines[1], "             TessavarCAD系统    01-02-2024\r");
  // the sheet comes first, then one block per accepted torque (-1 is out of range), in order
  EXPECT_EQ(r.out.substr(0, plain.out.size()), plain.out);
  EXPECT_EQ(Count(plain.out, "特定工作点性能："), 0);
  EXPECT_EQ(Count(r.out, "特定工作点性能："), 2);
  const auto first = r.out.find("转矩 1000.00000 g.cm");
  const auto second = r.out.find("转矩 2000.00000 g.cm");
  EXPECT_NE(first, std::string::npos);
  EXPECT_NE(second, std::string::npos);
  EXPECT_LT(first, second);
}

TEST(BatchRun, SummaryLinesAndColours) {
  const BatchResult r = RunDesign(Example("ring-magnet"), BatchOutput::Summary, {"200"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out.find('\r'), std::string::npos);
  const auto lines = Lines(r.out);
  ASSERT_GT(lines.size(), 20u);
  EXPECT_EQ(lines[0], "");
  // rfind with position 0 tests for a prefix: it returns 0 only when the line starts with the
  // text.
  EXPECT_EQ(lines[1].rfind("            磁钢工作点：每极磁通量为 ", 0), 0u);
  // the asterisk line alone is light blue
  const auto blue = std::find(lines.begin(), lines.end(), "[color 0,0,255]");
  ASSERT_NE(blue, lines.end());
  ASSERT_LT(blue + 2, lines.end());
  // find counts bytes, so 12 is the byte offset of the first full-width asterisk. The only two
  // colour markers must be the switch to blue and the switch back to black.
  EXPECT_EQ(blue[1].find("＊＊＊＊"), 12u);
  EXPECT_EQ(blue[2], "[color 0,0,0]");
  EXPECT_EQ(Count(r.out, "[color"), 2);
  // the chosen torque adds its three lines below the summary
  EXPECT_NE(r.out.find("转矩 200.00000 g.cm"), std::string::npos);
}

TEST(BatchRun, DumpIsSortedByName) {
  const BatchResult r = RunDesign(Example("flat-bottom-slot"), BatchOutput::Dump);
  EXPECT_EQ(r.exitCode, 0);
  const auto lines = Lines(r.out);
  ASSERT_GT(lines.size(), 50u);
  // The last four lines are the box entries in a fixed order, not sorted by name. Each one's value
  // is copied from the line itself, after the 11, 12 or 10 bytes of its "box.Name=" prefix. So
  // only the names and their order are checked, except TxtWs, which must read 36.
  const std::vector<std::string> boxes(lines.end() - 4, lines.end());
  EXPECT_EQ(boxes, (std::vector<std::string>{"box.Txtujb=" + boxes[0].substr(11), "box.TxtBing=" + boxes[1].substr(12),
                                             "box.TxtDm=" + boxes[2].substr(10), "box.TxtWs=36"}));
  // previous starts empty, and the comparison is strictly less. The names above the box lines must
  // therefore rise strictly, with no duplicates.
  std::string previous;
  for (auto it = lines.begin(); it != lines.end() - 4; ++it) {
    const auto eq = it->find('=');
    ASSERT_NE(eq, std::string::npos) << *it;
    const std::string name = it->substr(0, eq);
    EXPECT_LT(previous, name);
    previous = name;
  }
  for (const char* field : {"\nWs=36\n", "\nslotShape=FlatBottom\n", "\nmagnetShape=Arc\n", "\nmaterial=DR510-50\n",
                            "\np=2\n", "\nmotorType=ZYT-32-3\n", "\nslotFill=35\n"}) {
    EXPECT_NE(r.out.find(field), std::string::npos) << field;
  }
  EXPECT_EQ(r.out.find("\nr21="), std::string::npos);  // a circular-slot field this run never reached
}

// The chart lists the points of its own sweep; the labels the engine printed must agree with them.
TEST(BatchRun, ChartPointsAgreeWithPrintedLabels) {
  for (const char* name : {"ferrite-arc-pear", "circular-slot-4pole"}) {
    const BatchResult r = RunDesign(Example(name), BatchOutput::Chart);
    EXPECT_EQ(r.exitCode, 0);
    const auto lines = Lines(r.out);
    int points = 0;
    ASSERT_EQ(std::sscanf(lines.at(0).c_str(), "points=%d", &points), 1);
    EXPECT_TRUE(points == 150 || points == 151) << points;
    // The line count is: one "points=" line, one line per point, one "max" line, 11 torque lines
    // (0 to 100 in steps of 10) and 11 grid lines. With 150 points that is 174 lines.
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(points) + 2 + 11 + 11);
    double lastT2 = 0;
    for (int k = 1; k <= points; ++k) {
      int index = 0;
      double t2, eta, p2, aj, n, i;
      ASSERT_EQ(std::sscanf(lines[k].c_str(), "%d %lf %lf %lf %lf %lf %lf", &index, &t2, &eta, &p2, &aj, &n, &i), 7);
      EXPECT_EQ(index, k);
      // Torque must rise strictly from point to point. This starts from 0, so the first point must
      // also be above zero.
      EXPECT_GT(t2, lastT2);
      lastT2 = t2;
    }
    double etaMax, p2Max, ajMax, nMax, iMax;
    ASSERT_EQ(std::sscanf(lines[points + 1].c_str(), "max eta=%lf P2=%lf AJ=%lf n=%lf I=%lf", &etaMax, &p2Max, &ajMax,
                          &nMax, &iMax), 5);
    for (int x = 0; x <= 10; ++x) {
      EXPECT_EQ(lines[points + 2 + x].rfind("torque " + std::to_string(x * 10) + " | ", 0), 0u) << lines[points + 2 + x];
    }
    // grid line 100 shows the maxima: efficiency in whole percent, speed and thermal load cut
    const std::string top = lines.back();
    char eta100[16], p2100[32], aj100[32], n100[32], i100[32];
    ASSERT_EQ(std::sscanf(top.c_str(), "grid 100 | %15s | %31s | %31s | %31s | %31s", eta100, p2100, aj100, n100, i100), 5)
        << top;
    // Efficiency is first cut to tenths of a percent and then rounded to a whole percent. For
    // example, 0.8256 gives 825.6, cut to 825, then 82.5, plus 0.5 is 83.0, which floors to 83.
    EXPECT_EQ(std::stod(eta100), std::floor(std::floor(etaMax * 100 * 10) / 10 + 0.5)) << top;
    EXPECT_EQ(std::stod(n100), std::floor(nMax)) << top;
    EXPECT_EQ(std::stod(aj100), std::floor(ajMax)) << top;
    // The grid lines run from grid 0, right after the torque lines, up to grid 100, the last line.
    EXPECT_EQ(lines[points + 13], "grid 0 | 0 | 0 | 0 | 0 | 0");
  }
}

// Each thread copies its DesignInput and writes only its own slot of together, so no lock is
// needed. Matching the one-at-a-time sheets shows that a run's output does not change when other
// runs go on at the same time.
TEST(BatchRun, RunsOnSeveralThreadsAtOnce) {
  const std::vector<std::string> names = {"ferrite-arc-pear", "ring-magnet", "flat-bottom-slot", "circular-slot-4pole"};
  std::vector<std::string> alone;
  for (const auto& name : names) alone.push_back(RunDesign(Example(name), BatchOutput::Sheet, {"100"}).out);
  std::vector<std::string> together(names.size());
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const DesignInput d = Example(names[i]);
    threads.emplace_back([&together, d, i] { together[i] = RunDesign(d, BatchOutput::Sheet, {"100"}).out; });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(together, alone);
}

}  // namespace
}  // namespace tessavar
