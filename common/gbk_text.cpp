#include "common/gbk_text.h"

#include "common/atomic_file.h"
#include "common/utf8.h"

#include <bit>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

// glibc's CP936 mapping (GBK with "€" as the single byte 0x80), written out at build time by
// gbk_table_gen: the program loads no converter module.
#include "common/gbk_table.inc"

namespace tessavar {
namespace {

constexpr const char* kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// The GBK bytes of a code point above ASCII: count 0 with dropped set when glibc drops it without
// a trace, count 0 alone when GBK cannot hold it.
struct GbkBytes {
  char bytes[2];
  uint8_t count = 0;
  bool dropped = false;
};

GbkBytes GbkOf(uint32_t cp) {
  GbkBytes out;
  if (cp > 0xFFFF) {
    for (size_t r = 0; r < gbk::kDroppedRanges; ++r) {
      if (cp >= gbk::kDropped[2 * r] && cp <= gbk::kDropped[2 * r + 1]) out.dropped = true;
    }
    return out;
  }
  const uint16_t v = gbk::kEncode[gbk::kEncodeBlockOf[cp >> 8] * 256u + (cp & 0xFF)];
  if (v == 0) return out;
  if (v < 0x100) {
    out.bytes[0] = static_cast<char>(v);
    out.count = 1;
  } else {
    out.bytes[0] = static_cast<char>(v >> 8);
    out.bytes[1] = static_cast<char>(v & 0xFF);
    out.count = 2;
  }
  return out;
}

// The code point of the GBK character at the start of a text whose first byte is not ASCII, and
// its length in bytes; 0 when it does not decode. A lone byte decodes first (0x80 is "€").
uint32_t CharAt(std::string_view gbk, size_t* bytes) {
  const auto lead = static_cast<uint8_t>(gbk[0]);
  *bytes = 1;
  if (const uint16_t one = gbk::kDecodeSingle[lead - 0x80]; one != 0 || gbk.size() < 2) return one;
  if (lead < 0x81 || lead > 0xFE) return 0;
  *bytes = 2;
  return gbk::kDecodePair[(lead - 0x81) * 256u + static_cast<uint8_t>(gbk[1])];
}

void AppendUtf8Of(uint32_t cp, std::string& out) {
  char bytes[3];
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    bytes[0] = static_cast<char>(0xC0 | cp >> 6);
    bytes[1] = static_cast<char>(0x80 | (cp & 0x3F));
    out.append(bytes, 2);
  } else {
    bytes[0] = static_cast<char>(0xE0 | cp >> 12);
    bytes[1] = static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    bytes[2] = static_cast<char>(0x80 | (cp & 0x3F));
    out.append(bytes, 3);
  }
}

// Bytes to skip over a GBK sequence that does not decode: a lead byte takes its trail byte with it
// unless that byte is ASCII, which stays to be read on its own.
size_t BadGbkLength(std::string_view s) {
  const auto lead = static_cast<uint8_t>(s[0]);
  if (lead >= 0x81 && lead <= 0xFE && s.size() >= 2) {
    const auto trail = static_cast<uint8_t>(s[1]);
    if (trail >= 0x40 && trail <= 0xFE && trail != 0x7F) return 2;
  }
  return 1;
}

}  // namespace

namespace {

// Walks a UTF-8 text: the runs kept(text) measures go to out as they are; every other
// character, or byte that is not UTF-8, goes to each(gbk, text, cp) with its GBK bytes (none when GBK
// cannot hold it), its UTF-8 (empty for a stray byte) and its code point.
// The length of the ASCII run a text starts with (the same bytes in GBK).
size_t AsciiRun(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && static_cast<uint8_t>(s[i]) < 0x80) ++i;
  return i;
}

// The length of the run a text starts with that a GBK file gives back unchanged: ASCII and the
// well-formed characters whose GBK bytes read back as themselves.
size_t ReadBackSameRun(std::string_view s) {
  const auto b = [&](size_t i) { return static_cast<uint32_t>(static_cast<uint8_t>(s[i])); };
  size_t i = 0;
  while (i < s.size()) {
    // Eight bytes at a time: past them when all are ASCII (sheet lines are mostly blanks and
    // figures), else straight to the first that is not.
    if (uint64_t eight = 0; i + 8 <= s.size()) {
      std::memcpy(&eight, s.data() + i, 8);
      const uint64_t high = eight & 0x8080808080808080u;
      if (high == 0) {
        i += 8;
        continue;
      }
      i += static_cast<size_t>(std::endian::native == std::endian::little ? std::countr_zero(high)
                                                                          : std::countl_zero(high)) / 8;
    } else if (b(i) < 0x80) {
      ++i;
      continue;
    }
    // Chinese characters (three bytes 1110xxxx 10xxxxxx 10xxxxxx) come in runs: each tested in one
    // word while four bytes are at hand, as they are before a line's end.
    if constexpr (std::endian::native == std::endian::little) {
      const size_t before = i;
      for (uint32_t word = 0; i + 4 <= s.size(); i += 3) {
        std::memcpy(&word, s.data() + i, 4);
        if ((word & 0xC0C0F0u) != 0x8080E0u) break;
        const uint32_t han = (word & 0x0Fu) << 12 | (word & 0x3F00u) >> 2 | (word & 0x3F0000u) >> 16;
        if (han < 0x800 || (gbk::kReadsBackSame[han / 64] >> (han % 64) & 1) == 0) break;
      }
      if (i != before) continue;
    }
    uint32_t cp = b(i);
    size_t length = 1;
    if ((cp & 0xF0) == 0xE0 && i + 2 < s.size() && (b(i + 1) & 0xC0) == 0x80 && (b(i + 2) & 0xC0) == 0x80) {
      cp = (cp & 0x0F) << 12 | (b(i + 1) & 0x3F) << 6 | (b(i + 2) & 0x3F);
      length = cp >= 0x800 ? 3 : 0;  // overlong: not kept (surrogates are not in the table)
    } else if ((cp & 0xE0) == 0xC0 && i + 1 < s.size() && (b(i + 1) & 0xC0) == 0x80) {
      cp = (cp & 0x1F) << 6 | (b(i + 1) & 0x3F);
      length = cp >= 0x80 ? 2 : 0;
    } else {
      length = 0;
    }
    if (length == 0 || (gbk::kReadsBackSame[cp / 64] >> (cp % 64) & 1) == 0) break;
    i += length;
  }
  return i;
}

template <class Each>
void WalkUtf8(std::string_view utf8, std::string& out, size_t (*kept)(std::string_view), Each each) {
  std::string_view rest = utf8;
  while (!rest.empty()) {
    const size_t same = kept(rest);
    out.append(rest.data(), same);
    rest.remove_prefix(same);
    if (rest.empty()) break;
    uint32_t cp = 0;
    size_t length = 0;
    const auto b = [&](size_t i) { return static_cast<uint8_t>(rest[i]); };
    if (rest.size() >= 3 && (b(0) & 0xF0) == 0xE0 && (b(1) & 0xC0) == 0x80 && (b(2) & 0xC0) == 0x80) {
      // Three bytes, the common case of a Chinese character: well formed unless overlong or a surrogate.
      cp = (b(0) & 0x0Fu) << 12 | (b(1) & 0x3Fu) << 6 | (b(2) & 0x3Fu);
      length = cp >= 0x800 && (cp < 0xD800 || cp > 0xDFFF) ? 3 : 0;
    } else {
      length = Utf8SequenceLength(rest, &cp);
    }
    each(length == 0 ? GbkBytes{} : GbkOf(cp), rest.substr(0, length), cp);
    rest.remove_prefix(length == 0 ? 1 : length);
  }
}

}  // namespace

void AppendUtf8AsGbk(std::string_view utf8, std::string& out, std::string* firstUnencodable) {
  WalkUtf8(utf8, out, AsciiRun, [&](const GbkBytes& gbk, std::string_view text, uint32_t) {
    if (gbk.count != 0 || gbk.dropped) {
      out.append(gbk.bytes, gbk.count);
      return;
    }
    // A character GBK cannot hold, or bytes that are not UTF-8.
    if (firstUnencodable != nullptr && firstUnencodable->empty()) {
      *firstUnencodable = text.empty() ? std::string(kReplacement) : std::string(text);
    }
    out += '?';
  });
}

void AppendUtf8ThroughGbk(std::string_view utf8, std::string& out) {
  WalkUtf8(utf8, out, ReadBackSameRun, [&](const GbkBytes& gbk, std::string_view text, uint32_t cp) {
    if (gbk.count == 0) {
      if (!gbk.dropped) out += '?';
      return;
    }
    // The bytes of one character read back as one character (the tables are made so); nearly
    // always the character written, whose UTF-8 is at hand.
    size_t bytes = 0;
    const uint32_t back = CharAt(std::string_view(gbk.bytes, gbk.count), &bytes);
    if (back == cp) {
      out.append(text);
    } else {
      AppendUtf8Of(back, out);
    }
  });
}

GbkEncoding Utf8ToGbk(std::string_view utf8) {
  GbkEncoding result;
  result.bytes.reserve(utf8.size());
  AppendUtf8AsGbk(utf8, result.bytes, &result.firstUnencodable);
  return result;
}

std::string GbkToUtf8(std::string_view gbk) {
  std::string out;
  out.reserve(gbk.size() + gbk.size() / 2);
  std::string_view rest = gbk;
  while (!rest.empty()) {
    size_t ascii = 0;
    while (ascii < rest.size() && static_cast<uint8_t>(rest[ascii]) < 0x80) ++ascii;
    out.append(rest.data(), ascii);
    rest.remove_prefix(ascii);
    if (rest.empty()) break;
    size_t bytes = 0;
    const uint32_t cp = CharAt(rest, &bytes);
    if (cp == 0) {
      out += kReplacement;
      rest.remove_prefix(BadGbkLength(rest));
    } else {
      AppendUtf8Of(cp, out);
      rest.remove_prefix(bytes);
    }
  }
  return out;
}

std::optional<std::string> ReadGbkFile(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return std::nullopt;
  std::string bytes;
  char buffer[65536];
  size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, n);
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) return std::nullopt;
  return GbkToUtf8(bytes);
}

bool WriteGbkFileAtomic(const std::string& path, std::string_view utf8) {
  return !WriteFileAtomically(path, Utf8ToGbk(utf8).bytes).has_value();
}

TextChannels::~TextChannels() { CloseAll(); }

bool TextChannels::Open(int n, const std::string& path, bool append) {
  Close(n);
  std::FILE* file = std::fopen(path.c_str(), append ? "ab" : "wb");
  if (file == nullptr) return false;
  files_[n] = file;
  return true;
}

bool TextChannels::IsOpen(int n) const { return files_.count(n) != 0; }

bool TextChannels::Write(int n, std::string_view utf8) {
  const auto it = files_.find(n);
  if (it == files_.end()) return false;
  const std::string bytes = Utf8ToGbk(utf8).bytes;
  if (bytes.empty()) return true;
  return std::fwrite(bytes.data(), 1, bytes.size(), it->second) == bytes.size();
}

void TextChannels::Close(int n) {
  const auto it = files_.find(n);
  if (it == files_.end()) return;
  std::fclose(it->second);
  files_.erase(it);
}

void TextChannels::CloseAll() {
  for (auto& [n, file] : files_) std::fclose(file);
  files_.clear();
}

}  // namespace tessavar
