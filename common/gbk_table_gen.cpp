// Writes the GBK tables the program converts with: glibc's CP936 converter (GBK with "€" as the
// single byte 0x80) asked at build time about every character and every byte pair, so that the
// program itself loads no converter module.
//   gbk_table_gen OUTPUT.inc
#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Converts a whole input with a fresh state; nullopt-like false when glibc stops anywhere.
bool Convert(iconv_t cd, std::string_view in, std::string& out) {
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char* inPtr = const_cast<char*>(in.data());
  size_t inLeft = in.size();
  char buffer[16];
  char* outPtr = buffer;
  size_t outLeft = sizeof buffer;
  errno = 0;
  const size_t result = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
  out.assign(buffer, static_cast<size_t>(outPtr - buffer));
  if (result == static_cast<size_t>(-1) || inLeft != 0) return false;
  // Flush a pending state (none for CP936, but a converter could hold one).
  outPtr = buffer;
  outLeft = sizeof buffer;
  if (iconv(cd, nullptr, nullptr, &outPtr, &outLeft) == static_cast<size_t>(-1)) return false;
  out.append(buffer, static_cast<size_t>(outPtr - buffer));
  return true;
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

// The one code point a UTF-8 text holds; 0 when it holds none, several, or one beyond the BMP.
uint32_t OnlyBmpCodePoint(const std::string& utf8) {
  const auto b = [&](size_t i) { return static_cast<uint32_t>(static_cast<uint8_t>(utf8[i])); };
  if (utf8.size() == 1 && b(0) < 0x80) return b(0);
  if (utf8.size() == 2 && (b(0) & 0xE0) == 0xC0) return (b(0) & 0x1F) << 6 | (b(1) & 0x3F);
  if (utf8.size() == 3 && (b(0) & 0xF0) == 0xE0) return (b(0) & 0x0F) << 12 | (b(1) & 0x3F) << 6 | (b(2) & 0x3F);
  return 0;
}

void WriteArray(std::FILE* f, const char* declaration, const std::vector<uint32_t>& values) {
  std::fprintf(f, "%s = {", declaration);
  for (size_t i = 0; i < values.size(); ++i) std::fprintf(f, "%s%u,", i % 16 == 0 ? "\n" : "", values[i]);
  std::fprintf(f, "\n};\n");
}

int Fail(const char* why) {
  std::fprintf(stderr, "gbk_table_gen: %s\n", why);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return Fail("usage: gbk_table_gen OUTPUT.inc");
  const iconv_t toGbk = iconv_open("CP936", "UTF-8");
  const iconv_t fromGbk = iconv_open("UTF-8", "CP936");
  if (toGbk == reinterpret_cast<iconv_t>(-1) || fromGbk == reinterpret_cast<iconv_t>(-1)) {
    return Fail("glibc has no CP936 converter (package locales or libc-bin)");
  }

  // Encoding: the GBK bytes of each BMP character above ASCII, as one byte (below 0x100) or as
  // lead << 8 | trail; 0 when GBK cannot hold it. Stored as blocks of 256 by the high byte, the
  // blocks without any character sharing block 0.
  std::vector<uint32_t> blockOf(256, 0);
  std::vector<uint32_t> blocks(256, 0);  // block 0: nothing
  std::string out;
  for (uint32_t high = 0; high < 256; ++high) {
    std::vector<uint32_t> block(256, 0);
    bool any = false;
    for (uint32_t low = 0; low < 256; ++low) {
      const uint32_t cp = high << 8 | low;
      if (cp < 0x80 || (cp >= 0xD800 && cp <= 0xDFFF)) continue;
      if (!Convert(toGbk, Utf8(cp), out)) continue;
      const auto byte = [&](size_t i) { return static_cast<uint32_t>(static_cast<uint8_t>(out[i])); };
      if (out.size() == 1 && byte(0) >= 0x80) {
        block[low] = byte(0);
      } else if (out.size() == 2 && byte(0) >= 0x81) {
        block[low] = byte(0) << 8 | byte(1);
      } else {
        return Fail("a character converts to bytes the table cannot hold");
      }
      any = true;
    }
    if (!any) continue;
    blockOf[high] = static_cast<uint32_t>(blocks.size() / 256);
    blocks.insert(blocks.end(), block.begin(), block.end());
  }
  // Beyond the BMP GBK holds no character; glibc drops some (the tag characters U+E0000…U+E007F)
  // without a trace instead of refusing them. Those are kept as ranges of dropped characters.
  std::vector<uint32_t> dropped;  // first and last of each range
  for (uint32_t cp = 0x10000; cp <= 0x10FFFF; ++cp) {
    if (!Convert(toGbk, Utf8(cp), out)) continue;
    if (!out.empty()) return Fail("a character beyond the BMP converts to GBK bytes");
    if (!dropped.empty() && dropped.back() == cp - 1) {
      dropped.back() = cp;
    } else {
      dropped.insert(dropped.end(), {cp, cp});
    }
  }
  if (dropped.empty()) dropped = {0x110000, 0x110000};  // no range: one no code point falls in

  // Decoding: the character of each byte 0x80…0xFF alone, and of each pair of a lead byte
  // 0x81…0xFE and any second byte; 0 when glibc decodes none (or the byte alone is incomplete).
  std::vector<uint32_t> single(128, 0);
  for (uint32_t b = 0x80; b <= 0xFF; ++b) {
    const std::string in(1, static_cast<char>(b));
    if (!Convert(fromGbk, in, out)) continue;
    if ((single[b - 0x80] = OnlyBmpCodePoint(out)) == 0) return Fail("a byte decodes to no single BMP character");
  }
  std::vector<uint32_t> pairs(126 * 256, 0);
  for (uint32_t lead = 0x81; lead <= 0xFE; ++lead) {
    if (single[lead - 0x80] != 0) return Fail("a lead byte decodes on its own");
    for (uint32_t trail = 0; trail < 256; ++trail) {
      const std::string in{static_cast<char>(lead), static_cast<char>(trail)};
      if (!Convert(fromGbk, in, out)) continue;
      const uint32_t cp = OnlyBmpCodePoint(out);
      if (cp == 0) return Fail("a byte pair decodes to no single BMP character");
      pairs[(lead - 0x81) * 256 + trail] = cp;
    }
  }

  for (uint32_t trail = 0; trail < 256; ++trail) {  // 0xFF leads nothing
    if (Convert(fromGbk, std::string{'\xFF', static_cast<char>(trail)}, out)) return Fail("0xFF begins a character");
  }

  // Every character written as GBK reads back as a character (the program's in-memory sheet files
  // rely on it: they keep the text a file would give back, character by character).
  // Nearly every one reads back as itself: those are marked, so that a text of them (and ASCII) can
  // be kept as it is, without a lookup and a new UTF-8 for each character.
  std::vector<uint64_t> same(65536 / 64, 0);
  same[0] = same[1] = ~uint64_t{0};  // ASCII
  for (uint32_t cp = 0x80; cp <= 0xFFFF; ++cp) {
    const uint32_t v = blocks[blockOf[cp >> 8] * 256 + (cp & 0xFF)];
    if (v == 0) continue;
    const uint32_t back = v < 0x100 ? single[v - 0x80] : pairs[((v >> 8) - 0x81) * 256 + (v & 0xFF)];
    if (back == 0) return Fail("a character's GBK bytes do not read back");
    if (back == cp) same[cp / 64] |= uint64_t{1} << (cp % 64);
  }

  const std::string path = argv[1];
  const std::string temp = path + ".part";
  std::FILE* f = std::fopen(temp.c_str(), "w");
  if (f == nullptr) return Fail("cannot write the output");
  std::fprintf(f, "// Made by gbk_table_gen from glibc's CP936 converter at build time; not to be edited.\n");
  std::fprintf(f, "namespace tessavar::gbk {\n");
  WriteArray(f, "constexpr uint16_t kEncodeBlockOf[256]", blockOf);
  std::fprintf(f, "constexpr std::size_t kEncodeBlocks = %zu;\n", blocks.size() / 256);
  WriteArray(f, "constexpr uint16_t kEncode[kEncodeBlocks * 256]", blocks);
  std::fprintf(f, "constexpr std::size_t kDroppedRanges = %zu;\n", dropped.size() / 2);
  WriteArray(f, "constexpr uint32_t kDropped[kDroppedRanges * 2]", dropped);
  WriteArray(f, "constexpr uint16_t kDecodeSingle[128]", single);
  WriteArray(f, "constexpr uint16_t kDecodePair[126 * 256]", pairs);
  std::fprintf(f, "constexpr uint64_t kReadsBackSame[65536 / 64] = {");
  for (size_t i = 0; i < same.size(); ++i) {
    std::fprintf(f, "%s0x%016llxu,", i % 4 == 0 ? "\n" : "", static_cast<unsigned long long>(same[i]));
  }
  std::fprintf(f, "\n};\n");
  std::fprintf(f, "}  // namespace tessavar::gbk\n");
  const bool written = std::ferror(f) == 0;
  if (std::fclose(f) != 0 || !written || std::rename(temp.c_str(), path.c_str()) != 0) {
    std::remove(temp.c_str());
    return Fail("cannot write the output");
  }
  iconv_close(toGbk);
  iconv_close(fromGbk);
  return 0;
}
