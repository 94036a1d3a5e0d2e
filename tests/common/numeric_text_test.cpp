/*
 * Checks the number-text helpers case by case through parameterised suites: ValOf reading the
 * leading number of a box text, RoundHalfEven into a 16-bit integer, TextOf32 and TextOf64 at
 * seven and fifteen significant digits, Fmt with fixed zero patterns, and the Num and Blanks field
 * forms. Each suite pairs a case struct with a PrintTo overload, so gtest prints a case readably,
 * and NameFromPrinted turns that same printed form into the case's name in test listings. Exact
 * prints inputs and expected doubles with seventeen significant digits, so a failing case shows
 * the value it really held.
 */
#include "common/numeric_text.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cctype>
#include <cmath>
#include <iomanip>
#include <limits>
#include <optional>
#include <sstream>
#include <string>

namespace tessavar {
namespace {

// Infinity and NaN feed the RoundHalfEven limit cases, which expect no result for either.
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A case's name in test listings: its index, then the ASCII letters and digits of its printed form
// (each run of other characters one '_'), at most 48 characters.
struct NameFromPrinted {
  // Starting with gap set gives the first alphanumeric run a '_' after the index. For example, a
  // ValCase printing as "\"12V\" is 12" at index 2 becomes "2_12V_is_12": the quotes and spaces
  // collapse into single separators.
  template <class Param>
  std::string operator()(const ::testing::TestParamInfo<Param>& info) const {
    std::string name = std::to_string(info.index);
    bool gap = true;
    for (const char c : ::testing::PrintToString(info.param)) {
      const auto u = static_cast<unsigned char>(c);
      // The unsigned cast keeps isalnum's argument in range. The 0x80 bound keeps the bytes of
      // non-ASCII characters out even where a locale would class them as letters, so names hold
      // only ASCII letters, digits and '_'.
      if (u < 0x80 && std::isalnum(u)) {
        if (gap) name += '_';
        name += c;
        gap = false;
      } else {
        gap = true;
      }
      // The length is checked after appending, so a name can stop in the middle of a word; the
      // index prefix still keeps cut names apart.
      if (name.size() >= 48) break;
    }
    return name;
  }
};

// A number as the cases print it: every digit a double holds.
std::string Exact(double x) {
  // setprecision(17) in the default float format gives seventeen significant digits, which tell
  // any two doubles apart: 0.1 prints as 0.10000000000000001.
  std::ostringstream out;
  out << std::setprecision(17) << x;
  return out.str();
}

struct ValCase {
  const char* text;
  // nullopt stands for a text whose value lies beyond the double range; PrintTo shows it as
  // overflow.
  std::optional<double> expected;
};
void PrintTo(const ValCase& c, std::ostream* os) {
  *os << ::testing::PrintToString(std::string(c.text)) << " is " << (c.expected ? Exact(*c.expected) : "overflow");
}

class ValOfTest : public ::testing::TestWithParam<ValCase> {};

TEST_P(ValOfTest, ReadsLeadingNumber) {
  const ValCase& c = GetParam();
  const std::optional<double> value = ValOf(c.text);
  // Presence is asserted first so the dereference below only runs on a value; the == on doubles
  // that follows treats -0.0 and 0.0 as equal, so the sign of a zero is not checked.
  ASSERT_EQ(value.has_value(), c.expected.has_value()) << "text: " << c.text;
  if (value) {
    EXPECT_EQ(*value, *c.expected) << "text: " << c.text;  // bit-exact, not near
  }
}

// Reading stops at the first character that cannot continue a number and keeps what came before
// it: "12V" is 12 and "1.2.3" is 1.2. A text with no digits, such as "", "." or "-", reads as 0
// rather than as none.
INSTANTIATE_TEST_SUITE_P(
    PlainNumbers, ValOfTest,
    ::testing::Values(ValCase{"", 0.0}, ValCase{"12", 12.0}, ValCase{"12V", 12.0}, ValCase{"1.2.3", 1.2},
                      ValCase{"计算", 0.0}, ValCase{"-.5", -0.5}, ValCase{"+5", 5.0}, ValCase{"--5", 0.0},
                      ValCase{".", 0.0}, ValCase{"-", 0.0}, ValCase{"0.1", 0.1}, ValCase{"007.50", 7.5},
                      // exact decimal conversion, not digit accumulation: 2^53 + 1 goes to the even neighbour
                      ValCase{"9007199254740993", 9007199254740992.0},
                      ValCase{"0.30000000000000004", 0.30000000000000004}),
    NameFromPrinted());

// Spaces, tabs and line feeds inside the number are skipped (" 3 . 5" is 3.5, "- 5" is -5). A
// carriage return, a comma, or a non-ASCII digit or space ends the number.
INSTANTIATE_TEST_SUITE_P(
    SkippedAndEndingCharacters, ValOfTest,
    ::testing::Values(ValCase{"1 2", 12.0}, ValCase{" 3 . 5", 3.5}, ValCase{"\t\n7", 7.0}, ValCase{"- 5", -5.0},
                      ValCase{"7\r8", 7.0}, ValCase{"7,5", 7.0}, ValCase{"１２", 0.0}, ValCase{"1１", 1.0},
                      ValCase{"2　3", 2.0}),
    NameFromPrinted());

// D works as E. An exponent marker without digits is dropped and the mantissa stands ("1E", "1E+"
// and "1Ex" are 1). A text that starts with E has no mantissa and is 0. Leading zeros in an
// exponent do not overflow it, and a value below the subnormals reads as 0 for either sign.
INSTANTIATE_TEST_SUITE_P(
    Exponents, ValOfTest,
    ::testing::Values(ValCase{"1E+5", 1e5}, ValCase{"1e3", 1e3}, ValCase{"1D2", 100.0}, ValCase{"1d-2", 0.01},
                      ValCase{"1 E - 2", 0.01}, ValCase{"1E", 1.0}, ValCase{"1E+", 1.0}, ValCase{"1Ex", 1.0},
                      ValCase{"2.5E1X", 25.0}, ValCase{"1E0000000000000000005", 1e5}, ValCase{"E5", 0.0},
                      ValCase{"5E-324", 4.9406564584124654e-324},
                      ValCase{"1.7976931348623157E+308", DBL_MAX}, ValCase{"1E-400", 0.0},
                      ValCase{"-1E-400", 0.0}, ValCase{"1E-99999999999999", 0.0}),
    NameFromPrinted());

// &H and &O read hexadecimal and octal in either letter case, with spaces skipped, and stop at the
// first digit outside the radix ("&H1G" is 1, "&O8" is 0). &HFFFF reads as 65535. Values past 64
// bits are counted, not wrapped: both long texts are 2^64 + 1, which as a double rounds to 2^64 =
// 18446744073709551616.
INSTANTIATE_TEST_SUITE_P(
    RadixPrefixes, ValOfTest,
    ::testing::Values(ValCase{"&HFF", 255.0}, ValCase{"&hff", 255.0}, ValCase{"&O17", 15.0},
                      ValCase{"&o777", 511.0}, ValCase{"&HFFFF", 65535.0}, ValCase{"&O177777", 65535.0},
                      ValCase{"& H 1 0", 16.0}, ValCase{"&H", 0.0}, ValCase{"&O8", 0.0}, ValCase{"&X5", 0.0},
                      ValCase{"&", 0.0}, ValCase{"&H1G", 1.0},
                      ValCase{"&H10000000000000001", 18446744073709551616.0},
                      ValCase{"&O2000000000000000000001", 18446744073709551616.0}),
    NameFromPrinted());

INSTANTIATE_TEST_SUITE_P(
    BeyondDoubleRange, ValOfTest,
    ::testing::Values(ValCase{"1E309", std::nullopt}, ValCase{"-1E400", std::nullopt},
                      ValCase{"1E99999999999999", std::nullopt},
                      ValCase{"1.8E308", std::nullopt}),
    NameFromPrinted());

// Four hundred nines and three hundred hex digits end as no value. The 5000 zeros after the point
// are offset by the exponent: 10^-5001 times 10^5000 is exactly 0.1.
TEST(ValOfExtremes, HugeDigitStringsOverflowInsteadOfCrashing) {
  EXPECT_EQ(ValOf(std::string(400, '9')), std::nullopt);
  EXPECT_EQ(ValOf("&H" + std::string(300, 'F')), std::nullopt);
  EXPECT_EQ(ValOf("0." + std::string(5000, '0') + "1E+5000"), 0.1);
}

struct RoundCase {
  double x;
  // nullopt marks a value with no int16_t result: out of range after rounding, infinite, or NaN.
  std::optional<int16_t> expected;
};
void PrintTo(const RoundCase& c, std::ostream* os) {
  *os << Exact(c.x) << " to " << (c.expected ? std::to_string(*c.expected) : "none");
}

class RoundHalfEvenTest : public ::testing::TestWithParam<RoundCase> {};

TEST_P(RoundHalfEvenTest, RoundsToEvenNeighbour) {
  EXPECT_EQ(RoundHalfEven(GetParam().x), GetParam().expected) << "x: " << GetParam().x;
}

// Ties go to the even integer for both signs (2.5 to 2, 3.5 to 4, -0.5 to 0), while values just
// off a tie round to the nearest integer.
INSTANTIATE_TEST_SUITE_P(
    Halves, RoundHalfEvenTest,
    ::testing::Values(RoundCase{2.5, 2}, RoundCase{3.5, 4}, RoundCase{-2.5, -2}, RoundCase{-3.5, -4},
                      RoundCase{0.5, 0}, RoundCase{-0.5, 0}, RoundCase{1.5, 2}, RoundCase{2.4999999, 2},
                      RoundCase{2.5000001, 3}, RoundCase{0.0, 0}, RoundCase{-0.0, 0}),
    NameFromPrinted());

// The range applies after rounding half to even. 32767.5 would round to 32768 and is refused.
// -32768.5 rounds to the even -32768 and is kept, while -32768.6 rounds to -32769 and is refused.
INSTANTIATE_TEST_SUITE_P(
    Limits, RoundHalfEvenTest,
    ::testing::Values(RoundCase{32767.4, 32767}, RoundCase{32767.5, std::nullopt},
                      RoundCase{32768.0, std::nullopt}, RoundCase{-32768.5, -32768},
                      RoundCase{-32768.6, std::nullopt}, RoundCase{-32769.0, std::nullopt},
                      RoundCase{1e300, std::nullopt}, RoundCase{kInf, std::nullopt},
                      RoundCase{-kInf, std::nullopt}, RoundCase{kNaN, std::nullopt}),
    NameFromPrinted());

struct Text32Case {
  float x;
  const char* expected;
};
void PrintTo(const Text32Case& c, std::ostream* os) { *os << Exact(c.x) << " as " << c.expected; }

class TextOf32Test : public ::testing::TestWithParam<Text32Case> {};

TEST_P(TextOf32Test, SevenDigits) { EXPECT_EQ(TextOf32(GetParam().x), GetParam().expected); }

// Seven significant digits are kept, with trailing zeros dropped: 100/3 shows as 33.33333. A
// negative zero prints as 0.
INSTANTIATE_TEST_SUITE_P(
    Values, TextOf32Test,
    ::testing::Values(Text32Case{0.3f, "0.3"}, Text32Case{80.0f, "80"}, Text32Case{0.5f, "0.5"},
                      Text32Case{-0.25f, "-0.25"}, Text32Case{1.1f, "1.1"}, Text32Case{100.0f / 3.0f, "33.33333"},
                      Text32Case{99999.99f, "99999.99"}, Text32Case{0.0f, "0"}, Text32Case{-0.0f, "0"}),
    NameFromPrinted());

// The plain form holds for decimal exponents from -4 through 6, so 9999999 and 0.0001 stay plain.
// 1e7 and anything below 0.0001 switch to E with a signed two-digit exponent; the float subnormal
// FLT_TRUE_MIN still prints.
INSTANTIATE_TEST_SUITE_P(
    ExponentBoundaries, TextOf32Test,
    ::testing::Values(Text32Case{1e7f, "1E+07"}, Text32Case{9999999.0f, "9999999"},
                      Text32Case{12345678.0f, "1.234568E+07"}, Text32Case{1.5e-5f, "1.5E-05"},
                      Text32Case{-1e-5f, "-1E-05"}, Text32Case{0.0001f, "0.0001"},
                      Text32Case{0.00009999999f, "9.999999E-05"}, Text32Case{FLT_MAX, "3.402823E+38"},
                      Text32Case{-FLT_MAX, "-3.402823E+38"}, Text32Case{FLT_TRUE_MIN, "1.401298E-45"}),
    NameFromPrinted());

struct Text64Case {
  double x;
  const char* expected;
};
void PrintTo(const Text64Case& c, std::ostream* os) { *os << Exact(c.x) << " as " << c.expected; }

class TextOf64Test : public ::testing::TestWithParam<Text64Case> {};

TEST_P(TextOf64Test, FifteenDigits) { EXPECT_EQ(TextOf64(GetParam().x), GetParam().expected); }

// A float widened to double shows its binary value at fifteen digits (0.3f as 0.300000011920929),
// while 0.1 as a double prints short. In 123456789012345.6 the sixteenth digit rounds into the
// fifteenth.
INSTANTIATE_TEST_SUITE_P(
    Values, TextOf64Test,
    ::testing::Values(Text64Case{1.4 + static_cast<double>(1.2f), "2.60000004768372"},
                      Text64Case{static_cast<double>(0.3f), "0.300000011920929"}, Text64Case{0.1, "0.1"},
                      Text64Case{1.0 / 3.0, "0.333333333333333"}, Text64Case{-2.5, "-2.5"},
                      Text64Case{123456789012345.6, "123456789012346"}, Text64Case{0.0, "0"},
                      Text64Case{-0.0, "0"}),
    NameFromPrinted());

// At precision fifteen the upper switch moves to 1e15, so 999999999999999 stays plain.
INSTANTIATE_TEST_SUITE_P(
    ExponentBoundaries, TextOf64Test,
    ::testing::Values(Text64Case{1e15, "1E+15"}, Text64Case{999999999999999.0, "999999999999999"},
                      Text64Case{1e-4, "0.0001"}, Text64Case{9.9999999999999e-5, "9.9999999999999E-05"},
                      Text64Case{DBL_MAX, "1.79769313486232E+308"},
                      Text64Case{std::numeric_limits<double>::denorm_min(), "4.94065645841247E-324"}),
    NameFromPrinted());

struct FmtCase {
  double x;
  const char* pattern;
  const char* expected;
};
void PrintTo(const FmtCase& c, std::ostream* os) {
  *os << Exact(c.x) << " with " << c.pattern << " as " << c.expected;
}

class FmtTest : public ::testing::TestWithParam<FmtCase> {};

TEST_P(FmtTest, FixedPattern) {
  const FmtCase& c = GetParam();
  EXPECT_EQ(Fmt(c.x, c.pattern), c.expected) << "x: " << c.x << " pattern: " << c.pattern;
}

// The zeros after the point set the decimals. 100 × 0.7234f holds the float's value, about
// 72.3399997, and three decimals round it to 72.340.
INSTANTIATE_TEST_SUITE_P(
    Patterns, FmtTest,
    ::testing::Values(FmtCase{3.14159, "0.0", "3.1"}, FmtCase{3.14159, "0.00", "3.14"},
                      FmtCase{3.14159, "0.000", "3.142"}, FmtCase{3.14159, "0.0000", "3.1416"},
                      FmtCase{3.14159, "0.00000", "3.14159"}, FmtCase{0.0, "0.00", "0.00"},
                      FmtCase{12345.678, "0.0", "12345.7"}, FmtCase{100.0 * static_cast<double>(0.7234f), "0.000", "72.340"},
                      FmtCase{1000.0 * static_cast<double>(0.0523f), "0.00", "52.30"}),
    NameFromPrinted());

// Exact binary halves go away from zero, where printf would go to the even digit.
INSTANTIATE_TEST_SUITE_P(
    ExactTies, FmtTest,
    ::testing::Values(FmtCase{0.125, "0.00", "0.13"}, FmtCase{-0.125, "0.00", "-0.13"},
                      FmtCase{0.25, "0.0", "0.3"}, FmtCase{0.625, "0.00", "0.63"},
                      FmtCase{0.0625, "0.000", "0.063"}, FmtCase{0.03125, "0.0000", "0.0313"},
                      FmtCase{0.015625, "0.00000", "0.01563"}, FmtCase{2.5, "00", "03"},
                      FmtCase{0.5, "00", "01"}, FmtCase{-0.5, "00", "-01"}),
    NameFromPrinted());

// Decimal halves that are not exact in binary round by their true value.
INSTANTIATE_TEST_SUITE_P(
    NearTies, FmtTest,
    ::testing::Values(FmtCase{0.285, "0.00", "0.28"}, FmtCase{1.005, "0.00", "1.00"},
                      FmtCase{9.995, "0.00", "9.99"}, FmtCase{0.15, "0.0", "0.1"}, FmtCase{0.35, "0.0", "0.3"},
                      FmtCase{2.675, "0.00", "2.67"}, FmtCase{1.0005, "0.000", "1.000"}),
    NameFromPrinted());

// A carry can lengthen the whole part (9.996 to 10.00; 99.5 with "00" to 100). A negative value
// that rounds to zero keeps its minus sign (-0.001 as -0.00), but -0.0 prints without one. "00"
// pads the whole part to two digits and never cuts it.
INSTANTIATE_TEST_SUITE_P(
    CarriesAndSigns, FmtTest,
    ::testing::Values(FmtCase{9.996, "0.00", "10.00"}, FmtCase{0.96, "0.0", "1.0"}, FmtCase{99.5, "00", "100"},
                      FmtCase{-9.996, "0.00", "-10.00"}, FmtCase{-0.001, "0.00", "-0.00"},
                      FmtCase{-0.0, "0.00", "0.00"}, FmtCase{-0.4, "00", "-00"}, FmtCase{-0.0, "00", "00"},
                      FmtCase{7.0, "00", "07"}, FmtCase{123.0, "00", "123"}, FmtCase{-7.0, "00", "-07"},
                      FmtCase{5e-324, "0.00000", "0.00000"}),
    NameFromPrinted());

// Fmt writes every whole digit of the binary value instead of switching to an exponent: 1e300
// gives 301 digits plus ".00" and begins 1000000000000000052, and -DBL_MAX gives its sign plus 309
// digits.
TEST(FmtExtremes, HugeValuesKeepAllWholeDigits) {
  const std::string big = Fmt(1e300, "0.00");
  EXPECT_EQ(big.size(), 301u + 3u);
  EXPECT_EQ(big.substr(0, 19), "1000000000000000052");
  EXPECT_EQ(big.substr(big.size() - 3), ".00");
  EXPECT_EQ(Fmt(-DBL_MAX, "00").size(), 1u + 309u);
}

struct NumCase {
  std::string text;
  const char* expected;
};
// Only the expected text is printed, so each case's listed name comes from it.
void PrintTo(const NumCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.expected); }

class NumTest : public ::testing::TestWithParam<NumCase> {};

TEST_P(NumTest, SignPlaceValueBlank) { EXPECT_EQ(GetParam().text, GetParam().expected); }

// Num puts a space before a non-negative number, or the minus sign in that place, then one
// trailing space; -0.0f shows as " 0 ", and int16_t values keep this form at both ends of their
// range. Blanks gives n spaces, and none for a zero or negative count.
INSTANTIATE_TEST_SUITE_P(
    Forms, NumTest,
    ::testing::Values(NumCase{Num(12.0f), " 12 "}, NumCase{Num(-0.1f), "-0.1 "}, NumCase{Num(-0.0f), " 0 "},
                      NumCase{Num(0.3f), " 0.3 "}, NumCase{Num(1.5e-5f), " 1.5E-05 "},
                      NumCase{Num(-1e7f), "-1E+07 "}, NumCase{Num(int16_t{53}), " 53 "},
                      NumCase{Num(int16_t{-5}), "-5 "}, NumCase{Num(int16_t{0}), " 0 "},
                      NumCase{Num(int16_t{-32768}), "-32768 "}, NumCase{Num(int16_t{32767}), " 32767 "},
                      NumCase{Blanks(3), "   "}, NumCase{Blanks(0), ""}, NumCase{Blanks(-2), ""}),
    NameFromPrinted());

}  // namespace
}  // namespace tessavar
