/*
 * Checks text for well-formed UTF-8: Utf8SequenceLength decodes one sequence from its lead and
 * continuation bytes, and FirstInvalidUtf8 walks a text with it, stepping over ASCII bytes
 * directly.
 */
#include "common/utf8.h"

namespace tessavar {

std::size_t Utf8SequenceLength(std::string_view s, std::uint32_t* codePoint) {
  if (s.empty()) return 0;
  const auto b = [&](std::size_t i) { return static_cast<std::uint8_t>(s[i]); };
  const std::uint8_t lead = b(0);
  std::size_t length = 0;
  std::uint32_t minimum = 0;
  std::uint32_t cp = 0;
  if (lead < 0x80) {
    if (codePoint != nullptr) *codePoint = lead;
    return 1;
  }
  // Leads 0xC0 and 0xC1 could only start overlong two-byte forms, so the range begins at 0xC2;
  // leads 0xF5 and above would go past U+10FFFF.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, minimum = 0x80, cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, minimum = 0x800, cp = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, minimum = 0x10000, cp = lead & 0x07;
  } else {
    return 0;
  }
  if (s.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((b(i) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b(i) & 0x3F);
  }
  // The minimum catches overlong three- and four-byte forms: E0 80 80 decodes to 0, below 0x800,
  // so it gives 0.
  if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  if (codePoint != nullptr) *codePoint = cp;
  return length;
}

std::optional<std::size_t> FirstInvalidUtf8(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size()) {
    if (static_cast<std::uint8_t>(text[at]) < 0x80) {  // ASCII, most of any file here
      ++at;
      continue;
    }
    const std::size_t length = Utf8SequenceLength(text.substr(at));
    if (length == 0) return at;
    at += length;
  }
  return std::nullopt;
}

}  // namespace tessavar
