// The rated point that does not turn: designs on either side of the rated torque the motor can
// carry, through the built command in every mode. A refused design gives its one report and exit 2,
// prints nothing but its dump and runs no chosen torque or chart; a design just inside completes
// (its bytes are pinned by the expected files of rated-just-below).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "batch/batch_run.h"
#include "common/numeric_text.h"
#include "tests/batch/run_command.h"

namespace tessavar {
namespace {

std::string DesignPath(const std::string& name) { return std::string(TESSAVAR_TEST_DESIGNS) + "/" + name + ".design"; }

// The value of "name=" in a --dump output as the float the record held (%.9g gives it back exactly).
std::optional<float> Dumped(const std::string& dump, const std::string& name) {
  const std::string key = "\n" + name + "=";
  const std::string text = "\n" + dump;
  const std::size_t at = text.find(key);
  if (at == std::string::npos) return std::nullopt;
  return std::strtof(text.c_str() + at + key.size(), nullptr);
}

// The refusal formed from the record the run left, as the rule has it.
std::string ExpectedReport(const std::string& dump) {
  const auto text = [&](const char* name) {
    const std::optional<float> v = Dumped(dump, name);
    return v ? TextOf32(*v) : std::string("?");
  };
  return "report: Warning tab=- focus=- select=0 stops=1 额定点计算转速为零或负值（额定转矩 " + text("T2") +
         " g·cm，起动转矩 " + text("Tst") +
         " g·cm）：本设计带不动额定负载。请增大磁钢或电枢尺寸、减少绕组匝数，或检查额定数据。\n";
}

TEST(RatedPoint, AMotorFarBeyondItsLoadNamesBothTorques) {
  // 12 V, 3000 r/min, 150 g·cm on a 32 mm can: the classic sheet printed −1861.7 r/min and −30.452 %.
  const fixtures::Outcome o = fixtures::Calc(DesignPath("rated-beyond-stall") + " --date 01-02-2024");
  EXPECT_EQ(o.code, 2);
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(o.err,
            "report: Warning tab=- focus=- select=0 stops=1 额定点计算转速为零或负值（额定转矩 150.0005 g·cm，起动转矩 "
            "114.1715 g·cm）：本设计带不动额定负载。请增大磁钢或电枢尺寸、减少绕组匝数，或检查额定数据。\n");
}

TEST(RatedPoint, DesignsAroundTheLimitInEveryMode) {
  const struct {
    const char* design;
    float speed;  // r/min, the rated point's n as the dump prints it
  } designs[] = {
      {"rated-beyond-stall", -1861.71411f},
      // Starting torque 135.9 g·cm above the rated torque, yet the speed line has crossed zero.
      {"rated-just-beyond", -4.42385101f},
      {"rated-just-below", 6.63608408f},
  };
  const char* modes[] = {"", "--gbk", "--summary", "--chart", "--chart --csv", "--torque 50 --torque 100",
                         "--summary --torque 50", "--recalc", "--recalc --summary"};
  for (const auto& d : designs) {
    SCOPED_TRACE(d.design);
    const std::string run = DesignPath(d.design) + " --date 01-02-2024";
    const fixtures::Outcome dump = fixtures::Calc(run + " --dump");
    ASSERT_EQ(Dumped(dump.out, "n"), d.speed) << dump.out;
    const bool refused = d.speed <= 0;
    EXPECT_EQ(dump.code, refused ? 2 : 0);
    EXPECT_EQ(dump.err, refused ? ExpectedReport(dump.out) : "");
    // The dump still lists the rated point's fields and the performance window's boxes.
    for (const char* field : {"I=", "P1=", "P2=", "eta=", "Tst=", "Ist=", "n0=", "box.TxtWs=", "box.TxtDm="}) {
      EXPECT_NE(dump.out.find(std::string("\n") + field), std::string::npos) << field;
    }
    for (const char* mode : modes) {
      SCOPED_TRACE(mode);
      const fixtures::Outcome o = fixtures::Calc(run + " " + mode);
      if (refused) {
        EXPECT_EQ(o.code, 2);
        EXPECT_EQ(o.out, "");
        // One report: no chosen-torque report and no second refusal from the recalculation.
        EXPECT_EQ(o.err, ExpectedReport(dump.out));
      } else {
        EXPECT_EQ(o.code, 0);
        EXPECT_EQ(o.err, "");
        EXPECT_NE(o.out, "");
      }
    }
    // --check after a refusal judges nothing.
    const fixtures::Outcome check = fixtures::Calc(run + " --check");
    EXPECT_EQ(check.code, refused ? 2 : 0);
    EXPECT_EQ(check.out.find("\tn/a\t") != std::string::npos, refused) << check.out;
    EXPECT_EQ(check.out.find("\tgreen\t") == std::string::npos, refused) << check.out;
  }
}

}  // namespace
}  // namespace tessavar
