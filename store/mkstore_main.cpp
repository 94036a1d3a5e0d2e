// tessavar-mkstore [--if-missing] PATH: creates an empty design store at PATH.
// An existing file is never touched: without --if-missing that is an error, with it a no-op.
#include <cstdio>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "store/record_store.h"

int main(int argc, char** argv) {
  bool ifMissing = argc == 3 && std::string_view(argv[1]) == "--if-missing";
  if (argc != 2 && !ifMissing) {
    std::fprintf(stderr, "usage: tessavar-mkstore [--if-missing] PATH\n");
    return 1;
  }
  std::filesystem::path path(argv[argc - 1]);
  std::error_code ec;
  if (ifMissing && std::filesystem::exists(std::filesystem::symlink_status(path, ec))) return 0;
  tessavar::store::StoreError error = tessavar::store::CreateEmptyStore(path);
  if (!error.ok()) {
    std::fprintf(stderr, "tessavar-mkstore: %s\n", error.message.c_str());
    return 1;
  }
  return 0;
}
