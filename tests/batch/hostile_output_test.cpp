// What a hostile user does to the batch command's files and output: a full disk, endless or huge
// input files, spreadsheet formulas in texts, torques the engine passes over, two store makers at once.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "batch/csv.h"
#include "tests/batch/examples.h"
#include "tests/batch/run_command.h"

namespace tessavar {
namespace {

namespace fs = std::filesystem;
using fixtures::Calc;
using fixtures::ExamplePath;
using fixtures::Outcome;

const std::string kDesign = ExamplePath("ring-magnet") + " --date 01-02-2024";

class ScratchFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("tessavar-hostile-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
    return (dir_ / name).string();
  }
  fs::path dir_;
};

// Every output mode on a full disk: exit 1 and the reason, never a silent success.
TEST(FullDisk, EveryOutputModeFailsWithTheReason) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this system";
  const std::string modes[] = {
      kDesign,
      kDesign + " --dump",
      kDesign + " --chart --csv",
      kDesign + " --check",
      kDesign + " --sweep TxtUn=12:24:6 --csv -j 1",
      ExamplePath("ring-magnet") + " " + ExamplePath("flat-bottom-slot") + " --compare --csv",
      "--help",
  };
  for (const std::string& args : modes) {
    SCOPED_TRACE(args);
    const Outcome o = Calc(args + " > /dev/full");
    EXPECT_EQ(o.code, 1);
    EXPECT_NE(o.err.find("tessavar-calc: cannot write the output: the disk is full (no space left on device)\n"),
              std::string::npos)
        << o.err;
  }
}

// Input files are read up to a limit and never grow the memory without end.
TEST_F(ScratchFolder, InputFilesHaveASizeLimitAndFoldersAreNamed) {
  const std::string big = Write("big.ini", std::string(2 << 20, '#'));
  const struct {
    std::string args;
    std::string message;
  } cases[] = {
      {kDesign + " --check --rules /dev/zero", "tessavar-calc: /dev/zero: too large for a limits file\n"},
      {kDesign + " --check --rules " + big, "tessavar-calc: " + big + ": too large for a limits file\n"},
      {kDesign + " --check --rules " + dir_.string(), "tessavar-calc: " + dir_.string() + ": is a folder, not a limits file\n"},
      {kDesign + " --factors /dev/zero", "tessavar-calc: /dev/zero: 文件太大\n"},
      {kDesign + " --factors " + dir_.string(), "tessavar-calc: " + dir_.string() + ": 是文件夹，不是文件\n"},
      {kDesign + " --calibrate /dev/zero", "tessavar-calc: /dev/zero: 文件太大\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const Outcome o = Calc(c.args);
    EXPECT_EQ(o.code, 1);
    EXPECT_EQ(o.err, c.message);
    EXPECT_EQ(o.out, "");
  }
}

// A text a spreadsheet would run as a formula is written as text; numbers stay numbers.
TEST(CsvField, TextsThatLookLikeFormulasGetALeadingQuote) {
  const struct {
    const char* text;
    const char* field;
  } cases[] = {
      {"=cmd|' /C calc'!A0", "'=cmd|' /C calc'!A0"},
      {"+A1", "'+A1"},
      {"-A1+B2", "'-A1+B2"},
      {"@SUM(A1)", "'@SUM(A1)"},
      {"\tx", "'\tx"},
      {"\r=1", "\"'\r=1\""},
      {"=1,2", "\"'=1,2\""},
      {"-5", "-5"},
      {"+1e3", "+1e3"},
      {"-1.25e-07", "-1.25e-07"},
      {"-inf", "-inf"},
      {"-", "-"},
      {"", ""},
      {"a=b", "a=b"},
      {"电机-1", "电机-1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(CsvField(c.text), c.field);
  }
  EXPECT_EQ(CsvRecord({"-A1", "-2", "=x"}), "'-A1,-2,'=x\n");
}

// The classic passes over these torques without a word; the batch command says what happened on
// stderr and keeps its exit code and its output as they were.
TEST(ChosenTorque, PassedOverTorquesAreNamedOnStderr) {
  const Outcome plain = Calc(kDesign + " --summary");
  const Outcome again = Calc(kDesign + " --summary --torque 300 --torque 300");
  ASSERT_EQ(plain.code, 0);
  ASSERT_EQ(again.code, 0);
  const std::string range = " outside 0.000001 … 4267.002 g·cm (up to the starting torque); no point computed\n";
  const struct {
    std::string torques;
    std::string sameOutputAs;
    std::string note;
  } cases[] = {
      {" --torque 300 --torque 1e39", again.out,
       "tessavar-calc: torque \"1e39\" is not a number that can be stored; the previous torque 300 g·cm was used "
       "again\n"},
      {" --torque 6000", plain.out, "tessavar-calc: torque 6000:" + range},
      {" --torque -5", plain.out, "tessavar-calc: torque -5:" + range},
      {" --torque abc", plain.out, "tessavar-calc: torque abc:" + range},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.torques);
    const Outcome o = Calc(kDesign + " --summary" + c.torques);
    EXPECT_EQ(o.code, 0);
    EXPECT_EQ(o.out, c.sameOutputAs);
    EXPECT_EQ(o.err, c.note);
  }
  EXPECT_EQ(again.err, "");
  // The chart data takes the torques too, and names them the same way.
  EXPECT_EQ(Calc(kDesign + " --chart --csv --torque 6000").err, "tessavar-calc: torque 6000:" + range);
}

// Two store makers on one path at once: one succeeds, the other is told the file exists; the file
// is there and is a store whenever a run reports success.
TEST_F(ScratchFolder, TwoStoreMakersOnOnePathNeverBothSucceed) {
  for (int round = 0; round < 20; ++round) {
    const std::string path = (dir_ / ("s" + std::to_string(round) + ".mdb")).string();
    const std::string mk = std::string(TESSAVAR_MKSTORE) + " " + path;
    const Outcome both = fixtures::Shell("(" + mk + " & " + mk + " & wait %1; a=$?; wait %2; b=$?; echo $a $b)");
    SCOPED_TRACE(both.out + both.err);
    EXPECT_TRUE(both.out == "0 1\n" || both.out == "1 0\n");
    EXPECT_NE(both.err.find("已经存在，没有改动它。"), std::string::npos);
    EXPECT_EQ(Calc("--store " + path + " --list").code, 0);
  }
  // With --if-missing the second one is content as well.
  const std::string path = (dir_ / "if-missing.mdb").string();
  const std::string mk = std::string(TESSAVAR_MKSTORE) + " --if-missing " + path;
  EXPECT_EQ(fixtures::Shell("(" + mk + " & " + mk + " & wait %1; a=$?; wait %2; b=$?; echo $a $b)").out, "0 0\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 21);
}

}  // namespace
}  // namespace tessavar
