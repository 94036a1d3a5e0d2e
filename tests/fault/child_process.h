// Running a piece of a test in a child process: for the kill test, and for the file tests that need
// a folder the process cannot write (root writes everywhere, so the child gives up root first) or a
// size limit on the files it writes (a full disk as the writer sees it).
#pragma once

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace tessavar::fault {

// The user the child becomes when the test runs as root: "nobody".
inline constexpr uid_t kUnprivilegedId = 65534;

struct ChildLimits {
  bool withoutRoot = false;  // give up root, so that file permissions apply
  long maxFileBytes = -1;    // RLIMIT_FSIZE; a write beyond it fails (EFBIG), as on a full disk
};

// Runs f() in a child process and returns the text it produced; "child failed" when the child did
// not finish normally.
template <class F>
std::string RunInChild(const ChildLimits& limits, F&& f) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return "child failed: pipe";
  const pid_t pid = ::fork();
  if (pid < 0) return "child failed: fork";
  if (pid == 0) {
    ::close(pipeFds[0]);
    if (limits.withoutRoot && ::geteuid() == 0) {
      if (::setgid(kUnprivilegedId) != 0 || ::setuid(kUnprivilegedId) != 0) ::_exit(3);
    }
    if (limits.maxFileBytes >= 0) {
      ::signal(SIGXFSZ, SIG_IGN);
      const rlimit r{static_cast<rlim_t>(limits.maxFileBytes), static_cast<rlim_t>(limits.maxFileBytes)};
      if (::setrlimit(RLIMIT_FSIZE, &r) != 0) ::_exit(4);
    }
    const std::string out = f();
    size_t done = 0;
    while (done < out.size()) {
      const ssize_t n = ::write(pipeFds[1], out.data() + done, out.size() - done);
      if (n <= 0) ::_exit(5);
      done += static_cast<size_t>(n);
    }
    ::_exit(0);
  }
  ::close(pipeFds[1]);
  std::string out;
  char buf[4096];
  ssize_t n;
  while ((n = ::read(pipeFds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
  ::close(pipeFds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "child failed";
  return out;
}

// A folder of its own under the system's temporary folder (open to every user, so that a child
// without root can reach it), removed afterwards.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tessavar-fault-XXXXXX").string();
    path = ::mkdtemp(pattern.data());
    std::filesystem::permissions(path, std::filesystem::perms::all);
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::permissions(path, std::filesystem::perms::all, ec);
    std::filesystem::remove_all(path, ec);
  }
  std::string path;
};

}  // namespace tessavar::fault
