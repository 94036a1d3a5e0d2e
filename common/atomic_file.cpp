#include "common/atomic_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace tessavar {
namespace {

// Longest file name most Linux file systems take (NAME_MAX).
constexpr std::size_t kMaxNameBytes = 255;
// Fresh temporary names tried before giving up (each one is taken only when it did not exist).
constexpr int kNameAttempts = 100;

bool WriteAll(int fd, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// A temporary name beside path: the file name with the process id and a counter added, or a short
// hidden name when that would be longer than a file name may be.
std::string TemporaryName(const std::string& path) {
  static std::atomic<unsigned> counter{0};
  const std::string suffix = ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
  const std::filesystem::path p(path);
  if (p.filename().string().size() + suffix.size() <= kMaxNameBytes) return path + suffix;
  return (p.parent_path() / (".tessavar" + suffix)).string();
}

// Makes the rename itself durable; a folder that cannot be opened or synced changes nothing.
void SyncFolderOf(const std::string& path) {
  std::filesystem::path folder = std::filesystem::path(path).parent_path();
  if (folder.empty()) folder = ".";
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Moves from to to, failing with EEXIST when to exists.
int RenameNoReplace(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return errno;
  // A file system without the no-replace rename: a hard link is just as exclusive.
  if (::link(from.c_str(), to.c_str()) != 0) return errno;
  ::unlink(from.c_str());
  return 0;
}

}  // namespace

std::string WriteFailureReason(int error, MessageLanguage language) {
  const bool zh = language == MessageLanguage::Chinese;
  switch (error) {
    case ENOSPC: return zh ? "磁盘已满（设备上没有剩余空间）" : "the disk is full (no space left on device)";
    case EDQUOT: return zh ? "磁盘配额已用完" : "the disk quota is used up";
    case EACCES:
    case EPERM: return zh ? "没有写入权限" : "permission denied";
    case EROFS: return zh ? "文件系统是只读的" : "the file system is read-only";
    case ENOENT: return zh ? "文件夹不存在" : "the folder does not exist";
    case ENOTDIR: return zh ? "路径中有一段不是文件夹" : "a part of the path is not a folder";
    case EISDIR: return zh ? "这是一个文件夹" : "it is a folder";
    case EEXIST: return zh ? "文件已经存在" : "the file already exists";
    case ENAMETOOLONG: return zh ? "文件名太长" : "the file name is too long";
    case EIO: return zh ? "磁盘读写出错" : "input/output error";
    case EPIPE: return zh ? "输出的接收方已经关闭" : "the reader of the output has gone (broken pipe)";
    case EFBIG: return zh ? "文件太大" : "the file is too large";
    default: break;
  }
  const std::string system = std::strerror(error);
  return zh ? "写入失败（" + system + "）" : system;
}

std::optional<std::string> WriteFileAtomically(const std::string& path, std::string_view bytes,
                                               ExistingFile existing, MessageLanguage language,
                                               int* errorNumber) {
  const auto fail = [&](int error) -> std::optional<std::string> {
    if (errorNumber) *errorNumber = error;
    return path + (language == MessageLanguage::Chinese ? "：" : ": ") + WriteFailureReason(error, language);
  };
  if (errorNumber) *errorNumber = 0;
  std::string temporary;
  int fd = -1;
  for (int attempt = 0; attempt < kNameAttempts && fd < 0; ++attempt) {
    temporary = TemporaryName(path);
    // Created with the usual permissions (0666 less the umask).
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return fail(errno);
  }
  if (fd < 0) return fail(EEXIST);

  int error = 0;
  if (!WriteAll(fd, bytes) || ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0) {
    if (existing == ExistingFile::Replace) {
      if (::rename(temporary.c_str(), path.c_str()) != 0) error = errno;
    } else {
      error = RenameNoReplace(temporary, path);
    }
  }
  if (error != 0) {
    ::unlink(temporary.c_str());
    return fail(error);
  }
  SyncFolderOf(path);
  return std::nullopt;
}

FileRead ReadFileWithLimit(const std::string& path, std::size_t limit) {
  FileRead out;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    out.failure = errno == EISDIR ? FileReadFailure::Folder : FileReadFailure::CannotOpen;
    out.error = errno;
    return out;
  }
  std::string bytes;
  char buffer[65536];
  while (true) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      out.failure = errno == EISDIR ? FileReadFailure::Folder : FileReadFailure::CannotRead;
      out.error = errno;
      break;
    }
    if (n == 0) break;
    if (static_cast<std::size_t>(n) > limit - bytes.size()) {
      out.failure = FileReadFailure::TooLarge;
      break;
    }
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  if (out.failure == FileReadFailure::None) out.bytes = std::move(bytes);
  return out;
}

std::optional<std::string> WriteToStream(std::FILE* stream, std::string_view bytes, MessageLanguage language) {
  errno = 0;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), stream) == bytes.size();
  if (written && std::fflush(stream) == 0) return std::nullopt;
  const int error = errno != 0 ? errno : EIO;
  std::clearerr(stream);
  return WriteFailureReason(error, language);
}

}  // namespace tessavar
