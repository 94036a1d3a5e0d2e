/*
 * Tests the atomic writer, the write-failure wording, stream writing and size-limited reading.
 * Each fixture test works in a fresh folder, so any temporary file the writer leaves behind shows
 * up in FileCount. The write tests check the content on disk, the errno passed back, the message
 * text in both languages, and that only the target entry remains. The read test covers a file
 * exactly at the limit, one byte over, an endless device, a folder and a missing file.
 */
#include "common/atomic_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace tessavar {
namespace {

namespace fs = std::filesystem;

class AtomicFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Named by process id so separate test processes never share a folder; the remove_all first
    // clears anything left by an earlier run with the same id.
    dir_ = fs::temp_directory_path() / ("tessavar-atomic-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string PathOf(const std::string& name) const { return (dir_ / name).string(); }
  static std::string Content(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Only the named files: no temporary file is left beside them.
  std::size_t FileCount() const {
    // Counts every entry, folders included: after the failed write into "folder" the one entry is
    // that folder itself.
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()));
  }
  fs::path dir_;
};

TEST_F(AtomicFileTest, ReplacesTheFileAndLeavesNothingBeside) {
  const std::string path = PathOf("out.txt");
  ASSERT_EQ(WriteFileAtomically(path, "old"), std::nullopt);
  // An explicit length of 9 keeps the bytes after the embedded NUL, so the writer must treat the
  // content as binary and not stop at the NUL.
  ASSERT_EQ(WriteFileAtomically(path, std::string("new\0bytes", 9)), std::nullopt);
  EXPECT_EQ(Content(path), std::string("new\0bytes", 9));
  EXPECT_EQ(FileCount(), 1u);
}

TEST_F(AtomicFileTest, KeepExistingFailsWithoutTouchingTheFile) {
  const std::string path = PathOf("store.mdb");
  // Keep only refuses when the file exists, so this first write into an empty folder succeeds.
  ASSERT_EQ(WriteFileAtomically(path, "first", ExistingFile::Keep), std::nullopt);
  int error = 0;
  const auto failure = WriteFileAtomically(path, "second", ExistingFile::Keep, MessageLanguage::English, &error);
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(error, EEXIST);
  EXPECT_EQ(*failure, path + ": the file already exists");
  EXPECT_EQ(Content(path), "first");
  EXPECT_EQ(FileCount(), 1u);
}

TEST_F(AtomicFileTest, FailuresNameThePathAndTheReason) {
  int error = 0;
  const std::string missing = PathOf("no-folder/out.txt");
  EXPECT_EQ(WriteFileAtomically(missing, "x", ExistingFile::Replace, MessageLanguage::English, &error),
            missing + ": the folder does not exist");
  EXPECT_EQ(error, ENOENT);
  // A folder where the file should go: the rename fails and the temporary file goes again.
  fs::create_directory(PathOf("folder"));
  // Only the start is pinned: the path followed by a full-width colon, which the Chinese message
  // uses in place of ": ".
  EXPECT_TRUE(WriteFileAtomically(PathOf("folder"), "x", ExistingFile::Replace, MessageLanguage::Chinese, &error)
                  ->starts_with(PathOf("folder") + "："));
  EXPECT_EQ(error, EISDIR);
  EXPECT_EQ(FileCount(), 1u);
}

TEST(WriteFailureReason, NamesAFullDiskInBothLanguages) {
  EXPECT_EQ(WriteFailureReason(ENOSPC, MessageLanguage::English), "the disk is full (no space left on device)");
  EXPECT_EQ(WriteFailureReason(ENOSPC, MessageLanguage::Chinese), "磁盘已满（设备上没有剩余空间）");
  EXPECT_EQ(WriteFailureReason(EDQUOT, MessageLanguage::Chinese), "磁盘配额已用完");
  // Anything without words of its own keeps the system's text.
  EXPECT_EQ(WriteFailureReason(ETXTBSY, MessageLanguage::English), std::strerror(ETXTBSY));
}

TEST(WriteToStream, AFullDeviceIsReportedNotSwallowed) {
  std::FILE* full = std::fopen("/dev/full", "wb");
  if (!full) GTEST_SKIP() << "no /dev/full on this system";
  // Larger than the stream's buffer, and small enough to sit in it: both fail.
  EXPECT_EQ(WriteToStream(full, std::string(1 << 16, 'x')), "the disk is full (no space left on device)");
  // The stream is still used after the first failure, and a write small enough to stay buffered
  // must still report the full disk, so the buffered bytes have to reach the device before
  // WriteToStream returns.
  EXPECT_EQ(WriteToStream(full, "x\n"), "the disk is full (no space left on device)");
  std::fclose(full);
  std::FILE* null = std::fopen("/dev/null", "wb");
  ASSERT_NE(null, nullptr);
  // std::nullopt is the success result.
  EXPECT_EQ(WriteToStream(null, "x\n"), std::nullopt);
  std::fclose(null);
}

TEST_F(AtomicFileTest, ReadingStopsAtTheLimit) {
  const std::string path = PathOf("limits.ini");
  ASSERT_EQ(WriteFileAtomically(path, "12345"), std::nullopt);
  // A file of exactly the limit is read whole, so the limit is inclusive; one byte less fails
  // below.
  EXPECT_EQ(ReadFileWithLimit(path, 5).bytes, "12345");
  EXPECT_EQ(ReadFileWithLimit(path, 4).failure, FileReadFailure::TooLarge);
  // An endless device ends promptly instead of filling the memory.
  EXPECT_EQ(ReadFileWithLimit("/dev/zero", 1 << 20).failure, FileReadFailure::TooLarge);
  EXPECT_EQ(ReadFileWithLimit(dir_.string(), 1 << 20).failure, FileReadFailure::Folder);
  // A missing file reports CannotOpen with the errno kept and no bytes at all, not an empty
  // string.
  const FileRead missing = ReadFileWithLimit(PathOf("none"), 1 << 20);
  EXPECT_EQ(missing.failure, FileReadFailure::CannotOpen);
  EXPECT_EQ(missing.error, ENOENT);
  EXPECT_FALSE(missing.bytes.has_value());
}

}  // namespace
}  // namespace tessavar
