// tessavar-mkstore [--if-missing] PATH: creates an empty design store at PATH.
// An existing file is never touched: without --if-missing that is an error, with it a no-op.
#include <cstdio>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "common/version.h"
#include "store/record_store.h"

namespace {

constexpr const char* kUsage = "usage: tessavar-mkstore [--if-missing] [--] PATH\n";

// Prints the problem with the offending argument, printed by length because a string_view need not
// end in a zero byte. Then prints the usage line and returns exit status 1.
int Usage(const char* problem = nullptr, std::string_view what = {}) {
  if (problem) std::fprintf(stderr, "tessavar-mkstore: %s \"%.*s\"\n", problem, int(what.size()), what.data());
  std::fputs(kUsage, stderr);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  bool ifMissing = false;
  const char* pathText = nullptr;
  bool optionsEnded = false;
  // Options are recognised only until "--". After it, every argument is taken as the path.
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (!optionsEnded && (arg == "--help" || arg == "-h")) {
      std::fputs(kUsage, stdout);
      std::fputs("Creates an empty design store (SQLite, table 用户数据 with its 53 columns) at PATH, the file\n"
                 "the program's data manager and tessavar-calc --store read (vokt.mdb beside the programs).\n"
                 "An existing file is never touched.\n\n"
                 "  --if-missing  do nothing, successfully, when PATH exists\n"
                 "  --            the next argument is PATH even if it starts with \"-\"\n"
                 "  -h, --help    show this help and end\n"
                 "  --version     show the version and end\n\n"
                 "Exit status: 0 the store was made (or PATH exists, with --if-missing), 1 a usage error or\n"
                 "the store cannot be made (the reason on standard error).\n",
                 stdout);
      return 0;
    }
    if (!optionsEnded && arg == "--version") {
      std::printf("tessavar-mkstore %s\n", tessavar::kVersion);
      return 0;
    }
    if (!optionsEnded && arg == "--if-missing") {
      ifMissing = true;
    } else if (!optionsEnded && arg == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
      return Usage("unknown option", arg);
    } else if (pathText) {
      return Usage("one path only, not also", arg);
    } else {
      pathText = argv[i];
    }
  }
  // With no path at all, only the usage line is printed.
  if (!pathText) return Usage();
  std::filesystem::path path(pathText);
  std::error_code ec;
  // symlink_status makes a dangling symlink count as existing instead of following it. If the
  // status cannot be read, ec absorbs the error and exists is false, leaving the decision to
  // CreateEmptyStore.
  if (ifMissing && std::filesystem::exists(std::filesystem::symlink_status(path, ec))) return 0;
  // CreateEmptyStore refuses an existing file itself. So without --if-missing an existing path
  // ends here with its "already exists" message and status 1.
  tessavar::store::StoreError error = tessavar::store::CreateEmptyStore(path);
  // Another program may have made it in the meantime; with --if-missing that is success as well.
  if (!error.ok() && ifMissing && std::filesystem::exists(std::filesystem::symlink_status(path, ec))) return 0;
  if (!error.ok()) {
    std::fprintf(stderr, "tessavar-mkstore: %s\n", error.message.c_str());
    return 1;
  }
  return 0;
}
