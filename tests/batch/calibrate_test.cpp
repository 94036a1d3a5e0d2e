// Calibration through the batch library and the built command, on the example designs.
#include "batch/calibrate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "common/gbk_text.h"
#include "tests/batch/run_command.h"
#include "tests/batch/examples.h"

namespace tessavar {
namespace {

using fixtures::Example;
using fixtures::ExamplePath;

using fixtures::Calc;
using fixtures::Outcome;

// The four example designs on which the calibration round trip is run.
const char* const kExamples[] = {"ferrite-arc-pear", "circular-slot-4pole", "flat-bottom-slot", "ring-magnet"};

// Splits each line at its first '=' into name and value; lines without '=' are skipped, atof gives
// 0 for text that is not a number, and a repeated name keeps its last value.
std::map<std::string, double> DumpValues(const std::string& dump) {
  std::map<std::string, double> values;
  std::istringstream in(dump);
  for (std::string line; std::getline(in, line);) {
    const auto eq = line.find('=');
    if (eq != std::string::npos) values[line.substr(0, eq)] = std::atof(line.c_str() + eq + 1);
  }
  return values;
}

// A bench run of a motor that follows the engine with factors f: no-load and stall from the rated
// run, four load points spread over the chart's torque sweep where the motor still turns and draws less
// than the stall current (no bench reads more; the classic load current gets there before 70 % of the
// stall torque on most designs).
Measurements BenchOf(DesignInput design, const CalibrationFactors& f) {
  // The design is taken by value, so setting the factors here leaves the caller's copy alone.
  design.calibration = f;
  BatchOptions options;
  options.date = "01-02-2024";
  options.output = BatchOutput::Dump;
  const auto d = DumpValues(RunBatch(design, options).out);
  Measurements m;
  // The no-load point (T=0, speed n0, current I0) and the stall point (speed 0, torque Tst,
  // current Ist), both at the rated voltage Un, in the field order U, T, n, I.
  const double U = d.at("Un");
  m.points.push_back({U, 0, d.at("n0"), d.at("I0")});
  m.points.push_back({U, d.at("Tst"), 0, d.at("Ist")});
  options.output = BatchOutput::Chart;
  std::istringstream chart(RunBatch(design, options).out);
  std::string line;
  // The first chart line is skipped because it holds the point count, not a point.
  std::getline(chart, line);
  std::vector<MeasuredPoint> usable;
  // Each chart line reads "k T eta P2 AJ n I"; at most 150 lines are taken.
  for (int k = 1; k <= 150 && std::getline(chart, line); ++k) {
    int index = 0;
    double T = 0, eta = 0, P2 = 0, AJ = 0, n = 0, I = 0;
    std::istringstream(line) >> index >> T >> eta >> P2 >> AJ >> n >> I;
    // Only points where the motor still turns and draws less than the stall current count as
    // bench-like.
    if (n > 0 && I < d.at("Ist")) usable.push_back({U, T, n, I});
  }
  // Four points are picked at indices k·size/5; with 50 usable points these are 10, 20, 30 and 40.
  // With fewer than 5 usable points none are added, and the 6-point check in the caller fails.
  for (std::size_t k = 1; k <= 4 && usable.size() >= 5; ++k) m.points.push_back(usable[k * usable.size() / 5]);
  return m;
}

TEST(CalibrateExamples, KnownFactorsComeBackAndTheCurvesPassThroughThePoints) {
  // Two factor sets that move in opposite directions; the second also takes a negative ujb.
  const CalibrationFactors known[] = {{1.07, 0.92, 1.15, 0.2, 1.3}, {0.9, 1.2, 0.8, -0.1, 0.7}};
  for (const char* name : kExamples) {
    for (const CalibrationFactors& f : known) {
      const Measurements m = BenchOf(Example(name), f);
      ASSERT_EQ(m.points.size(), 6u) << name;
      BatchOptions options;
      options.date = "01-02-2024";
      // The design file's own factors are left out: the fit starts from the classic model.
      DesignInput design = Example(name);
      // Values far from both known sets show that the fit's result does not depend on whatever
      // factors the design itself carries.
      design.calibration = {2, 2, 2, 1, 2};
      const CalibrationRun run = RunCalibration(design, options, m);
      ASSERT_EQ(run.exitCode, 0) << name << ": " << run.result.refusal << run.reports;
      for (std::size_t i = 0; i < kFactorNames.size(); ++i) {
        // Each fitted factor must match the one that produced the bench points to within 1e-3.
        EXPECT_NEAR(FactorByIndex(*run.result.factors, i), FactorByIndex(f, i), 1e-3) << name << " " << kFactorNames[i];
      }
      for (const PointResidual& p : run.result.residuals) {
        // Because the points were made by the model itself, both residuals of every point must
        // stay below 0.01 in magnitude.
        EXPECT_LT(std::fabs(p.errorFirst), 0.01) << name;
        EXPECT_LT(std::fabs(p.errorI), 0.01) << name;
      }
    }
  }
}

TEST(MeasurementsCsv, ReadsUtf8AndGbkWithTheirUnits) {
  const std::string utf8 = "U [V],T [g·cm],n [r/min],I [A]\n12,0,3500,0.2\n12,300,0,3\r\n12,100,2400,1.1\n";
  const MeasurementsParse a = ParseMeasurementsCsv(utf8);
  ASSERT_TRUE(a.measurements) << a.error;
  EXPECT_EQ(a.encoding, "UTF-8");
  EXPECT_EQ(a.notice, "读入 3 个测量点（U = 12 V，编码 UTF-8）。");
  ASSERT_EQ(a.measurements->points.size(), 3u);
  EXPECT_EQ(a.measurements->points[0].U, 12);
  EXPECT_EQ(a.measurements->points[2].line, 4);
  EXPECT_EQ(a.measurements->points[2].T, 100);
  EXPECT_EQ(a.measurements->points[2].n, 2400);
  EXPECT_EQ(a.measurements->points[2].I, 1.1);
  // The round trip through our own writer.
  const MeasurementsParse again = ParseMeasurementsCsv(MeasurementsCsv(*a.measurements));
  ASSERT_TRUE(again.measurements);
  EXPECT_EQ(again.measurements->points.size(), 3u);

  // A spreadsheet saved on a Chinese system: GBK, columns in another order, other units, semicolons.
  const std::string gbk = Utf8ToGbk("I（mA）;n（转/分）;U（V）;T（mN·m）\n# 空载\n200;3500;12;0\n").bytes;
  const MeasurementsParse b = ParseMeasurementsCsv(gbk);
  ASSERT_TRUE(b.measurements) << b.error;
  EXPECT_EQ(b.encoding, "GBK");
  EXPECT_NE(b.notice.find("编码 GBK"), std::string::npos);
  EXPECT_DOUBLE_EQ(b.measurements->points[0].I, 0.2);
  EXPECT_EQ(b.measurements->points[0].n, 3500);

  const MeasurementsParse c = ParseMeasurementsCsv("U,T,n,I\n12,1,3000,0.5\n");
  ASSERT_TRUE(c.measurements);
  // Without units the notice says which default units were assumed.
  EXPECT_NE(c.notice.find("未注明单位：电压 按 V"), std::string::npos) << c.notice;
  const MeasurementsParse torque = ParseMeasurementsCsv("U [V],T [mN·m],n [rpm],I [A]\n12,1,3000,0.5\n");
  ASSERT_TRUE(torque.measurements);
  // 1 mN·m is 0.001 N·m, and one g·cm is 9.80665e-5 N·m, so the value becomes 10.1972 g·cm.
  EXPECT_NEAR(torque.measurements->points[0].T, 10.1972, 1e-4);

  // A byte-order mark, quoted fields (also the header's) and two voltages.
  const MeasurementsParse quoted =
      ParseMeasurementsCsv("\xEF\xBB\xBF\"U [V]\",\"T [g·cm]\",n [r/min],I [A]\n\"12\",0,3500,\"0.2\"\n9.6,0,2700,0.19\n");
  ASSERT_TRUE(quoted.measurements) << quoted.error;
  EXPECT_EQ(quoted.notice, "读入 2 个测量点（U = 9.6、12 V，编码 UTF-8）。");
  EXPECT_EQ(quoted.measurements->points[0].I, 0.2);
  EXPECT_EQ(quoted.measurements->points[1].U, 9.6);
}

// Each case checks that the error contains the phrase naming the fault and, where it applies, the
// line.
TEST(MeasurementsCsv, RefusesWithTheLineAndTheFault) {
  const struct {
    std::string bytes;
    const char* says;
  } cases[] = {
      {"", "测量文件是空的"},
      {"U [V],T [g·cm],n [r/min],I [A]\n", "只有表头，没有测量点"},
      {"U [V],T [g·cm],n [r/min]\n12,0,3000\n", "第 1 行：表头缺少 I 列"},
      {"U [V],T [g·cm],n [r/min],I [A],U\n", "第 1 行：表头中 U 出现了两次"},
      {"U [V],T [kg·m],n [r/min],I [A]\n", "第 1 行：转矩的单位“kg·m”不认识"},
      {"Voltage,T,n,I\n", "第 1 行：表头“Voltage”不是 U、T、n、I 之一"},
      {"U,T,n,I\n12,0,3000,0.2\n\n12,1x,2000,0.5\n", "第 4 行：转矩“1x”不是数字"},
      {"U,T,n,I\n12,0,3000,0.2\n12,1,2000\n", "第 3 行：有 3 个字段，表头有 4 个"},
      {"U,T,n,I\n12,0,3000,0.2\n12,1,2000,,\n", "第 3 行：有 5 个字段，表头有 4 个"},
      {"U,T,n,I\n12,0,3000,0.2\n12,1,2000,3,5\n", "第 3 行：有 5 个字段，表头有 4 个（小数点须用“.”"},
      {"U,T,n,I\n12,0,3000,0.2\n12,1,2000,\"3,5\"\n", "第 3 行：电流“3,5”不是数字（小数点须用“.”）"},
      {"U,T,n,I\n12,0,3000,0.2\n12,1,2000,\"3\n", "第 3 行：引号没有结束"},
      {"U,T,n,I\n12,0,3000,0.2\n12,1,2000,1e308\n", "第 3 行：电流 I = 1e+308 A 不像实测值"},
      {"U,T,n,I\n12,0,3000,0.2\n12,1e-300,2000,0.5\n", "第 3 行：转矩 T = 1e-300 g·cm 不像实测值"},
      {"U,T,n,I\n12,0,3000,0.2\n12,1,2000,nan\n", "第 3 行：电流“nan”不是数字"},
      {"U,T,n,I\n\xFF\xFF,0,0,0\n", "既不是 UTF-8 也不是 GBK"},
  };
  for (const auto& c : cases) {
    const MeasurementsParse p = ParseMeasurementsCsv(c.bytes);
    EXPECT_FALSE(p.measurements) << c.says;
    EXPECT_NE(p.error.find(c.says), std::string::npos) << p.error;
  }
}

TEST(FactorsFile, ReadsCalLinesAndNamesTheBadLine) {
  // Comment and blank lines are skipped and "\r\n" is accepted; factors not named keep the value
  // 1, as the expected {1.02, 1, 1, 0.3, 1} shows.
  const FactorsParse good = ParseFactorsText("# fitted\ncal.phi=1.02\n\ncal.ujb=0.3\r\n", "f.txt");
  ASSERT_TRUE(good.factors) << good.error;
  EXPECT_EQ(*good.factors, (CalibrationFactors{1.02, 1, 1, 0.3, 1}));
  EXPECT_EQ(ParseFactorsText("cal.phi=1\nTxtUn=12\n", "f.txt").error, "f.txt:2: expected cal.NAME=value");
  EXPECT_EQ(ParseFactorsText("cal.r=9\n", "f.txt").error, "f.txt:1: cal.r must lie between 0.3 and 3");
  // In a design file the same lines carry the design's factors.
  const DesignParse design = ParseDesignText("TxtUn=12\ncal.p0=1.5\n", "d.design");
  ASSERT_TRUE(design.design);
  EXPECT_EQ(design.design->calibration.p0, 1.5);
  EXPECT_EQ(ParseDesignText("cal.x=1\n", "d.design").error, "d.design:1: unknown factor \"cal.x\" (phi, ct, r, ujb, p0)");
}

// The command: --calibrate prints a factors file that --factors reads back; default factors leave
// every output as it was.
TEST(CalcCommand, CalibrateThenApplyTheFactors) {
  const auto dir = std::filesystem::temp_directory_path() / ("tessavar-cal-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string design = std::string(TESSAVAR_EXAMPLES) + "/ferrite-arc-pear.design";
  const std::string csv = (dir / "bench.csv").string();
  const std::string factors = (dir / "factors.txt").string();
  const std::string none = (dir / "none.txt").string();
  {
    // The bench file holds the six points BenchOf makes with known factors, so the fit has a known
    // answer.
    std::ofstream(csv, std::ios::binary) << MeasurementsCsv(BenchOf(Example("ferrite-arc-pear"), {1.1, 0.9, 1.2, 0.3, 1.4}));
    std::ofstream(none, std::ios::binary) << "# nothing calibrated\n";
  }
  const Outcome fit = Calc(design + " --calibrate " + csv);
  ASSERT_EQ(fit.code, 0) << fit.err;
  // Six points: no-load, stall and four load points, all at 12 V.
  EXPECT_NE(fit.err.find("读入 6 个测量点（U = 12 V，编码 UTF-8）"), std::string::npos) << fit.err;
  const FactorsParse printed = ParseFactorsText(fit.out, "stdout");
  ASSERT_TRUE(printed.factors) << printed.error;
  for (std::size_t i = 0; i < kFactorNames.size(); ++i) {
    EXPECT_NEAR(FactorByIndex(*printed.factors, i), FactorByIndex(CalibrationFactors{1.1, 0.9, 1.2, 0.3, 1.4}, i), 1e-3);
  }
  // The fit's standard output is written out as a factors file, which --factors later reads.
  std::ofstream(factors, std::ios::binary) << fit.out;

  // With --csv the fit is printed as a table instead; the row "I [A],6,12," is the current of
  // point 6 at 12 V.
  const Outcome csvFit = Calc(design + " --calibrate " + csv + " --csv");
  ASSERT_EQ(csvFit.code, 0) << csvFit.err;
  EXPECT_EQ(csvFit.out.substr(0, csvFit.out.find('\n')), "name,point,U [V],measured,model,error [%],se,rms [%],warning");
  EXPECT_NE(csvFit.out.find("\nI [A],6,12,"), std::string::npos) << csvFit.out;

  // An empty factors file must leave every output mode unchanged, while the fitted factors must
  // change each one.
  for (const char* mode : {"", "--dump", "--chart", "--summary --torque 100"}) {
    const Outcome classic = Calc(design + " --date 01-02-2024 " + mode);
    const Outcome defaults = Calc(design + " --date 01-02-2024 --factors " + none + " " + mode);
    const Outcome calibrated = Calc(design + " --date 01-02-2024 --factors " + factors + " " + mode);
    ASSERT_EQ(classic.code, 0) << classic.err;
    EXPECT_EQ(defaults.out, classic.out) << mode;
    EXPECT_NE(calibrated.out, classic.out) << mode;
  }
  const Outcome sweep = Calc(design + " --factors " + factors + " --sweep TxtUn=12:13:1");
  EXPECT_EQ(sweep.code, 0) << sweep.err;

  const struct {
    std::string args;
    int code;
    const char* says;
  } refusals[] = {
      {design + " --calibrate " + (dir / "missing.csv").string(), 1, "无法打开"},
      {design + " --calibrate " + csv + " --dump", 1, "--calibrate goes only with --csv, --recalc and --date"},
      {design + " --calibrate " + csv + " --factors " + factors, 1, "leave out --factors"},
      {design + " --factors " + csv, 1, "bench.csv:1: expected cal.NAME=value"},
  };
  for (const auto& r : refusals) {
    const Outcome o = Calc(r.args);
    EXPECT_EQ(o.code, r.code) << r.args;
    EXPECT_NE(o.err.find(r.says), std::string::npos) << o.err;
  }
  {
    // Two points with no zero-speed row leave the fit without a stall point, so it is refused with
    // exit 3, the code for refusals of the measurements, and prints nothing on standard output.
    std::ofstream(csv, std::ios::binary) << "U,T,n,I\n12,0,3000,0.2\n12,20,2800,0.5\n";
  }
  const Outcome refused = Calc(design + " --calibrate " + csv);
  EXPECT_EQ(refused.code, 3);
  EXPECT_NE(refused.err.find("缺少堵转点"), std::string::npos) << refused.err;
  EXPECT_EQ(refused.out, "");
  std::filesystem::remove_all(dir);
}

// The value of a "# NAME=V" line of the fit's text; NaN when there is none.
double CommentValue(const std::string& out, const std::string& name) {
  const std::size_t at = out.find("# " + name + "=");
  return at == std::string::npos ? NAN : std::atof(out.c_str() + at + name.size() + 3);
}

// The bench example of the README (made by scripts/bench-example.sh at 12 V and 9.6 V with known
// factors) calibrates back to them, with the rms and a standard error per factor after them.
TEST(CalcCommand, TheBenchExampleCalibratesBackAtTwoVoltages) {
  const std::string design = std::string(TESSAVAR_EXAMPLES) + "/ferrite-arc-pear.design";
  const std::string bench = std::string(TESSAVAR_EXAMPLES) + "/ferrite-arc-pear.bench.csv";
  const CalibrationFactors known{1.08, 0.9, 1.2, 0.3, 1.3};
  // The bench file holds 12 points, taken at 9.6 V and 12 V.
  const Outcome fit = Calc(design + " --calibrate " + bench);
  ASSERT_EQ(fit.code, 0) << fit.err;
  EXPECT_NE(fit.err.find("读入 12 个测量点（U = 9.6、12 V，编码 UTF-8）"), std::string::npos) << fit.err;
  const FactorsParse printed = ParseFactorsText(fit.out, "stdout");
  ASSERT_TRUE(printed.factors) << printed.error;
  for (std::size_t i = 0; i < kFactorCount; ++i) {
    EXPECT_NEAR(FactorByIndex(*printed.factors, i), FactorByIndex(known, i), 1e-3) << kFactorNames[i];
    const double se = CommentValue(fit.out, "se cal." + std::string(kFactorNames[i]));
    // Each factor has a "# se cal.NAME=" line with a finite, non-negative standard error.
    EXPECT_TRUE(std::isfinite(se) && se >= 0) << kFactorNames[i] << "\n" << fit.out;
  }
  EXPECT_LT(CommentValue(fit.out, "rms"), 0.01) << fit.out;
  // Order of the printed text: the cal.* lines (cal.p0 last), then "# rms=", then the "# se"
  // lines.
  EXPECT_LT(fit.out.find("# rms="), fit.out.find("# se cal.phi="));
  EXPECT_GT(fit.out.find("# rms="), fit.out.find("cal.p0="));
  EXPECT_EQ(fit.out.find("# warning:"), std::string::npos);

  const Outcome csv = Calc(design + " --calibrate " + bench + " --csv");
  ASSERT_EQ(csv.code, 0) << csv.err;
  std::istringstream rows(csv.out);
  std::string header, phi;
  std::getline(rows, header);
  std::getline(rows, phi);
  // The phi row leaves the point, U and measured columns empty and carries the factor's value
  // (1.08) in the model column.
  EXPECT_EQ(phi.substr(0, 13), "cal.phi,,,,1.");
  // se, rms and an empty warning close the row.
  EXPECT_EQ(std::count(phi.begin(), phi.end(), ','), 8) << phi;
  EXPECT_EQ(phi.back(), ',') << phi;
}

// Points of another motor fit the design badly: the fit still prints its factors (exit 0) but says so.
TEST(CalcCommand, AnotherMotorsPointsGiveAWarning) {
  const auto dir = std::filesystem::temp_directory_path() / ("tessavar-warn-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string csv = (dir / "other.csv").string();
  // Points made from ring-magnet with default factors, fitted to ferrite-arc-pear, must give an
  // rms above 2 and a warning, yet exit 0.
  std::ofstream(csv, std::ios::binary) << MeasurementsCsv(BenchOf(Example("ring-magnet"), {}));
  const Outcome fit = Calc(std::string(TESSAVAR_EXAMPLES) + "/ferrite-arc-pear.design --calibrate " + csv);
  EXPECT_EQ(fit.code, 0) << fit.err;
  EXPECT_GT(CommentValue(fit.out, "rms"), 2) << fit.out;
  EXPECT_NE(fit.out.find("\n# warning: the model does not fit the points"), std::string::npos) << fit.out;
  const Outcome asCsv = Calc(std::string(TESSAVAR_EXAMPLES) + "/ferrite-arc-pear.design --calibrate " + csv + " --csv");
  // In the CSV the warning goes quoted into the last column.
  EXPECT_NE(asCsv.out.find(",\"the model does not fit the points"), std::string::npos) << asCsv.out;
  std::filesystem::remove_all(dir);
}

// Points and factors that cannot be right are refused naming the row or the line; a factors file
// replaces the design's own cal.* lines and says so; a design its checks refuse prints their report.
TEST(CalcCommand, RefusesWhatCannotBeRightNamingTheLine) {
  const auto dir = std::filesystem::temp_directory_path() / ("tessavar-refuse-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string example = std::string(TESSAVAR_EXAMPLES) + "/ferrite-arc-pear.design";
  // Writes the text to a file in the test folder and returns its path.
  const auto file = [&](const std::string& name, const std::string& text) {
    const std::string path = (dir / name).string();
    std::ofstream(path, std::ios::binary) << text;
    return path;
  };
  std::string exampleText;
  {
    std::ifstream in(example, std::ios::binary);
    exampleText.assign(std::istreambuf_iterator<char>(in), {});
  }
  const std::string header = "U [V],T [g·cm],n [r/min],I [A]\n";
  // Five consistent 12 V points: no-load, stall and three load points; each case adds or alters
  // one row.
  const std::string good = "12,0,2867,0.355\n12,5211,0,16.1\n12,462,2545,2.68\n12,949,2205,5.12\n12,1435,1866,7.57\n";
  const struct {
    std::string args;
    int code;
    const char* says;
  } cases[] = {
      {"--calibrate " + file("hot.csv", header + "12,0,2867,0.355\n12,5211,0,6\n12,462,2545,2.68\n12,949,2205,5.12\n12,1435,1866,7.57\n12,1921,1526,10\n"),
       3, "第 2 点（第 3 行）：堵转电流 6 A 小于同一电压下第 5 点（第 6 行）的负载电流 7.57 A"},
      {"--calibrate " + file("slow.csv", header + good + "12,200,2900,1.5\n"), 3, "空载转速 2867 r/min 低于同一电压下第 6 点（第 7 行）的负载转速 2900"},
      {"--calibrate " + file("negative.csv", header + good + "12,200,-5,1.5\n"), 3, "第 6 点（第 7 行）：转矩、转速和电流都不能为负"},
      {"--calibrate " + file("few.csv", header + good), 3, "拟合 5 个系数至少需要 6 个点，现有 5 个"},
      {"--calibrate " + file("comma.csv", header + good + "12,1921,1526,10,5\n"), 1, "第 7 行：有 5 个字段，表头有 4 个"},
      {"--calibrate " + file("huge.csv", header + good + "12,1921,1526,1e308\n"), 1, "第 7 行：电流 I = 1e+308 A 不像实测值"},
      {"--factors " + file("ujb.cal", "# too much\ncal.ujb=11\n"), 1, "ujb.cal:2: cal.ujb=11 puts the brush drop at 13 V, outside 0 .. 6 V"},
      {"--factors " + file("twice.cal", "\xEF\xBB\xBF" "cal.phi=1.1\ncal.phi=1.2\n"), 1, "twice.cal:2: cal.phi is given twice (first on "},
  };
  for (const auto& c : cases) {
    const Outcome o = Calc(example + " " + c.args);
    EXPECT_EQ(o.code, c.code) << c.args << "\n" << o.err;
    EXPECT_NE(o.err.find(c.says), std::string::npos) << c.args << "\n" << o.err;
    EXPECT_EQ(o.out, "") << c.args;
  }

  // The design's own lines: a brush drop beyond the bounds, a factor given twice.
  const std::string wild = file("wild.design", exampleText + "cal.ujb=11\n");
  const Outcome o = Calc(wild);
  EXPECT_EQ(o.code, 1);
  // The appended cal.ujb line is the one right after the example text, so its number is the
  // example's newline count plus 1.
  EXPECT_NE(o.err.find("wild.design:" + std::to_string(std::count(exampleText.begin(), exampleText.end(), '\n') + 1) +
                       ": cal.ujb=11 puts the brush drop"),
            std::string::npos)
      << o.err;
  const Outcome twice = Calc(file("twice.design", exampleText + "cal.r=1.1\ncal.r=1.2\n"));
  EXPECT_EQ(twice.code, 1);
  EXPECT_NE(twice.err.find(": cal.r is given twice (first on "), std::string::npos) << twice.err;

  // --factors beside the design's own lines: the file's factors alone count (the design's cal.ujb=11
  // is gone), and the command says which lines it replaced.
  const Outcome replaced = Calc(wild + " --dump --factors " + file("phi.cal", "cal.phi=1.1\n"));
  EXPECT_EQ(replaced.code, 0) << replaced.err;
  EXPECT_NE(replaced.err.find("the factors of " + (dir / "phi.cal").string() + " replace the design's own cal.* lines (" +
                              wild + ":"),
            std::string::npos)
      << replaced.err;

  // A design its checks refuse: their report, exit 2, no fit.
  const Outcome refused = Calc(file("refused.design", exampleText + "TxtD2=9\n") + " --calibrate " +
                               std::string(TESSAVAR_EXAMPLES) + "/ferrite-arc-pear.bench.csv");
  EXPECT_EQ(refused.code, 2);
  EXPECT_NE(refused.err.find("report: Warning tab=1 focus=TxtD2"), std::string::npos) << refused.err;
  EXPECT_EQ(refused.out, "");
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tessavar
