/*
 * Keeps sheet files in memory. Text written to an open channel is passed through
 * AppendUtf8ThroughGbk into that channel's pending buffer, and it joins the file's bytes only on
 * Close. A file opened for write therefore reads empty until its channel closes. FileBytes returns
 * the stored text converted by Utf8ToGbk.
 */
#include "batch/memory_sheet_files.h"

#include "common/gbk_text.h"

namespace tessavar {

namespace {

// Room a channel starts with: a design sheet is about 2.7 kB, so it is written without a regrowth.
constexpr std::size_t kSheetBytes = 4096;

}  // namespace

void MemorySheetFiles::Close(int n) {
  const auto it = channels_.find(n);
  if (it == channels_.end()) return;
  std::string& bytes = files_[it->second.file];
  // An empty file takes the pending buffer by swap, without copying it.
  if (bytes.empty()) {
    bytes.swap(it->second.pending);
  } else {
    bytes += it->second.pending;
  }
  channels_.erase(it);
}

void MemorySheetFiles::CloseAll() {
  while (!channels_.empty()) Close(channels_.begin()->first);
}

bool MemorySheetFiles::OpenForWrite(int n, const std::string& file) {
  // Reopening a channel first closes it, so its pending text lands in its old file.
  Close(n);
  files_[file].clear();
  Channel& channel = channels_[n] = Channel{file, {}};
  channel.pending.reserve(kSheetBytes);
  return true;
}

bool MemorySheetFiles::IsOpen(int n) const { return channels_.count(n) != 0; }

bool MemorySheetFiles::Write(int n, std::string_view text) {
  const auto it = channels_.find(n);
  if (it == channels_.end()) return false;
  AppendUtf8ThroughGbk(text, it->second.pending);
  return true;
}

std::optional<std::string> MemorySheetFiles::ReadAll(const std::string& file) { return files_[file]; }

std::optional<std::string> MemorySheetFiles::FileBytes(const std::string& file) const {
  const auto it = files_.find(file);
  if (it == files_.end()) return std::nullopt;
  return Utf8ToGbk(it->second).bytes;
}

}  // namespace tessavar
