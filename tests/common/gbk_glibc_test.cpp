// The GBK conversions (tables built into the program) against glibc's iconv run over whole texts:
// every character, every byte pair, and mixed texts, so that the tables keep glibc's mapping exactly.
#include <gtest/gtest.h>
#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>

#include "common/gbk_text.h"

namespace tessavar {
namespace {

// A converter opened once per direction (to and from name "CP936" and "UTF-8", one each way).
iconv_t Open(const char* to, const char* from) {
  static const iconv_t toGbk = iconv_open("CP936", "UTF-8");
  static const iconv_t fromGbk = iconv_open("UTF-8", "CP936");
  return std::string_view(to) == "CP936" && std::string_view(from) == "UTF-8" ? toGbk : fromGbk;
}

// iconv over the whole text; at a stop, the given replacement and the given number of bytes skipped.
template <class Skip>
std::string Iconv(const char* to, const char* from, std::string_view in, std::string_view replacement, Skip skip) {
  iconv_t cd = Open(to, from);
  std::string out;
  while (!in.empty()) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* inPtr = const_cast<char*>(in.data());
    size_t inLeft = in.size();
    char buffer[4096];
    char* outPtr = buffer;
    size_t outLeft = sizeof buffer;
    iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    out.append(buffer, static_cast<size_t>(outPtr - buffer));
    in.remove_prefix(in.size() - inLeft);
    if (in.empty()) break;
    out += replacement;
    in.remove_prefix(skip(in));
  }
  return out;
}

std::string Utf8(uint32_t cp) {
  std::string s;
  if (cp < 0x80) {
    s += static_cast<char>(cp);
  } else if (cp < 0x800) {
    s += static_cast<char>(0xC0 | cp >> 6);
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    s += static_cast<char>(0xE0 | cp >> 12);
    s += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | cp >> 18);
    s += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
    s += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return s;
}

// The UTF-8 side: every Unicode scalar value, each between ASCII letters (beyond the BMP GBK holds
// nothing; glibc drops the tag characters U+E0000…U+E007F without a "?", and so do the tables).
TEST(GbkAgainstGlibc, EveryCharacterToGbk) {
  int failures = 0;
  for (uint32_t cp = 1; cp <= 0x10FFFF; ++cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    const std::string text = "a" + Utf8(cp) + "b";
    // A character iconv stops at is one "?" in the file.
    const std::string reference =
        Iconv("CP936", "UTF-8", text, "?", [&](std::string_view) { return text.size() - 2; });
    const std::string actual = Utf8ToGbk(text).bytes;
    if (actual != reference && ++failures <= 10) ADD_FAILURE() << "U+" << std::hex << cp;
  }
}

// Text written through GBK and read back without the bytes in between: the same as the round trip
// for every character and for bytes that are not UTF-8 (cut-off, overlong, surrogates, stray).
TEST(GbkAgainstGlibc, ThroughGbkIsTheRoundTrip) {
  const auto roundTrip = [](std::string_view text) { return GbkToUtf8(Utf8ToGbk(text).bytes); };
  const auto through = [](std::string_view text) {
    std::string out = "kept ";
    AppendUtf8ThroughGbk(text, out);
    return out.substr(5);
  };
  int failures = 0;
  for (uint32_t cp = 1; cp <= 0x10FFFF; ++cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    const std::string text = "a" + Utf8(cp) + "b";
    if (through(text) != roundTrip(text) && ++failures <= 10) ADD_FAILURE() << "U+" << std::hex << cp;
  }
  for (const char* text : {"\x80", "x\xC3", "\xE4\xB8y", "\xF0\x9F\x98", "\xFF\xFE", "\xC0\xAF",
                           "\xED\xA0\x80", "\xE0\x9F\xBF", "\xC1\xBF电", "电机\xE4\xB8€\xF0\x9F\x98\x80型号"}) {
    EXPECT_EQ(through(text), roundTrip(text)) << text;
  }
}

// The GBK side: every byte pair, at the end of a text and before an ASCII letter, and every byte alone.
TEST(GbkAgainstGlibc, EveryBytePairToUtf8) {
  const auto skip = [](std::string_view s) -> size_t {
    const auto lead = static_cast<uint8_t>(s[0]);
    if (lead >= 0x81 && lead <= 0xFE && s.size() >= 2) {
      const auto trail = static_cast<uint8_t>(s[1]);
      if (trail >= 0x40 && trail <= 0xFE && trail != 0x7F) return 2;
    }
    return 1;
  };
  int failures = 0;
  for (int lead = 0x80; lead <= 0xFF; ++lead) {
    const std::string alone(1, static_cast<char>(lead));
    EXPECT_EQ(GbkToUtf8(alone), Iconv("UTF-8", "CP936", alone, "\xEF\xBF\xBD", skip));
    for (int trail = 0; trail <= 0xFF; ++trail) {
      for (const std::string& text : {std::string{static_cast<char>(lead), static_cast<char>(trail)},
                                      std::string{'x', static_cast<char>(lead), static_cast<char>(trail), 'y'}}) {
        const std::string expected = Iconv("UTF-8", "CP936", text, "\xEF\xBF\xBD", skip);
        if (GbkToUtf8(text) != expected && ++failures <= 10) {
          ADD_FAILURE() << std::hex << lead << " " << trail << " in a text of " << text.size();
        }
      }
    }
  }
}

// Random texts of sheet-like characters, some not in GBK, some bytes not UTF-8: each piece converts
// as it does alone, and the bytes read back as glibc reads them.
TEST(GbkAgainstGlibc, MixedTexts) {
  const struct {
    const char* utf8;
    bool valid;  // well-formed UTF-8
  } pieces[] = {{"电枢", true}, {"磁钢", true}, {"a", true},      {" ", true},       {"\r\n", true},
                {"€", true},    {"😀", true},   {"\xFF", false}, {"\xE4\xB8", false}, {"Ω", true},
                {"·", true},    {"ǹ", true},    {"12.5", true},   {"\xC0\xAF", false}};
  const auto wholeChar = [](std::string_view s) { return s.size(); };
  const auto readBack = [](std::string_view s) -> size_t {
    const auto lead = static_cast<uint8_t>(s[0]);
    if (lead >= 0x81 && lead <= 0xFE && s.size() >= 2) {
      const auto trail = static_cast<uint8_t>(s[1]);
      if (trail >= 0x40 && trail <= 0xFE && trail != 0x7F) return 2;
    }
    return 1;
  };
  std::mt19937 random(3);
  for (int i = 0; i < 2000; ++i) {
    std::string text, expected;
    for (int k = 0; k < 12; ++k) {
      const auto& piece = pieces[random() % std::size(pieces)];
      text += piece.utf8;
      if (!piece.valid) {
        expected += std::string(std::string_view(piece.utf8).size(), '?');
        continue;
      }
      // Character by character, a character iconv stops at being one "?".
      for (std::string_view rest = piece.utf8; !rest.empty();) {
        const auto lead = static_cast<uint8_t>(rest[0]);
        const size_t n = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        const std::string one = Iconv("CP936", "UTF-8", rest.substr(0, n), "", wholeChar);
        expected += one.empty() ? "?" : one;
        rest.remove_prefix(n);
      }
    }
    const GbkEncoding gbk = Utf8ToGbk(text);
    ASSERT_EQ(gbk.bytes, expected) << text;
    EXPECT_EQ(GbkToUtf8(gbk.bytes), Iconv("UTF-8", "CP936", gbk.bytes, "\xEF\xBF\xBD", readBack));
  }
}

}  // namespace
}  // namespace tessavar
