// The plain number forms of files and listings, and the strict parser that reads them back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>

#include "common/numeric_text.h"

namespace tessavar {
namespace {

std::string Printf(const char* format, double v) {
  char buf[512];
  std::snprintf(buf, sizeof buf, format, v);
  return buf;
}

// The forms are printf's (the test runs in the C locale), for the values that make them differ:
// exponent switch points, rounding carries, the smallest and largest doubles, signed zero.
TEST(NumberForms, AreThoseOfPrintfInTheCLocale) {
  const double values[] = {0.0,    -0.0,     1.05,      0.1,         1e-5,        123456789.0, 1234567890.0,
                           0.0001, 0.00001,  999999999.5, 9.999999995, -2.5e-300, 5e-324,
                           std::numeric_limits<double>::max(), 2.00000002384185791015625};
  for (const double v : values) {
    SCOPED_TRACE(Printf("%a", v));
    EXPECT_EQ(G9(v), Printf("%.9g", v));
    EXPECT_EQ(GeneralNumber(v, 6), Printf("%.6g", v));
    EXPECT_EQ(GeneralNumber(v, 17), Printf("%.17g", v));
    if (std::fabs(v) < 1e30) {
      EXPECT_EQ(FixedNumber(v, 4), Printf("%.4f", v));
      EXPECT_EQ(FixedNumber(v, 6), Printf("%.6f", v));
    }
  }
  EXPECT_EQ(G9(std::numeric_limits<double>::infinity()), "inf");
  EXPECT_EQ(G9(-std::numeric_limits<double>::infinity()), "-inf");
}

TEST(ParseStrictNumber, TakesOnlyAWholeDecimalNumber) {
  const struct {
    const char* text;
    std::optional<double> value;
  } cases[] = {
      {"1.05", 1.05},  {"+2", 2.0},     {"-0.5", -0.5},  {"1e3", 1000.0}, {"1E-3", 0.001}, {".5", 0.5},
      {"5.", 5.0},     {"-0", -0.0},    {"", std::nullopt},  {"+", std::nullopt},   {"+-1", std::nullopt},
      {"1,05", std::nullopt},  {" 1", std::nullopt},  {"1 ", std::nullopt},  {"0x10", std::nullopt},
      {"inf", std::nullopt},   {"nan", std::nullopt}, {"1e400", std::nullopt}, {"1e", std::nullopt},
      {"1.2.3", std::nullopt}, {"--1", std::nullopt}, {"1d3", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseStrictNumber(c.text), c.value);
  }
  // Every form written reads back to the same value.
  for (const double v : {1.05, -2.5e-300, 123456789.0, 0.1}) EXPECT_EQ(ParseStrictNumber(GeneralNumber(v, 17)), v);
}

}  // namespace
}  // namespace tessavar
