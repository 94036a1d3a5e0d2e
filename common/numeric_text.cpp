#include "common/numeric_text.h"

#include <locale.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace tessavar {
namespace {

// The "C" conventions ("." as decimal point), whatever locale the desktop has set for the process.
locale_t CLocale() {
  static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return c;
}

// printf into a string under the "C" locale; sized to fit whatever the value needs.
template <typename... Args>
std::string FormatC(const char* format, Args... args) {
  const locale_t previous = uselocale(CLocale());
  std::string out;
  const int needed = std::snprintf(nullptr, 0, format, args...);
  if (needed > 0) {
    std::vector<char> buffer(static_cast<size_t>(needed) + 1);
    std::snprintf(buffer.data(), buffer.size(), format, args...);
    out.assign(buffer.data(), static_cast<size_t>(needed));
  }
  uselocale(previous);
  return out;
}

// Correctly rounded conversion under the "C" locale; nullopt when the value is beyond the double range.
std::optional<double> ParseC(const std::string& text) {
  errno = 0;
  const double value = strtod_l(text.c_str(), nullptr, CLocale());
  if (std::isinf(value)) return std::nullopt;
  // A zero result (also an underflowed negative one) reads as plain 0.
  if (value == 0.0) return 0.0;
  return value;
}

bool IsSkipped(char c) { return c == ' ' || c == '\t' || c == '\n'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) {
  return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// &H / &O: a non-negative whole number, read at full precision (no 16-bit wrap).
std::optional<double> ReadRadixNumber(const std::string& s, size_t pos, bool hex) {
  std::string hexDigits;
  if (hex) {
    for (; pos < s.size() && IsHexDigit(s[pos]); ++pos) hexDigits += s[pos];
  } else {
    // Octal digits become a bit string, then hexadecimal digits for the exact conversion.
    std::string bits;
    for (; pos < s.size() && s[pos] >= '0' && s[pos] <= '7'; ++pos) {
      const int d = s[pos] - '0';
      bits += (d & 4) ? '1' : '0';
      bits += (d & 2) ? '1' : '0';
      bits += (d & 1) ? '1' : '0';
    }
    bits.insert(0, (4 - bits.size() % 4) % 4, '0');
    for (size_t i = 0; i < bits.size(); i += 4) {
      const int nibble = (bits[i] - '0') * 8 + (bits[i + 1] - '0') * 4 + (bits[i + 2] - '0') * 2 +
                         (bits[i + 3] - '0');
      hexDigits += "0123456789ABCDEF"[nibble];
    }
  }
  const size_t firstNonZero = hexDigits.find_first_not_of('0');
  if (firstNonZero == std::string::npos) return 0.0;
  return ParseC("0x" + hexDigits.substr(firstNonZero));
}

}  // namespace

std::optional<double> ValOf(std::string_view text) {
  std::string s;
  s.reserve(text.size());
  for (char c : text) {
    if (!IsSkipped(c)) s += c;
  }

  size_t pos = 0;
  if (pos + 1 < s.size() && s[pos] == '&') {
    const char kind = s[pos + 1];
    if (kind == 'H' || kind == 'h') return ReadRadixNumber(s, pos + 2, true);
    if (kind == 'O' || kind == 'o') return ReadRadixNumber(s, pos + 2, false);
    return 0.0;
  }

  std::string clean;
  if (pos < s.size() && (s[pos] == '+' || s[pos] == '-')) clean += s[pos++];
  bool anyDigit = false;
  for (; pos < s.size() && IsDigit(s[pos]); ++pos, anyDigit = true) clean += s[pos];
  if (pos < s.size() && s[pos] == '.') {
    clean += s[pos++];
    for (; pos < s.size() && IsDigit(s[pos]); ++pos, anyDigit = true) clean += s[pos];
  }
  if (!anyDigit) return 0.0;

  // An exponent letter counts only when a digit follows it (a sign may stand between).
  if (pos < s.size() && (s[pos] == 'E' || s[pos] == 'e' || s[pos] == 'D' || s[pos] == 'd')) {
    size_t p = pos + 1;
    char sign = '+';
    if (p < s.size() && (s[p] == '+' || s[p] == '-')) sign = s[p++];
    if (p < s.size() && IsDigit(s[p])) {
      std::string exponent;
      for (; p < s.size() && IsDigit(s[p]); ++p) {
        if (exponent.empty() && s[p] == '0') continue;
        exponent += s[p];
      }
      // Far beyond any double either way; keeps the exponent text short.
      if (exponent.size() > 9) exponent = "999999999";
      if (exponent.empty()) exponent = "0";
      clean += 'e';
      clean += sign;
      clean += exponent;
    }
  }
  return ParseC(clean);
}

std::optional<int16_t> RoundHalfEven(double x) {
  if (!std::isfinite(x) || x < -32768.5 || x > 32767.5) return std::nullopt;
  double whole = std::floor(x);
  const double rest = x - whole;  // exact for values in this range
  if (rest > 0.5 || (rest == 0.5 && std::fmod(whole, 2.0) != 0.0)) whole += 1.0;
  if (whole < -32768.0 || whole > 32767.0) return std::nullopt;
  return static_cast<int16_t>(whole);
}

std::string TextOf32(float x) {
  if (x == 0.0f) return "0";
  return FormatC("%.7G", static_cast<double>(x));
}

std::string TextOf64(double x) {
  if (x == 0.0) return "0";
  return FormatC("%.15G", x);
}

std::string Fmt(double x, std::string_view pattern) {
  if (!std::isfinite(x)) return std::string();

  // Pattern: leading zeros give the least number of whole digits, zeros after the point the decimals.
  size_t minWhole = 0;
  size_t i = 0;
  for (; i < pattern.size() && pattern[i] == '0'; ++i) ++minWhole;
  size_t decimals = 0;
  if (i < pattern.size() && pattern[i] == '.') {
    for (++i; i < pattern.size() && pattern[i] == '0'; ++i) ++decimals;
  }
  if (minWhole == 0) minWhole = 1;
  if (decimals > 30) decimals = 30;

  // Sixty decimals of the exact value: a double that is not exactly halfway at the last shown
  // digit differs from halfway well before the sixtieth decimal, so the digit after the last shown
  // one decides, and a halfway value goes away from zero.
  const std::string exact = FormatC("%.60f", std::fabs(x));
  const size_t point = exact.find('.');
  std::string digits = exact.substr(0, point) + exact.substr(point + 1, decimals);
  const bool roundUp = exact[point + 1 + decimals] >= '5';
  if (roundUp) {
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
  if (decimals > 0) {
    out += '.';
    out += digits.substr(digits.size() - decimals);
  }
  return out;
}

std::string Num(float x) {
  return (x < 0.0f ? "-" : " ") + TextOf32(std::fabs(x)) + " ";
}

std::string Num(int16_t x) {
  const int value = x;
  return (value < 0 ? "-" : " ") + std::to_string(value < 0 ? -value : value) + " ";
}

std::string Blanks(int n) { return n > 0 ? std::string(static_cast<size_t>(n), ' ') : std::string(); }

}  // namespace tessavar
