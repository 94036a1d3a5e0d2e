// Runs a shell command as a script would and keeps what it printed and how it ended.
#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace tessavar::fixtures {

struct Outcome {
  int code = -1;  // exit status; -1 when the command did not end normally
  std::string out, err;
};

inline std::string Slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline Outcome Shell(const std::string& command) {
  namespace fs = std::filesystem;
  const fs::path errPath = fs::temp_directory_path() / ("tessavar-test-err-" + std::to_string(::getpid()));
  Outcome o;
  std::FILE* p = ::popen((command + " 2>" + errPath.string()).c_str(), "r");
  if (!p) return o;
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) o.out.append(buf, n);
  const int status = ::pclose(p);
  o.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  o.err = Slurp(errPath);
  fs::remove(errPath);
  return o;
}

#ifdef TESSAVAR_CALC
// The built batch command with the given arguments.
inline Outcome Calc(const std::string& args) { return Shell(std::string(TESSAVAR_CALC) + " " + args); }
#endif

}  // namespace tessavar::fixtures
