#include "store/calibration_table.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "tests/fixtures/store_assertions.h"

namespace tessavar::store {
namespace {
namespace fs = std::filesystem;

struct StoreWithRecords : ::testing::Test {
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "tessavar-cal-XXXXXX").string();
    folder = mkdtemp(pattern.data());
    path = StorePathIn(folder);
    ASSERT_STORE_OK(CreateEmptyStore(path));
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
  void TearDown() override { fs::remove_all(folder); }
  fs::path folder, path;
  Bookmark first = 0, second = 0;
};

TEST_F(StoreWithRecords, FactorsTravelWithTheirRecordAndTheClassicTableStaysAsItWas) {
  CalibrationFactors f;
  // A classic store has no factors table: every record reads the defaults, and saving defaults
  // leaves the file as it was.
  EXPECT_STORE_OK(LoadCalibration(path, first, f));
  EXPECT_TRUE(f.IsDefault());
  const auto before = fs::last_write_time(path);
  const auto size = fs::file_size(path);
  EXPECT_STORE_OK(SaveCalibration(path, first, {}));
  EXPECT_EQ(fs::file_size(path), size);
  EXPECT_EQ(fs::last_write_time(path), before);
  EXPECT_EQ(LastRecord(path), second);

  const CalibrationFactors calibrated{1.05, 0.9, 1.2, 0.3, 1.4};
  ASSERT_STORE_OK(SaveCalibration(path, second, calibrated));
  EXPECT_STORE_OK(LoadCalibration(path, second, f));
  EXPECT_EQ(f, calibrated);
  EXPECT_STORE_OK(LoadCalibration(path, first, f));
  EXPECT_TRUE(f.IsDefault());

  // The record set still opens and reads both records with their 53 texts.
  DesignRecordStore s;
  ASSERT_STORE_OK(s.Open(path));
  EXPECT_EQ(s.RecordCount(), 2);
  s.Close();

  // Defaults remove the row.
  ASSERT_STORE_OK(SaveCalibration(path, second, {}));
  f = calibrated;
  EXPECT_STORE_OK(LoadCalibration(path, second, f));
  EXPECT_TRUE(f.IsDefault());
}

TEST_F(StoreWithRecords, ModelTravelsWithItsRecordInItsOwnTable) {
  CalcModel m = CalcModel::Consistent;
  // A store never saved with another model: every record reads classic, and saving classic leaves
  // the file untouched.
  EXPECT_STORE_OK(LoadModel(path, first, m));
  EXPECT_EQ(m, CalcModel::Classic);
  const auto size = fs::file_size(path);
  const auto before = fs::last_write_time(path);
  EXPECT_STORE_OK(SaveModel(path, first, CalcModel::Classic));
  EXPECT_EQ(fs::file_size(path), size);
  EXPECT_EQ(fs::last_write_time(path), before);

  ASSERT_STORE_OK(SaveModel(path, second, CalcModel::Consistent));
  ASSERT_STORE_OK(SaveCalibration(path, second, CalibrationFactors{1.1, 1, 1, 0, 1}));
  EXPECT_STORE_OK(LoadModel(path, second, m));
  EXPECT_EQ(m, CalcModel::Consistent);
  EXPECT_STORE_OK(LoadModel(path, first, m));
  EXPECT_EQ(m, CalcModel::Classic);

  // The record set keeps its columns and records; the factors are beside, not mixed in.
  DesignRecordStore s;
  ASSERT_STORE_OK(s.Open(path));
  EXPECT_EQ(s.RecordCount(), 2);
  s.Close();
  CalibrationFactors f;
  EXPECT_STORE_OK(LoadCalibration(path, second, f));
  EXPECT_EQ(f.phi, 1.1);

  // Back to classic removes the row.
  ASSERT_STORE_OK(SaveModel(path, second, CalcModel::Classic));
  EXPECT_STORE_OK(LoadModel(path, second, m));
  EXPECT_EQ(m, CalcModel::Classic);
  EXPECT_EQ(SaveModel(folder / "none.mdb", first, CalcModel::Consistent).kind, StoreErrorKind::Missing);
}

TEST_F(StoreWithRecords, MissingStoreIsReported) {
  CalibrationFactors f{1.1, 1, 1, 0, 1};
  EXPECT_EQ(SaveCalibration(folder / "none.mdb", first, f).kind, StoreErrorKind::Missing);
  EXPECT_EQ(LoadCalibration(folder / "none.mdb", first, f).kind, StoreErrorKind::Missing);
  EXPECT_TRUE(f.IsDefault());
  EXPECT_EQ(LastRecord(folder / "none.mdb"), std::nullopt);
}

TEST_F(StoreWithRecords, ReadOnlyStoreIsReported) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes read-only files";
  fs::permissions(path, fs::perms::owner_read);
  const StoreError e = SaveCalibration(path, first, {1.1, 1, 1, 0, 1});
  EXPECT_FALSE(e.ok());
  EXPECT_FALSE(e.message.empty());
}

}  // namespace
}  // namespace tessavar::store
