/*
 * Checks the recording surface that stands in for a screen, and the file port that keeps sheet
 * files in a folder. SummaryText joins prints into lines: a print with true ends its line, and
 * each SetForeColor adds a colour marker line. The operation list keeps every call, Clear
 * included. The file port writes text as GBK bytes and reads them back as the same UTF-8 text.
 */
#include <gtest/gtest.h>

#include "tests/engine/engine_rig.h"

namespace tessavar::testing {
namespace {

TEST(RecordingSurface, SummaryMarksEachColourChangeAndForgetsClearedText) {
  RecordingSurface s;
  s.Print("gone", true);
  s.Clear();
  s.Print("", true);
  s.Print("a", false);
  s.Print("b", true);
  s.SetForeColor({0, 0, 255});
  s.Print("blue", true);
  s.SetForeColor({0, 0, 0});
  s.Print("black", true);
  s.Print("open", false);
  EXPECT_EQ(s.SummaryText(), "\nab\n[color 0,0,255]\nblue\n[color 0,0,0]\nblack\nopen\n");
  EXPECT_EQ(s.Ops().size(), 10u);  // the cleared print is still an operation
}

// Forgetting the operations keeps the lines since the last Clear, an open one too, and the next
// prints read back as their own.
TEST(RecordingSurface, ForgettingOperationsKeepsTheLines) {
  RecordingSurface s;
  s.Print("before", true);
  s.Clear();
  s.Print("kept", true);
  s.Print("op", false);
  s.ForgetOps();
  EXPECT_TRUE(s.Ops().empty());
  s.Print("en", true);
  s.Print("new", true);
  ASSERT_EQ(s.Ops().size(), 2u);
  EXPECT_EQ(s.TextOf(s.Ops()[0]), "en");
  EXPECT_EQ(s.TextOf(s.Ops()[1]), "new");
  // The line list joins "op" and "en" into "open" even though the operations before ForgetOps are
  // gone, while TextOf still gives each new print only its own text.
  EXPECT_EQ(s.LineTexts(), (std::vector<std::string>{"kept", "open", "new"}));
  s.ForgetOps();
  s.Clear();
  s.Print("x", false);
  EXPECT_EQ(s.LineTexts(), std::vector<std::string>{"x"});
}

TEST(FileSheetPort, ReadAllCreatesMissingFileAndDecodesGbk) {
  TempFolder folder;
  FileSheetPort files(folder.path);
  // A missing file reads as empty text rather than as a failure, and the read creates it.
  EXPECT_EQ(files.ReadAll("vokt2.tmp"), std::optional<std::string>(""));
  EXPECT_TRUE(std::filesystem::exists(folder.path + "/vokt2.tmp"));
  ASSERT_TRUE(files.OpenForWrite(9, "vokt1.tmp"));
  EXPECT_TRUE(files.Write(9, "转矩 €\r\n"));
  files.CloseAll();
  EXPECT_FALSE(files.IsOpen(9));
  EXPECT_EQ(ReadBytes(folder.path + "/vokt1.tmp"), "\xD7\xAA\xBE\xD8 \x80\r\n");
  EXPECT_EQ(files.ReadAll("vokt1.tmp"), std::optional<std::string>("转矩 €\r\n"));
  EXPECT_FALSE(files.Write(9, "closed"));
}

}  // namespace
}  // namespace tessavar::testing
