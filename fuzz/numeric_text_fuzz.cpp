// ValOf, the number texts, the fixed patterns and the GBK conversions on arbitrary bytes.
//
// The same bytes are read three ways: as a text for ValOf and the GBK conversions, and (when long
// enough) as the bits of a double and of a float for the conversions to text.
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

#include "common/gbk_text.h"
#include "common/numeric_text.h"
#include "common/utf8.h"
#include "fuzz/fuzz_entry.h"

namespace tessavar::fuzz {

namespace {

// Every pattern the engine formats with, and a few it never uses.
constexpr std::string_view kPatterns[] = {"0.0", "0.00", "0.000", "0.0000", "0.00000", "00", "0", "", "."};

void CheckReal(double x) {
  const std::string t64 = TextOf64(x);
  if (std::isfinite(x)) {
    Require(!t64.empty(), "TextOf64 of a finite value is not empty");
  }
  // Within 15 digits of the largest double the text rounds up beyond it and reads back as overflow.
  if (std::fabs(x) < 1.7976931348623e308) {
    const auto back = ValOf(t64);
    Require(back.has_value() && std::isfinite(*back), "TextOf64 reads back as a finite number");
  }
  for (std::string_view p : kPatterns) {
    const std::string f = Fmt(x, p);
    if (std::isfinite(x)) Require(!f.empty(), "Fmt of a finite value is not empty");
  }
  if (const auto r = RoundHalfEven(x)) {
    Require(std::fabs(static_cast<double>(*r) - x) <= 0.5, "RoundHalfEven moves at most one half");
    (void)Num(*r);
  }
  const float f = static_cast<float>(x);
  (void)TextOf32(f);
  (void)Num(f);
}

}  // namespace

int NumericText(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  if (const auto v = ValOf(text)) {
    Require(!std::isnan(*v), "ValOf never gives NaN");
    if (std::isfinite(*v)) CheckReal(*v);
  }

  if (size >= 8) {
    double x;
    std::memcpy(&x, data, sizeof x);
    CheckReal(x);
  }
  if (size >= 4) {
    float f;
    std::memcpy(&f, data + size - 4, sizeof f);
    const std::string t32 = TextOf32(f);
    if (std::isfinite(f)) Require(ValOf(t32).has_value(), "TextOf32 reads back");
    (void)Num(f);
  }

  const GbkEncoding gbk = Utf8ToGbk(text);
  const std::string utf8 = GbkToUtf8(gbk.bytes);
  if (!FirstInvalidUtf8(text) && gbk.firstUnencodable.empty()) {
    Require(Utf8ToGbk(utf8).bytes == gbk.bytes, "GBK bytes survive a trip through UTF-8");
  }
  (void)Utf8ToGbk(GbkToUtf8(text));
  return 0;
}

}  // namespace tessavar::fuzz
