#include "common/utf8.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace tessavar {
namespace {

TEST(FirstInvalidUtf8, FindsTheFirstByteThatIsNotWellFormed) {
  const struct {
    std::string_view text;
    std::optional<std::size_t> bad;
  } cases[] = {
      {"", std::nullopt},
      {"U [V],T [g·cm]", std::nullopt},
      {"转速\xF0\x9F\x98\x80", std::nullopt},       // a character outside the BMP
      {"ab\xB2\xE2", 2},                             // GBK bytes
      {"x\xC0\x80", 1},                              // overlong NUL
      {"\xE0\x80\x80", 0},                           // overlong three-byte form
      {"ok\xED\xA0\x80", 2},                         // a surrogate
      {"\xF4\x90\x80\x80", 0},                       // above U+10FFFF
      {"\xE8\xBD", 0},                               // cut off at the end
      {"a\xE8\xBDz", 1},                             // cut off by an ASCII byte
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
    EXPECT_EQ(FirstInvalidUtf8(c.text), c.bad);
  }
}

TEST(Utf8SequenceLength, GivesTheCharacter) {
  std::uint32_t cp = 0;
  EXPECT_EQ(Utf8SequenceLength("转", &cp), 3u);
  EXPECT_EQ(cp, 0x8F6Cu);
  EXPECT_EQ(Utf8SequenceLength("\xF0\x9F\x98\x80", &cp), 4u);
  EXPECT_EQ(cp, 0x1F600u);
  EXPECT_EQ(Utf8SequenceLength(""), 0u);
}

}  // namespace
}  // namespace tessavar
