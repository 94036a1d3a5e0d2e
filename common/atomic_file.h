// Whole files: read with a size limit, written so that a reader never sees a half-written one; and
// checked writes to an open stream. The one place that knows how a write fails and how that is told
// to the user.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace tessavar {

// The language of a failure message: the batch programs speak English, the windows and the
// store's tools Chinese.
enum class MessageLanguage { English, Chinese };

// What happens to a file already at the target path.
enum class ExistingFile {
  Replace,  // the new content takes its place in one step
  Keep,     // the write fails (with EEXIST) and the file stays as it is
};

// Why a write failed, from its errno, in the given language; a full disk (ENOSPC, EDQUOT) is
// named as such.
std::string WriteFailureReason(int error, MessageLanguage language);

// Writes bytes to a temporary file beside path (a fresh name, created exclusively), flushes it to
// the disk, then renames it over path (or, with ExistingFile::Keep, links it in only when path
// does not exist). On failure the temporary file is removed, path is untouched, and the message
// ("PATH: reason") is returned; nullopt on success. errorNumber, when given, receives the errno
// of a failure (0 on success).
std::optional<std::string> WriteFileAtomically(const std::string& path, std::string_view bytes,
                                               ExistingFile existing = ExistingFile::Replace,
                                               MessageLanguage language = MessageLanguage::English,
                                               int* errorNumber = nullptr);

// Writes bytes to an open stream and flushes it; nullopt when all of them reached it, else the
// reason (WriteFailureReason of the errno).
std::optional<std::string> WriteToStream(std::FILE* stream, std::string_view bytes,
                                         MessageLanguage language = MessageLanguage::English);

enum class FileReadFailure {
  None,
  CannotOpen,  // missing, no permission … (error holds the errno)
  Folder,      // the path names a folder
  TooLarge,    // more than the limit (also an endless device such as /dev/zero)
  CannotRead,  // a read failed part way (error holds the errno)
};

struct FileRead {
  std::optional<std::string> bytes;  // the whole file; nullopt on failure
  FileReadFailure failure = FileReadFailure::None;
  int error = 0;  // errno of CannotOpen / CannotRead
};

// Reads a whole file of at most limit bytes; reading stops once the limit is passed, so a huge or
// endless file costs no more than limit bytes of memory.
FileRead ReadFileWithLimit(const std::string& path, std::size_t limit);

}  // namespace tessavar
