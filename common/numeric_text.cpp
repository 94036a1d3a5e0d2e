#include "common/numeric_text.h"

#include <locale.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace tessavar {
namespace {

// The "C" conventions ("." as decimal point), whatever locale the desktop has set for the process.
locale_t CLocale() {
  static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return c;
}

// Correctly rounded conversion under the "C" locale; nullopt when the value is beyond the double range.
std::optional<double> ParseC(std::string_view text) {
  // std::from_chars rounds correctly as well, without the locale and the copy strtod needs; what it
  // does not take (a leading "+" aside: hexadecimal, a value beyond the range) goes to strtod.
  const std::string_view digits = !text.empty() && text[0] == '+' ? text.substr(1) : text;
  double parsed = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), parsed);
  if (ec == std::errc() && end == digits.data() + digits.size()) {
    return parsed == 0.0 ? 0.0 : parsed;
  }
  errno = 0;
  const double value = strtod_l(std::string(text).c_str(), nullptr, CLocale());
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

// A sign, digits and at most one decimal point, with a digit somewhere: the text a box nearly always
// holds ("12", "-0.05", "3800"), which the general reading below would copy unchanged.
bool IsPlainDecimal(std::string_view text) {
  size_t pos = !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
  bool anyDigit = false, point = false;
  for (; pos < text.size(); ++pos) {
    if (IsDigit(text[pos])) {
      anyDigit = true;
    } else if (text[pos] == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  return anyDigit;
}

}  // namespace

std::optional<double> ValOf(std::string_view text) {
  if (IsPlainDecimal(text)) return ParseC(text);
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
  if (rest > 0.5 || (rest == 0.5 && static_cast<long>(whole) % 2 != 0)) whole += 1.0;
  if (whole < -32768.0 || whole > 32767.0) return std::nullopt;
  return static_cast<int16_t>(whole);
}

namespace {

// The powers of ten a double holds exactly, and the nearest doubles to their inverses.
constexpr double kExactPow10[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr double kInversePow10[23] = {1e0,   1e-1,  1e-2,  1e-3,  1e-4,  1e-5,  1e-6,  1e-7,
                                      1e-8,  1e-9,  1e-10, 1e-11, 1e-12, 1e-13, 1e-14, 1e-15,
                                      1e-16, 1e-17, 1e-18, 1e-19, 1e-20, 1e-21, 1e-22};

// a · 10^power (a >= 0) rounded to a whole number the plain way, without a decimal expansion: one
// multiplication by an exact power of ten, or by the nearest double to an inverse one (itself within
// 2^-53 relatively), is within 2^-52 of the exact product relatively, under 2.3e-7 absolutely below
// 10^9. A fraction farther than 1e-6 from one half therefore rounds as the exact value's does,
// whichever way a tie would go. false (the caller takes the exact path) for a near-tie, a power
// beyond 10^±22 or a product of 10^9 or more.
bool PlainRound(double a, int power, uint64_t* n) {
  if (power > 22 || power < -22) return false;
  const double y = a * (power >= 0 ? kExactPow10[power] : kInversePow10[-power]);
  if (!(y < 1e9)) return false;
  const auto whole = static_cast<uint64_t>(y);  // truncation: y >= 0
  const double fraction = y - static_cast<double>(whole);  // exact below 2^52
  if (std::fabs(fraction - 0.5) < 1e-6) return false;
  *n = whole + (fraction > 0.5 ? 1 : 0);
  return true;
}

// Writes the decimal digits of n, at least width of them (zeros in front), ending at end; returns
// where they begin.
char* DigitsBackwards(uint64_t n, int width, char* end) {
  char* p = end;
  do {
    *--p = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n != 0);
  while (end - p < width) *--p = '0';
  return p;
}

// %.7G of a positive finite value whose rounding to seven digits is plain (see PlainRound), appended
// to out; false (out unchanged) otherwise. printf's rules: seven significant digits, the exponent
// form when the exponent X of the rounded value is below -4 or 7 and above, trailing zeros and a
// bare point dropped, "E+05".
bool AppendPlainSevenDigits(std::string& out, double a) {
  // a = m · 2^binary with 1 <= m < 2 (a float's value: a normal double); 78913 / 2^18 is log10 2 closely
  // enough that the shift gives floor(binary · log10 2) for every such binary: 10^e <= a, nearly.
  uint64_t bits = 0;
  std::memcpy(&bits, &a, sizeof bits);
  const int binary = static_cast<int>(bits >> 52 & 0x7FF) - 1023;
  int e = (binary * 78913) >> 18;
  uint64_t n = 0;
  for (int tries = 0;; ++tries) {
    if (tries == 3 || !PlainRound(a, 6 - e, &n)) return false;
    if (n < 1000000) {
      --e;
    } else if (n > 10000000) {
      ++e;
    } else {
      break;
    }
  }
  if (n == 10000000) {  // rounded up to the next power of ten
    n = 1000000;
    ++e;
  }
  char digits[7];
  DigitsBackwards(n, 7, digits + 7);
  int kept = 7;
  while (kept > 1 && digits[kept - 1] == '0') --kept;
  if (e >= -4 && e < 7) {
    if (e >= 0) {
      out.append(digits, static_cast<size_t>(std::min(kept, e + 1)));
      if (kept < e + 1) out.append(static_cast<size_t>(e + 1 - kept), '0');
      if (kept > e + 1) {
        out += '.';
        out.append(digits + e + 1, static_cast<size_t>(kept - e - 1));
      }
    } else {
      out += "0.";
      out.append(static_cast<size_t>(-e - 1), '0');
      out.append(digits, static_cast<size_t>(kept));
    }
  } else {
    out += digits[0];
    if (kept > 1) {
      out += '.';
      out.append(digits + 1, static_cast<size_t>(kept - 1));
    }
    out += e < 0 ? "E-" : "E+";
    const int magnitude = e < 0 ? -e : e;
    if (magnitude < 10) out += '0';
    out += std::to_string(magnitude);
  }
  return true;
}

// %.<digits>G of the exact value, appended: std::to_chars gives printf's %.<digits>g (shortest of
// fixed and exponent form, trailing zeros dropped, exponent of at least two digits); the letters are
// upper case.
void AppendGeneralText(std::string& out, double x, int digits) {
  char buf[64];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::general, digits);
  if (ec != std::errc()) return;
  for (char* c = buf; c != end; ++c) {
    if (*c >= 'a' && *c <= 'z') *c = static_cast<char>(*c - 'a' + 'A');
  }
  out.append(buf, end);
}

// A whole number's digits, appended.
template <class Int>
void AppendWhole(std::string& out, Int n) {
  char buf[24];
  out.append(buf, std::to_chars(buf, buf + sizeof buf, n).ptr);
}

}  // namespace

void AppendTextOf32(std::string& out, float x) {
  if (x == 0.0f) {
    out += '0';
    return;
  }
  // A whole number of at most seven digits is its own seven-digit text (the chart's labels, as a rule).
  if (std::fabs(x) < 1e7f && std::trunc(x) == x) return AppendWhole(out, static_cast<int32_t>(x));
  if (std::isfinite(x)) {
    const std::size_t before = out.size();
    if (x < 0.0f) out += '-';
    if (AppendPlainSevenDigits(out, std::fabs(static_cast<double>(x)))) return;
    out.resize(before);
  }
  AppendGeneralText(out, static_cast<double>(x), 7);
}

void AppendTextOf64(std::string& out, double x) {
  if (x == 0.0) {
    out += '0';
    return;
  }
  // A whole number of at most fifteen digits is its own %.15G (the chart's labels, as a rule).
  if (std::fabs(x) < 1e15 && std::trunc(x) == x) return AppendWhole(out, static_cast<int64_t>(x));
  AppendGeneralText(out, x, 15);
}

std::string TextOf32(float x) {
  std::string out;
  AppendTextOf32(out, x);
  return out;
}

std::string TextOf64(double x) {
  std::string out;
  AppendTextOf64(out, x);
  return out;
}

std::string Fmt(double x, std::string_view pattern) {
  if (!std::isfinite(x)) return std::string();

  // Pattern: leading zeros give the least number of whole digits, zeros after the point the decimals.
  int minWhole = 0;
  size_t i = 0;
  for (; i < pattern.size() && pattern[i] == '0'; ++i) ++minWhole;
  int decimals = 0;
  if (i < pattern.size() && pattern[i] == '.') {
    for (++i; i < pattern.size() && pattern[i] == '0'; ++i) ++decimals;
  }
  if (minWhole == 0) minWhole = 1;
  if (decimals > 30) decimals = 30;

  const double a = std::fabs(x);
  if (uint64_t n = 0; decimals + minWhole < 30 && PlainRound(a, decimals, &n)) {
    char buf[32];
    char* end = buf + sizeof buf;
    char* first = DigitsBackwards(n, decimals + minWhole, end);
    // The whole digits are those before the last `decimals`, at least minWhole of them.
    std::string out;
    out.reserve(static_cast<size_t>(end - first) + 2);
    if (x < 0.0) out += '-';
    out.append(first, static_cast<size_t>(end - first - decimals));
    if (decimals > 0) {
      out += '.';
      out.append(end - decimals, static_cast<size_t>(decimals));
    }
    return out;
  }

  // std::to_chars rounds the exact value correctly, a halfway one to the even neighbour. A value is
  // halfway at the last shown digit exactly when a * 2^(decimals + 1) is an odd integer (a * 10^d * 2
  // odd, and 5^d is odd); it then has decimals + 1 exact decimals ending in 5, which are written out
  // and rounded away from zero here.
  const double scaled = std::ldexp(a, decimals + 1);
  const bool tie = std::isfinite(scaled) && std::floor(scaled) == scaled && std::fmod(scaled, 2.0) == 1.0;
  char buf[400];  // 309 whole digits, the point, 31 decimals
  const auto [end, ec] = std::to_chars(buf + 1, buf + sizeof buf, a, std::chars_format::fixed,
                                       tie ? decimals + 1 : decimals);
  if (ec != std::errc()) return std::string();
  char* first = buf + 1;
  char* last = end;
  if (tie) {
    --last;  // the 5
    if (last[-1] == '.') --last;
    char* k = last;
    while (k != first && (k[-1] == '9' || k[-1] == '.')) {
      if (k[-1] == '9') k[-1] = '0';
      --k;
    }
    if (k == first) {
      *--first = '1';
    } else {
      ++k[-1];
    }
  }
  const char* point = std::find(static_cast<const char*>(first), static_cast<const char*>(last), '.');
  const char* whole = first;
  while (whole != point && *whole == '0') ++whole;

  std::string out;
  out.reserve(static_cast<size_t>(last - first) + static_cast<size_t>(minWhole) + 1);
  if (x < 0.0) out += '-';
  if (point - whole < minWhole) out.append(static_cast<size_t>(minWhole - (point - whole)), '0');
  out.append(whole, point);
  out.append(point, static_cast<const char*>(last));  // the point and the decimals, when there are any
  return out;
}

std::string Num(float x) {
  std::string out(1, x < 0.0f ? '-' : ' ');
  AppendTextOf32(out, std::fabs(x));
  out += ' ';
  return out;
}

std::string Num(int16_t x) {
  const int value = x;
  return (value < 0 ? "-" : " ") + std::to_string(value < 0 ? -value : value) + " ";
}

std::string Blanks(int n) { return n > 0 ? std::string(static_cast<size_t>(n), ' ') : std::string(); }

std::string GeneralNumber(double v, int digits) {
  // std::to_chars gives printf's %g in the C locale; a precision of 0 counts as 1 there as well.
  char buf[64];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, std::max(digits, 0));
  return ec == std::errc() ? std::string(buf, end) : std::string();
}

std::string G9(double v) { return GeneralNumber(v, 9); }

std::string FixedNumber(double v, int decimals) {
  char buf[400];  // 309 whole digits, the sign and point, up to 80 decimals
  const auto [end, ec] =
      std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, std::clamp(decimals, 0, 80));
  return ec == std::errc() ? std::string(buf, end) : std::string();
}

std::optional<double> ParseStrictNumber(std::string_view text) {
  // from_chars takes no "+"; a second sign after it is still refused, since it takes no sign there.
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (!text.empty() && text.front() == '-') return std::nullopt;
  }
  double v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::general);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v)) {
    return std::nullopt;
  }
  return v;
}

}  // namespace tessavar
