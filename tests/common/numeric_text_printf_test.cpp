// The number texts against the C library's printf, on millions of values: every exact half of the
// fixed patterns (and its neighbours), decimal-looking values, and random bit patterns; and the
// reading of box texts against its strtod.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <string_view>

#include "common/numeric_text.h"

namespace tessavar {
namespace {

// The patterns the sheet and the windows use, with their decimals.
constexpr struct {
  const char* pattern;
  int decimals;
} kPatterns[] = {{"0", 0}, {"00", 0}, {"0.0", 1}, {"0.00", 2}, {"0.000", 3}, {"0.0000", 4}, {"0.00000", 5}};

// Fmt by printf: sixty decimals of the exact value, the digit after the last shown one deciding
// (a 5 there with zeros after it is an exact half, which goes away from zero).
std::string PrintfFmt(double x, std::string_view pattern) {
  size_t minWhole = 0, i = 0, decimals = 0;
  for (; i < pattern.size() && pattern[i] == '0'; ++i) ++minWhole;
  if (i < pattern.size() && pattern[i] == '.') {
    for (++i; i < pattern.size() && pattern[i] == '0'; ++i) ++decimals;
  }
  if (minWhole == 0) minWhole = 1;
  char buffer[400];
  std::snprintf(buffer, sizeof buffer, "%.60f", std::fabs(x));
  const std::string exact = buffer;
  const size_t point = exact.find('.');
  std::string digits = exact.substr(0, point) + exact.substr(point + 1, decimals);
  if (exact[point + 1 + decimals] >= '5') {
    size_t k = digits.size();
    while (k > 0 && digits[k - 1] == '9') digits[--k] = '0';
    if (k == 0) {
      digits.insert(0, 1, '1');
    } else {
      ++digits[k - 1];
    }
  }
  std::string whole = digits.substr(0, digits.size() - decimals);
  const size_t firstNonZero = whole.find_first_not_of('0');
  whole = firstNonZero == std::string::npos ? std::string() : whole.substr(firstNonZero);
  if (whole.size() < minWhole) whole.insert(0, minWhole - whole.size(), '0');
  std::string out = x < 0.0 ? "-" : "";
  out += whole;
  if (decimals > 0) out += '.' + digits.substr(digits.size() - decimals);
  return out;
}

std::string Printf(const char* format, double x) {
  if (x == 0.0) return "0";
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, x);
  return buffer;
}

// Stops a test at its first few mismatches instead of flooding the log.
#define EXPECT_SAME(actual, expected, what)                   \
  do {                                                        \
    if ((actual) != (expected) && ++failures <= 10) {         \
      ADD_FAILURE() << what << ": " << (actual) << " vs printf " << (expected); \
    }                                                         \
  } while (0)

TEST(FmtAgainstPrintf, EveryExactHalfAndItsNeighbours) {
  int failures = 0;
  long checked = 0;
  for (const auto& [pattern, decimals] : kPatterns) {
    // The halves at this many decimals are the odd multiples of 2^-(decimals + 1).
    const double unit = std::ldexp(1.0, -(decimals + 1));
    for (int64_t k = 1; k < (int64_t{1} << 17); k += 2) {
      const double half = static_cast<double>(k) * unit;
      for (const double x : {half, -half}) {
        EXPECT_SAME(Fmt(x, pattern), PrintfFmt(x, pattern), x << " " << pattern);
        ++checked;
      }
      if (k % 16 == 1) {
        for (const double x : {std::nextafter(half, 0.0), std::nextafter(half, 1e300)}) {
          EXPECT_SAME(Fmt(x, pattern), PrintfFmt(x, pattern), x << " " << pattern);
          ++checked;
        }
      }
    }
  }
  EXPECT_GT(checked, 800000);
}

TEST(FmtAgainstPrintf, DecimalLookingAndRandomValues) {
  int failures = 0;
  // Thousandths up to 1000: the decimal halves that are not exact in binary.
  for (int k = 0; k < 1000000; ++k) {
    const double x = k / 1000.0;
    EXPECT_SAME(Fmt(x, "0.00"), PrintfFmt(x, "0.00"), x);
  }
  // Random magnitudes from 1e-8 to 1e12 with random mantissas, every pattern.
  std::mt19937_64 random(14);
  std::uniform_real_distribution<double> exponent(-8.0, 12.0);
  for (int i = 0; i < 300000; ++i) {
    const double x = (i % 2 ? -1.0 : 1.0) * std::pow(10.0, exponent(random));
    const auto& p = kPatterns[i % std::size(kPatterns)];
    EXPECT_SAME(Fmt(x, p.pattern), PrintfFmt(x, p.pattern), x << " " << p.pattern);
  }
}

TEST(TextOfAgainstPrintf, RandomBitsAndMagnitudes) {
  int failures = 0;
  std::mt19937_64 random(15);
  for (int i = 0; i < 1000000; ++i) {
    const uint64_t bits = random();
    float f;
    const uint32_t fbits = static_cast<uint32_t>(bits);
    std::memcpy(&f, &fbits, sizeof f);
    if (std::isfinite(f)) EXPECT_SAME(TextOf32(f), Printf("%.7G", f), fbits);
    double d;
    std::memcpy(&d, &bits, sizeof d);
    if (std::isfinite(d)) EXPECT_SAME(TextOf64(d), Printf("%.15G", d), bits);
  }
  // Around the switches to the exponent form and the roundings up to the next power of ten.
  for (int e = -8; e <= 17; ++e) {
    const double p = std::pow(10.0, e);
    for (const double m : {1.0, 9.9999995, 9.99999949, 9.999999999999995, 9.99999999999999}) {
      double d = m * p;
      for (int step = 0; step < 200; ++step, d = std::nextafter(d, 1e300)) {
        EXPECT_SAME(TextOf64(d), Printf("%.15G", d), d);
        const float f = static_cast<float>(d);
        EXPECT_SAME(TextOf32(f), Printf("%.7G", f), f);
      }
    }
  }
}

// The magnitudes the sheet prints, where the seven digits are found without a decimal expansion:
// random values, decimal-looking ones, and every float in stretches around powers of ten and halves.
TEST(TextOfAgainstPrintf, SheetMagnitudes) {
  int failures = 0;
  std::mt19937_64 random(32);
  std::uniform_real_distribution<double> exponent(-12.0, 16.0);
  for (int i = 0; i < 1000000; ++i) {
    const float f = static_cast<float>((i % 2 ? -1.0 : 1.0) * std::pow(10.0, exponent(random)));
    EXPECT_SAME(TextOf32(f), Printf("%.7G", f), f);
    const float decimal = static_cast<float>(static_cast<double>(random() % 100000000) / std::pow(10.0, random() % 12));
    EXPECT_SAME(TextOf32(decimal), Printf("%.7G", decimal), decimal);
  }
  // Whole numbers, printed without a decimal expansion up to fifteen digits.
  for (int i = 0; i < 200000; ++i) {
    const double whole = std::trunc((i % 2 ? -1.0 : 1.0) * std::pow(10.0, exponent(random)));
    EXPECT_SAME(TextOf64(whole), Printf("%.15G", whole), whole);
  }
  for (const double edge : {999999999999999.0, 1e15, 1e15 + 2, -999999999999999.0, 4503599627370497.0}) {
    EXPECT_SAME(TextOf64(edge), Printf("%.15G", edge), edge);
  }
  for (const float start : {1.0f, 0.0001f, 0.00001f, 1234567.0f, 8388600.0f, 9999990.0f, 99999.9f, 0.5f}) {
    float f = start;
    for (int step = 0; step < 20000; ++step, f = std::nextafter(f, 1e30f)) {
      EXPECT_SAME(TextOf32(f), Printf("%.7G", f), f);
    }
  }
}

// Box texts read as strtod reads them (a value beyond the range is none, a zero is +0), on random
// decimal texts: long digit strings, halfway cases, exponents into the subnormals and past the range.
TEST(ValOfAgainstStrtod, RandomDecimalTexts) {
  int failures = 0;
  std::mt19937_64 random(28);
  const auto digits = [&](int count) {
    std::string s;
    for (int k = 0; k < count; ++k) s += static_cast<char>('0' + random() % 10);
    return s;
  };
  for (int i = 0; i < 400000; ++i) {
    std::string text = i % 3 == 0 ? "-" : i % 3 == 1 ? "+" : "";
    text += digits(1 + static_cast<int>(random() % 25));
    if (random() % 2) text += "." + digits(static_cast<int>(random() % 20));
    if (random() % 2) text += "e" + std::to_string(static_cast<int>(random() % 700) - 350);
    if (i % 7 == 0) text = "0.5" + std::string(static_cast<size_t>(random() % 20), '0') + "1e-" + std::to_string(random() % 330);
    const double c = std::strtod(text.c_str(), nullptr);
    const std::optional<double> expected = std::isinf(c) ? std::nullopt : std::optional<double>(c == 0.0 ? 0.0 : c);
    const std::optional<double> actual = ValOf(text);
    const bool same = actual.has_value() == expected.has_value() &&
                      (!actual || std::memcmp(&*actual, &*expected, sizeof(double)) == 0);
    if (!same && ++failures <= 10) ADD_FAILURE() << text;
  }
}

}  // namespace
}  // namespace tessavar
