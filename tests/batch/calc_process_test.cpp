// The built tessavar-calc as a script would run it: exit codes, standard error, --gbk.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/gbk_text.h"
#include "tests/batch/run_command.h"

namespace {

using tessavar::fixtures::Calc;
using tessavar::fixtures::Outcome;

const std::string kExample = std::string(TESSAVAR_EXAMPLES) + "/ferrite-arc-pear.design";

TEST(CalcCommand, GbkOutputDecodesToTheUtf8Output) {
  for (const char* mode : {"", "--summary --torque 500"}) {
    const Outcome utf8 = Calc(kExample + " --date 01-02-2024 " + mode);
    const Outcome gbk = Calc(kExample + " --date 01-02-2024 --gbk " + mode);
    ASSERT_EQ(utf8.code, 0) << utf8.err;
    ASSERT_EQ(gbk.code, 0) << gbk.err;
    EXPECT_NE(gbk.out, utf8.out);
    EXPECT_EQ(tessavar::GbkToUtf8(gbk.out), utf8.out);
  }
}

TEST(CalcCommand, ExitCodesAndMessages) {
  const auto dir = std::filesystem::temp_directory_path() / ("tessavar-calc-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string bad = (dir / "bad.design").string();
  std::ofstream(bad) << "TxtUn=12\nTxtIn=2\n";
  const std::string failing = (dir / "failing.design").string();
  std::ofstream(failing) << "TxtUn=12\n";
  const struct {
    std::string args;
    int code;
    std::string err;  // standard error from its start
  } cases[] = {
      {"", 1, "tessavar-calc: no design file given\nusage: tessavar-calc DESIGN"},
      {kExample + " --date 2024-01-02", 1, "tessavar-calc: --date \"2024-01-02\" does not look like MM-DD-YYYY\n"},
      {kExample + " --dump --chart", 1, "tessavar-calc: choose one of --dump, --summary and --chart\n"},
      {bad, 1, "tessavar-calc: " + bad + ":2: unknown name \"TxtIn\"\n"},
      {dir.string(), 1, "tessavar-calc: " + dir.string() + ": is a folder, not a design file\n"},
      {failing, 2, "report: Warning tab=0 focus=TxtIIn select=1 stops=1 额定电流(A)输入错误或没有输入，请重新输入\n"},
      {kExample + " --date 01-02-2024 --dump", 0, ""},
  };
  for (const auto& c : cases) {
    const Outcome o = Calc(c.args);
    EXPECT_EQ(o.code, c.code) << c.args;
    EXPECT_EQ(o.err.substr(0, c.err.size()), c.err) << c.args;
    if (c.err.empty()) {
      EXPECT_EQ(o.err, "");
    }
    if (c.code != 0) {
      EXPECT_EQ(o.out, "") << c.args;
    }
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
