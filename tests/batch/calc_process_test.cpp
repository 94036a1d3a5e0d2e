// The built tessavar-calc as a script would run it: exit codes, standard error, --gbk.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/gbk_text.h"
#include "tests/batch/run_command.h"

namespace {

using tessavar::fixtures::Calc;
using tessavar::fixtures::Outcome;

const std::string kExample = std::string(TESSAVAR_EXAMPLES) + "/ferrite-arc-pear.design";

// Both runs use the same fixed --date, so the two outputs can differ only in their encoding; the
// loop repeats the check for the full sheet (empty mode) and for the summary at 500 g·cm.
TEST(CalcCommand, GbkOutputDecodesToTheUtf8Output) {
  for (const char* mode : {"", "--summary --torque 500"}) {
    const Outcome utf8 = Calc(kExample + " --date 01-02-2024 " + mode);
    const Outcome gbk = Calc(kExample + " --date 01-02-2024 --gbk " + mode);
    ASSERT_EQ(utf8.code, 0) << utf8.err;
    ASSERT_EQ(gbk.code, 0) << gbk.err;
    // This inequality shows that the output holds non-ASCII text, so the decoding check below
    // cannot pass just because the bytes are identical.
    EXPECT_NE(gbk.out, utf8.out);
    // Decoding the --gbk bytes with GbkToUtf8 must give back the UTF-8 run exactly, byte for byte.
    EXPECT_EQ(tessavar::GbkToUtf8(gbk.out), utf8.out);
  }
}

// The GBK bytes come from tables built into the program: the dynamic loader, which lists every
// object it opens, opens none of glibc's converter modules.
TEST(CalcCommand, GbkOutputLoadsNoConverterModule) {
  // Shell is used rather than Calc so that the LD_DEBUG=files prefix reaches the process
  // environment, and the dynamic loader writes its file log to standard error.
  const Outcome o = tessavar::fixtures::Shell("LD_DEBUG=files " + std::string(TESSAVAR_CALC) + " " + kExample +
                                              " --date 01-02-2024 --gbk --torque 500");
  ASSERT_EQ(o.code, 0);
  // The presence of libc.so shows that the loader log was captured at all; without it, the missing
  // "gconv" below would prove nothing.
  EXPECT_NE(o.err.find("libc.so"), std::string::npos) << "the loader listed nothing";
  EXPECT_EQ(o.err.find("gconv"), std::string::npos);
}

TEST(CalcCommand, ExitCodesAndMessages) {
  // The process id in the folder name keeps parallel runs of this test binary from sharing files.
  const auto dir = std::filesystem::temp_directory_path() / ("tessavar-calc-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string bad = (dir / "bad.design").string();
  std::ofstream(bad) << "TxtUn=12\nTxtIn=2\n";
  const std::string failing = (dir / "failing.design").string();
  std::ofstream(failing) << "TxtUn=12\n";
  // The example with a GBK model name on line 3 (as a Chinese editor saves it by default), and
  // with a bore that leaves no armature yoke.
  const std::string example = tessavar::fixtures::Slurp(kExample);
  const std::string gbk = (dir / "gbk.design").string();
  std::ofstream(gbk, std::ios::binary) << "# saved as GBK\nTxtUn=12\nTxtType=\xD3\xC0\xB4\xC5\n" << example;
  const std::string noYoke = (dir / "no-yoke.design").string();
  std::ofstream(noYoke, std::ios::binary) << example << "\nTxtD2i=2.0\n";
  const std::string thinCan = (dir / "thin-can.design").string();
  std::ofstream(thinCan, std::ios::binary) << example << "\nTxtD1=3.6\nTxtD2=3.4\n";
  // Exit 1 covers usage and parse errors, exit 2 covers designs the checks refuse, and exit 0 a
  // clean run; err is the expected start of standard error.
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
      {gbk, 1, "tessavar-calc: " + gbk + ":3: not UTF-8 text (save it as UTF-8, e.g. iconv -f GBK -t UTF-8)\n"},
      {noYoke + " --torque 100", 2,
       "report: Warning tab=1 focus=TxtD2i select=1 stops=1 "
       "电枢轭高为零或负值：槽深与冲片内径超出了电枢外径，请检查槽形尺寸与电枢冲片内径。\n"},
      {thinCan + " --chart", 2,
       "report: Warning tab=1 focus=TxtD2 select=1 stops=1 "
       "磁钢厚度为零或负值：机壳内径小于电枢外径加两倍气隙，请检查机壳外径、机壳厚度、气隙与电枢外径。\n"},
  };
  for (const auto& c : cases) {
    const Outcome o = Calc(c.args);
    EXPECT_EQ(o.code, c.code) << c.args;
    // Only a prefix is compared, because some messages go on; the usage case, for example,
    // continues past its first line.
    EXPECT_EQ(o.err.substr(0, c.err.size()), c.err) << c.args;
    // An empty prefix always matches, so an empty expectation is checked separately as a wholly
    // empty standard error.
    if (c.err.empty()) {
      EXPECT_EQ(o.err, "");
    }
    // A failed run must print nothing on standard output, not even a partial sheet.
    if (c.code != 0) {
      EXPECT_EQ(o.out, "") << c.args;
    }
  }
  std::filesystem::remove_all(dir);
}

TEST(CalcCommand, ByteOrderMarkIsStillSkipped) {
  const auto dir = std::filesystem::temp_directory_path() / ("tessavar-bom-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string bom = (dir / "bom.design").string();
  // The three UTF-8 byte-order-mark bytes are written ahead of the example, and the output must
  // then equal the plain run's byte for byte.
  std::ofstream(bom, std::ios::binary) << "\xEF\xBB\xBF" << tessavar::fixtures::Slurp(kExample);
  const Outcome plain = Calc(kExample + " --date 01-02-2024");
  const Outcome marked = Calc(bom + " --date 01-02-2024");
  EXPECT_EQ(marked.code, 0) << marked.err;
  EXPECT_EQ(marked.err, "");
  EXPECT_EQ(marked.out, plain.out);
  std::filesystem::remove_all(dir);
}

// The example's speed reaches 0 r/min near 5263 g·cm, below its starting torque of 5970 g·cm.
TEST(CalcCommand, TorqueBeyondStandstillIsReportedAndTheRunGoesOn) {
  const std::string line =
      "report: Warning tab=- focus=- select=0 stops=0 "
      "该转矩下计算转速为零或负值，已超出电机的运行范围，请输入较小的转矩。\n";
  for (const char* mode : {"", "--summary", "--gbk"}) {
    SCOPED_TRACE(mode);
    const std::string args = kExample + " --date 01-02-2024 " + mode;
    // The two values 5300 and 5969 lie between the standstill at about 5263 and the starting
    // torque of 5970, so each is refused with one warning line, and the output must equal the run
    // without them.
    const Outcome shown = Calc(args + " --torque 100 --torque 5200");
    const Outcome mixed = Calc(args + " --torque 100 --torque 5300 --torque 5969 --torque 5200");
    ASSERT_EQ(shown.code, 0) << shown.err;
    EXPECT_EQ(shown.err, "");
    EXPECT_EQ(mixed.code, 0);
    EXPECT_EQ(mixed.err, line + line);
    EXPECT_EQ(mixed.out, shown.out);  // no block, no lines for the two refused torques
  }
  // In --dump mode the refused point stays in the record, T2=5300 with n=-22.2569275; the negative
  // speed confirms that 5300 is past standstill.
  const Outcome dump = Calc(kExample + " --date 01-02-2024 --dump --torque 5300");
  EXPECT_EQ(dump.code, 0);
  EXPECT_EQ(dump.err, line);
  EXPECT_NE(dump.out.find("\nT2=5300\n"), std::string::npos);  // the record keeps the computed point
  EXPECT_NE(dump.out.find("\nn=-22.2569275\n"), std::string::npos);
}

}  // namespace
