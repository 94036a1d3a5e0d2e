// The chart outside the window: its points as CSV, in-process and through the command.
#include "batch/chart_export.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>

#include "tests/batch/run_command.h"
#include "tests/batch/examples.h"


namespace tessavar {
namespace {

using fixtures::Example;
using fixtures::ExamplePath;

namespace fs = std::filesystem;

using fixtures::Calc;
using fixtures::Outcome;
using fixtures::Shell;
using fixtures::Slurp;

// Consecutive separators give empty parts, but a trailing separator adds none: "a\nb\n" gives
// {"a","b"}. This is why a CSV ending in a newline has exactly points+1 records.
std::vector<std::string> Split(const std::string& text, char by) {
  std::vector<std::string> parts;
  std::size_t at = 0;
  for (std::size_t end; (end = text.find(by, at)) != std::string::npos; at = end + 1) {
    parts.push_back(text.substr(at, end - at));
  }
  if (at < text.size()) parts.push_back(text.substr(at));
  return parts;
}

// Formats with "%.9g" so the expected efficiency is written the way the CSV record is compared.
std::string G9(double v) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.9g", v);
  return buf;
}

// Every point line of --chart ("k T2 eta P2 AJ n I") is one CSV record, the efficiency in percent.
TEST(ChartCsv, PointsOfTheChartListing) {
  for (const char* name : {"ferrite-arc-pear", "ring-magnet", "flat-bottom-slot", "circular-slot-4pole"}) {
    BatchOptions options;
    options.date = "01-02-2024";
    options.output = BatchOutput::Chart;
    const BatchResult listing = RunBatch(Example(name), options);
    ASSERT_EQ(listing.exitCode, 0) << name;
    const std::vector<std::string> lines = Split(listing.out, '\n');
    // The first listing line carries the point count after a 7-character prefix.
    const int points = std::stoi(lines[0].substr(7));

    const ChartCsvResult csv = ChartCsv(Example(name), options);
    ASSERT_EQ(csv.exitCode, 0);
    const std::vector<std::string> records = Split(csv.csv, '\n');
    ASSERT_EQ(records.size(), static_cast<std::size_t>(points) + 1) << name;
    EXPECT_EQ(records[0], "T2 [g·cm],eta [%],P2 [W],AJ [A/cm·A/mm²],n [r/min],I [A]");
    for (int k = 1; k <= points; ++k) {
      const std::vector<std::string> v = Split(lines[k], ' ');
      ASSERT_EQ(v.size(), 7u);
      // The listing's efficiency is a fraction, and the CSV gives it in percent; the other columns
      // must match the listing text unchanged.
      const std::string expected =
          v[1] + "," + G9(std::stof(v[2]) * 100.0) + "," + v[3] + "," + v[4] + "," + v[5] + "," + v[6];
      EXPECT_EQ(records[k], expected) << name << " point " << k;
    }
  }
}

TEST(ChartCsv, StoppedDesignHasNoPoints) {
  DesignInput design = Example("ferrite-arc-pear");
  // A zero armature core length stops the design: exit 2, an empty CSV, and the report names the
  // field.
  design.texts["TxtL2"] = "0";
  const ChartCsvResult csv = ChartCsv(design, BatchOptions{});
  EXPECT_EQ(csv.exitCode, 2);
  EXPECT_EQ(csv.csv, "");
  EXPECT_NE(csv.reports.find("stops=1 电枢铁心长度l2(cm)输入错误"), std::string::npos) << csv.reports;
}

TEST(ChartCommand, CsvAsInProcess) {
  BatchOptions options;
  options.date = "01-02-2024";
  for (const char* torque : {"", " --torque 500"}) {
    const Outcome o = Calc(ExamplePath("ring-magnet") + " --date 01-02-2024 --chart --csv" + torque);
    EXPECT_EQ(o.code, 0) << o.err;
    EXPECT_EQ(o.err, "");
    // The torque is set on the shared options only for the second pass, so the in-process run
    // matches the command's --torque 500.
    if (*torque) options.torques = {"500"};
    EXPECT_EQ(o.out, ChartCsv(Example("ring-magnet"), options).csv) << torque;
  }
}


}  // namespace
}  // namespace tessavar
