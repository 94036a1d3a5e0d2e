/*
 * Checks that per-record grades, saved and loaded by bookmark through SaveGrades and LoadGrades,
 * sit beside the design records without changing them. The test builds a store with two records
 * and takes their bookmarks, then shows that a store without grades reads empty grades, that
 * saving empty grades leaves the file's size and write time unchanged, and that clearing a
 * record's grades gives the empty value again.
 */
#include "store/grade_table.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "tests/fixtures/store_assertions.h"

namespace tessavar::store {
namespace {
namespace fs = std::filesystem;

TEST(GradeTable, GradesTravelWithTheirRecordAndAClassicStoreStaysAsItWas) {
  std::string pattern = (fs::temp_directory_path() / "tessavar-grades-XXXXXX").string();
  const fs::path folder = mkdtemp(pattern.data());
  const fs::path path = StorePathIn(folder);
  ASSERT_STORE_OK(CreateEmptyStore(path));
  Bookmark first = 0, second = 0;
  {
    DesignRecordStore s;
    ASSERT_STORE_OK(s.Open(path));
    for (const char* number : {"1", "2"}) {
      DesignRecord r;
      r.Set("编号", number);
      ASSERT_STORE_OK(s.AddNew());
      ASSERT_STORE_OK(s.Update(r));
    }
    ASSERT_STORE_OK(s.MoveFirst());
    first = *s.GetBookmark();
    ASSERT_STORE_OK(s.MoveNext());
    second = *s.GetBookmark();
  }
  // Starting from non-empty grades proves the next load overwrites them with empty ones rather
  // than leaving them.
  RecordGrades g{"x", "y"};
  // No table yet: no record names a grade, and saving none leaves the file untouched.
  EXPECT_STORE_OK(LoadGrades(path, first, g));
  EXPECT_EQ(g, RecordGrades{});
  const auto size = fs::file_size(path);
  const auto before = fs::last_write_time(path);
  EXPECT_STORE_OK(SaveGrades(path, first, {}));
  EXPECT_EQ(fs::file_size(path), size);
  EXPECT_EQ(fs::last_write_time(path), before);

  const RecordGrades named{"Y35", "电化石墨"};
  ASSERT_STORE_OK(SaveGrades(path, second, named));
  EXPECT_STORE_OK(LoadGrades(path, second, g));
  EXPECT_EQ(g, named);
  EXPECT_STORE_OK(LoadGrades(path, first, g));
  EXPECT_EQ(g, RecordGrades{});
  // Clearing both grades removes the row.
  ASSERT_STORE_OK(SaveGrades(path, second, {}));
  EXPECT_STORE_OK(LoadGrades(path, second, g));
  EXPECT_EQ(g, RecordGrades{});

  // The classic record set still reads its records.
  DesignRecordStore s;
  ASSERT_STORE_OK(s.Open(path));
  ASSERT_STORE_OK(s.MoveFirst());
  fs::remove_all(folder);
}

}  // namespace
}  // namespace tessavar::store
