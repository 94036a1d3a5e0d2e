#include "common/gbk_text.h"

#include "common/atomic_file.h"
#include "common/utf8.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace tessavar {
namespace {

// glibc's CP936 table: GBK with "€" as the single byte 0x80.
constexpr const char* kGbk = "CP936";
constexpr const char* kReplacement = "\xEF\xBF\xBD";  // U+FFFD

class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (ok()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // Converts as much as it can; returns the number of input bytes consumed and leaves errno
  // as iconv set it (0 when everything went through).
  size_t Run(std::string_view in, std::string& out) {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char* inPtr = const_cast<char*>(in.data());
    size_t inLeft = in.size();
    errno = 0;
    while (inLeft > 0) {
      char buffer[4096];
      char* outPtr = buffer;
      size_t outLeft = sizeof buffer;
      const size_t result = iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft);
      out.append(buffer, static_cast<size_t>(outPtr - buffer));
      if (result != static_cast<size_t>(-1)) {
        errno = 0;
        continue;
      }
      if (errno != E2BIG) break;
    }
    if (inLeft == 0) errno = 0;
    return in.size() - inLeft;
  }

 private:
  iconv_t cd_;
};

// One converter per direction and thread, opened on first use: opening one loads glibc's tables,
// which costs more than converting a sheet line. Each Run starts from the initial state.
Converter& ToGbk() {
  thread_local Converter converter(kGbk, "UTF-8");
  return converter;
}

Converter& FromGbk() {
  thread_local Converter converter("UTF-8", kGbk);
  return converter;
}

// A conversion result of one character looked up in a table: its bytes in the other encoding.
struct Known {
  uint8_t state = 0;  // 0 not converted yet, 1 converted, 2 the other side has no such character
  uint8_t size = 0;   // bytes in text
  char text[4] = {};
};

// A table by key (a code point, or GBK bytes as lead << 9 | 0x100 | trail) in blocks of 512
// entries, a block made on first use (a sheet touches a few).
class KnownTable {
 public:
  Known& operator[](uint32_t key) {
    std::unique_ptr<Known[]>& block = blocks_[key >> 9];
    if (!block) block = std::make_unique<Known[]>(512);
    return block[key & 511];
  }

 private:
  std::array<std::unique_ptr<Known[]>, (0x10FFFF >> 9) + 1> blocks_;
};

// Converts one character with glibc and remembers the result.
void Fill(Known& k, Converter& converter, std::string_view in) {
  std::string out;
  const bool done = converter.ok() && converter.Run(in, out) == in.size() && errno == 0;
  if (done && out.size() <= sizeof k.text) {
    k.state = 1;
    k.size = static_cast<uint8_t>(out.size());
    std::copy(out.begin(), out.end(), k.text);
  } else {
    k.state = 2;
  }
}

// GBK bytes of one UTF-8 character (code point cp) as glibc converts it, looked up once per
// character and thread; state 2 when GBK cannot hold it.
KnownTable& GbkTable() {
  thread_local KnownTable known;
  return known;
}

const Known& GbkOf(KnownTable& known, std::string_view utf8Char, uint32_t cp) {
  Known& k = known[cp];
  if (k.state == 0) Fill(k, ToGbk(), utf8Char);
  return k;
}

// The GBK character at the start of a text (its first byte not ASCII) as glibc decodes it, with
// its length in bytes (0 when it does not decode). A GBK character has one or two bytes, so the
// first two decide; looked up once per pair and thread.
using Utf8Tables = KnownTable[2];  // by length: the first byte alone, the first two

Utf8Tables& Utf8Table() {
  thread_local KnownTable known[2];
  return known;
}

const Known& CharAt(Utf8Tables& known, std::string_view gbk, size_t* bytes) {
  const uint32_t key = static_cast<uint32_t>(static_cast<uint8_t>(gbk[0])) << 9 |
                       (gbk.size() >= 2 ? 0x100u | static_cast<uint8_t>(gbk[1]) : 0u);
  Known& one = known[0][key >> 9];
  if (one.state == 0) Fill(one, FromGbk(), gbk.substr(0, 1));
  *bytes = 1;
  if (one.state == 1 || gbk.size() < 2) return one;
  Known& two = known[1][key];
  if (two.state == 0) Fill(two, FromGbk(), gbk.substr(0, 2));
  *bytes = 2;
  return two;
}

// Length of the well-formed UTF-8 sequence at the start of s, 0 when it is not one; *codePoint is
// its scalar value.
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

void AppendUtf8AsGbk(std::string_view utf8, std::string& out, std::string* firstUnencodable) {
  KnownTable& table = GbkTable();
  std::string_view rest = utf8;
  while (!rest.empty()) {
    // ASCII is the same in GBK.
    size_t ascii = 0;
    while (ascii < rest.size() && static_cast<uint8_t>(rest[ascii]) < 0x80) ++ascii;
    out.append(rest.data(), ascii);
    rest.remove_prefix(ascii);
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
    const Known* gbk = length == 0 ? nullptr : &GbkOf(table, rest.substr(0, length), cp);
    if (gbk != nullptr && gbk->state == 1) {
      out.append(gbk->text, gbk->size);
    } else {
      // A character GBK cannot hold, or bytes that are not UTF-8.
      if (firstUnencodable != nullptr && firstUnencodable->empty()) {
        *firstUnencodable = length == 0 ? std::string(kReplacement) : std::string(rest.substr(0, length));
      }
      out += '?';
    }
    rest.remove_prefix(length == 0 ? 1 : length);
  }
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
  Utf8Tables& tables = Utf8Table();
  std::string_view rest = gbk;
  while (!rest.empty()) {
    size_t ascii = 0;
    while (ascii < rest.size() && static_cast<uint8_t>(rest[ascii]) < 0x80) ++ascii;
    out.append(rest.data(), ascii);
    rest.remove_prefix(ascii);
    if (rest.empty()) break;
    size_t bytes = 0;
    const Known& c = CharAt(tables, rest, &bytes);
    if (c.state != 1) {
      out += kReplacement;
      rest.remove_prefix(BadGbkLength(rest));
    } else {
      out.append(c.text, c.size);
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
