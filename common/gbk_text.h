// GBK text files with CR LF line ends, as the classic program wrote them.
//
// The program works in UTF-8; every file it reads or writes for the sheet is GBK (code page 936).
#pragma once

#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace tessavar {

struct GbkEncoding {
  std::string bytes;            // the GBK bytes
  std::string firstUnencodable; // UTF-8 of the first character GBK cannot hold; empty when none
};

// UTF-8 to GBK; each character GBK cannot hold (also outside the BMP) becomes one "?".
// Invalid UTF-8 bytes become "?" as well.
GbkEncoding Utf8ToGbk(std::string_view utf8);
// The same GBK bytes appended to out; firstUnencodable (when given and still empty) receives the
// first character GBK cannot hold.
void AppendUtf8AsGbk(std::string_view utf8, std::string& out, std::string* firstUnencodable = nullptr);

// GBK to UTF-8; a byte sequence that is not GBK becomes U+FFFD.
std::string GbkToUtf8(std::string_view gbk);

// Reads a whole GBK file and decodes it; nullopt when the file cannot be read.
std::optional<std::string> ReadGbkFile(const std::string& path);

// Writes text as GBK, replacing the file atomically (temporary file beside it, then rename).
bool WriteGbkFileAtomic(const std::string& path, std::string_view utf8);

// Numbered file channels ("Open ... For Output As #9"): text written to a channel is complete in
// the file once the channel is closed. Writes are GBK; Print ends each line with CR LF.
class TextChannels {
 public:
  TextChannels() = default;
  TextChannels(const TextChannels&) = delete;
  TextChannels& operator=(const TextChannels&) = delete;
  ~TextChannels();

  // Opens path for writing as channel n, replacing its content (append=false) or adding to it.
  // A channel already open under n is closed first. false when the file cannot be opened.
  bool Open(int n, const std::string& path, bool append);
  bool IsOpen(int n) const;
  // Writes text (UTF-8) to channel n; false when the channel is not open or the write fails.
  bool Write(int n, std::string_view utf8);
  void Close(int n);
  void CloseAll();

 private:
  std::map<int, std::FILE*> files_;
};

}  // namespace tessavar
