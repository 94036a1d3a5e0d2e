#include "engine/file_sheet_port.h"

#include <cstdio>

namespace tessavar {

FileSheetPort::FileSheetPort(std::string folder) : folder_(std::move(folder)) {}

std::string FileSheetPort::PathOf(const std::string& file) const {
  if (folder_.empty()) return file;
  return folder_.back() == '/' ? folder_ + file : folder_ + "/" + file;
}

void FileSheetPort::CloseAll() { channels_.CloseAll(); }

bool FileSheetPort::OpenForWrite(int n, const std::string& file) {
  return channels_.Open(n, PathOf(file), false);
}

bool FileSheetPort::IsOpen(int n) const { return channels_.IsOpen(n); }

bool FileSheetPort::Write(int n, std::string_view text) { return channels_.Write(n, text); }

std::optional<std::string> FileSheetPort::ReadAll(const std::string& file) {
  const std::string path = PathOf(file);
  // Opened for appending first, as the classic program did, so that a missing file is created empty.
  std::FILE* f = std::fopen(path.c_str(), "ab");
  if (!f) return std::nullopt;
  std::fclose(f);
  return ReadGbkFile(path);
}

}  // namespace tessavar
