// Replays every input the fuzzers were seeded with or once failed on (fuzz/corpus/<target>/ and
// fuzz/regression/<target>/) through the same target code, in the normal build.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "fuzz/fuzz_entry.h"

namespace tessavar::fault {
namespace {

namespace fs = std::filesystem;
using Entry = int (*)(const uint8_t*, size_t);

// Feeds each file in the target's corpus folder, then its regression folder, to the entry point,
// which must return 0 for every input. A missing folder is skipped, and the file count is returned
// so that callers can tell an empty replay from a passing one.
int Replay(const std::string& target, Entry entry) {
  int count = 0;
  for (const char* kind : {"corpus", "regression"}) {
    const fs::path folder = fs::path(TESSAVAR_FUZZ_DIR) / kind / target;
    if (!fs::is_directory(folder)) continue;
    for (const auto& file : fs::directory_iterator(folder)) {
      std::ifstream in(file.path(), std::ios::binary);
      const std::string bytes{std::istreambuf_iterator<char>(in), {}};
      SCOPED_TRACE(file.path().string());
      EXPECT_EQ(entry(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 0);
      ++count;
    }
  }
  return count;
}

// Requiring a count above zero makes a target with no stored inputs fail instead of passing with
// nothing replayed.
TEST(FuzzRegression, NumericText) { EXPECT_GT(Replay("numeric_text", fuzz::NumericText), 0); }
TEST(FuzzRegression, DesignFile) { EXPECT_GT(Replay("design_file", fuzz::DesignFile), 0); }
TEST(FuzzRegression, DesignRun) { EXPECT_GT(Replay("design_run", fuzz::DesignRun), 0); }
TEST(FuzzRegression, FindCriteria) { EXPECT_GT(Replay("find_criteria", fuzz::FindCriteria), 0); }
TEST(FuzzRegression, BenchCsv) { EXPECT_GT(Replay("bench_csv", fuzz::BenchCsv), 0); }

}  // namespace
}  // namespace tessavar::fault
