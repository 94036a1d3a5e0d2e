/*
 * Exercises MemorySheetFiles, which keeps files in memory and writes to them through numbered
 * channels. Text written to a channel reaches its file only when CloseAll runs. Opening a channel
 * for write empties the file at once, and reopening an open channel closes it first. Files are
 * stored in GBK, so a character GBK cannot hold reads back as a question mark.
 */
#include "batch/memory_sheet_files.h"

#include <gtest/gtest.h>

namespace tessavar {
namespace {

TEST(MemorySheetFiles, TextIsInTheFileOnlyOnceClosed) {
  MemorySheetFiles f;
  EXPECT_EQ(f.ReadAll("vokt1.tmp"), "");  // a missing file is created empty
  EXPECT_EQ(f.FileBytes("vokt1.tmp"), "");
  // vokt1 now exists because ReadAll created it, while vokt2 was never touched and so has no bytes
  // at all.
  EXPECT_FALSE(f.FileBytes("vokt2.tmp"));
  EXPECT_FALSE(f.Write(9, "x"));           // not open

  ASSERT_TRUE(f.OpenForWrite(9, "vokt1.tmp"));
  EXPECT_TRUE(f.IsOpen(9));
  EXPECT_TRUE(f.Write(9, "额定数据\r\n"));
  EXPECT_EQ(f.ReadAll("vokt1.tmp"), "");   // still on the channel
  f.CloseAll();
  EXPECT_FALSE(f.IsOpen(9));
  EXPECT_EQ(f.ReadAll("vokt1.tmp"), "额定数据\r\n");
  EXPECT_EQ(f.FileBytes("vokt1.tmp"), "\xB6\xEE\xB6\xA8\xCA\xFD\xBE\xDD\r\n");  // GBK
}

TEST(MemorySheetFiles, OpeningForWriteReplaces) {
  MemorySheetFiles f;
  f.OpenForWrite(10, "vokt2.tmp");
  f.Write(10, "old\r\n");
  f.CloseAll();
  f.OpenForWrite(10, "vokt2.tmp");
  EXPECT_EQ(f.ReadAll("vokt2.tmp"), "");   // emptied at once
  f.Write(10, "new");
  f.OpenForWrite(10, "vokt2.tmp");         // reopening the channel closes it first
  f.Write(10, "newer");
  f.CloseAll();
  EXPECT_EQ(f.ReadAll("vokt2.tmp"), "newer");
}

TEST(MemorySheetFiles, CharactersGbkCannotHoldBecomeQuestionMarks) {
  MemorySheetFiles f;
  f.OpenForWrite(9, "vokt1.tmp");
  f.Write(9, "M\xF0\x9F\x98\x80 €");
  f.CloseAll();
  EXPECT_EQ(f.ReadAll("vokt1.tmp"), "M? €");
}

}  // namespace
}  // namespace tessavar
