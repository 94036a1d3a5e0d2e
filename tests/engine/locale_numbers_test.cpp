// Numbers written by the engine's text makers are the same under every locale. The test command runs
// this once more under a locale with a decimal comma (TESSAVAR_COMMA_LOCALE set, see
// tests/batch/locale_bytes.sh); in the usual run it checks the forms in the C locale.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>

#include "common/numeric_text.h"
#include "engine/calibration.h"
#include "engine/design_rules.h"

namespace tessavar {
namespace {

class LocaleNumbers : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("TESSAVAR_COMMA_LOCALE") == nullptr) return;
    // As a desktop program or a Python script does: the user's locale for everything.
    ASSERT_NE(std::setlocale(LC_ALL, ""), nullptr) << "the locale of the environment is not installed";
    ASSERT_STREQ(std::localeconv()->decimal_point, ",") << "the locale of the environment has no decimal comma";
  }
  void TearDown() override { std::setlocale(LC_ALL, "C"); }
};

// The calibration window saves FactorLines; --factors and design files read them back.
TEST_F(LocaleNumbers, FactorLinesKeepThePoint) {
  CalibrationFactors f;
  f.phi = 1.05;
  f.ujb = 0.25;
  const std::string lines = FactorLines(f);
  EXPECT_EQ(lines, "cal.phi=1.05\ncal.ujb=0.25\n");
  CalibrationFactors back;
  std::string error;
  EXPECT_TRUE(SetFactorText(back, "phi", "1.05", &error)) << error;
  EXPECT_EQ(back.phi, 1.05);
  EXPECT_FALSE(SetFactorText(back, "phi", "1,05", &error));
}

TEST_F(LocaleNumbers, NumberFormsKeepThePoint) {
  EXPECT_EQ(G9(48568.3203125), "48568.3203");
  EXPECT_EQ(GeneralNumber(0.000123456789, 6), "0.000123457");
  EXPECT_EQ(FixedNumber(-2.5, 4), "-2.5000");
  EXPECT_EQ(RuleNumberText(17345.830078125), "17345.8301");
  EXPECT_EQ(ParseStrictNumber("1.5"), 1.5);
}

}  // namespace
}  // namespace tessavar
