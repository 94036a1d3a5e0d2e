/*
 * Tests the UTF-8 and GBK conversions, the atomic GBK file write and read, and the numbered text
 * channels. Table-driven cases pin the exact bytes, including how unencodable characters and
 * malformed input turn into "?" or U+FFFD. File tests run in a per-test folder and count its
 * entries to show no temporary file is left. The channel tests show that Open replaces or appends,
 * that reopening a number closes the earlier opening, and that Close, CloseAll and destruction
 * each leave the written text complete on disk.
 */
#include "common/gbk_text.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace tessavar {
namespace {

namespace fs = std::filesystem;

// firstUnencodable is the first character that could not be encoded, as UTF-8; for malformed input
// it is U+FFFD (EF BF BD), and empty when everything encoded.
struct EncodeCase {
  const char* name;
  std::string utf8;
  std::string gbk;
  std::string firstUnencodable;
};
// Named by its name in test listings.
void PrintTo(const EncodeCase& c, std::ostream* os) { *os << c.name; }

class Utf8ToGbkTest : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(Utf8ToGbkTest, Encodes) {
  const EncodeCase& c = GetParam();
  const GbkEncoding result = Utf8ToGbk(c.utf8);
  EXPECT_EQ(result.bytes, c.gbk);
  EXPECT_EQ(result.firstUnencodable, c.firstUnencodable);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8ToGbkTest,
    ::testing::Values(
        EncodeCase{"Empty", "", "", ""},
        EncodeCase{"AsciiWithCrLf", "Un=12V\r\n", "Un=12V\r\n", ""},
        EncodeCase{"Chinese", "电机", "\xB5\xE7\xBB\xFA", ""},
        EncodeCase{"FullWidthStarAndPercent", "＊％", "\xA3\xAA\xA3\xA5", ""},
        EncodeCase{"EuroIsByte80", "€", "\x80", ""},
        EncodeCase{"SymbolsGbkHolds", "√°", "\xA1\xCC\xA1\xE3", ""},
        EncodeCase{"HangulBecomesQuestionMark", "a한b", "a?b", "한"},
        EncodeCase{"OutsideBmpIsOneQuestionMark", "x😀y", "x?y", "😀"},
        EncodeCase{"FirstOfSeveralIsReported", "✓中•", "?\xD6\xD0?", "✓"},
        EncodeCase{"InvalidByte", std::string("a\xFF" "b"), "a?b", "\xEF\xBF\xBD"},
        EncodeCase{"TruncatedSequenceAtEnd", std::string("a\xE4\xB8"), "a??", "\xEF\xBF\xBD"},
        EncodeCase{"EncodedSurrogate", std::string("\xED\xA0\x80"), "???", "\xEF\xBF\xBD"},
        EncodeCase{"OverlongSlash", std::string("\xC0\xAF"), "??", "\xEF\xBF\xBD"}),
    [](const auto& info) { return std::string(info.param.name); });

// One decoding case: GBK bytes in, the expected UTF-8 out.
struct DecodeCase {
  const char* name;
  std::string gbk;
  std::string utf8;
};
// Named by its name in test listings.
void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }

class GbkToUtf8Test : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(GbkToUtf8Test, Decodes) { EXPECT_EQ(GbkToUtf8(GetParam().gbk), GetParam().utf8); }

// A lone byte with no mapping, or a lead byte at the end, gives one U+FFFD; a lead byte followed
// by ASCII takes only the lead, so the ASCII survives; a lead with an in-range trail that maps to
// nothing is replaced as a pair by one U+FFFD.
INSTANTIATE_TEST_SUITE_P(
    Cases, GbkToUtf8Test,
    ::testing::Values(
        DecodeCase{"Empty", "", ""},
        DecodeCase{"Chinese", "\xD6\xD0\xCE\xC4\r\n", "中文\r\n"},
        DecodeCase{"Byte80IsEuro", "\x80", "€"},
        DecodeCase{"ByteFF", "a\xFF" "b", "a\xEF\xBF\xBD" "b"},
        DecodeCase{"LeadByteAtEnd", "a\xB5", "a\xEF\xBF\xBD"},
        DecodeCase{"LeadByteBeforeAsciiKeepsAscii", "\xA1 x", "\xEF\xBF\xBD x"},
        DecodeCase{"UnassignedPairIsOneReplacement", "\xA2\xA0z", "\xEF\xBF\xBDz"}),
    [](const auto& info) { return std::string(info.param.name); });

// Full-width signs, Greek eta and the euro sign are all in GBK, so nothing is reported unencodable
// and decoding gives the text back exactly.
TEST(GbkRoundTrip, SheetTextSurvives) {
  const std::string text = "特定工作点性能：\r\n＊＊ 效率η＝ 72.34 ％\r\n转速 n＝ 3000 r/min €\r\n";
  const GbkEncoding encoded = Utf8ToGbk(text);
  EXPECT_TRUE(encoded.firstUnencodable.empty());
  EXPECT_EQ(GbkToUtf8(encoded.bytes), text);
}

// Each test works in a folder of its own, removed afterwards.
class GbkFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test name is part of the folder so tests in the same process do not share one.
    dir_ = fs::temp_directory_path() /
           ("tessavar_gbk_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string PathOf(const char* name) const { return (dir_ / name).string(); }
  static std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  static void Put(const std::string& path, const std::string& bytes) {
    // Writes the bytes as given, with no conversion, to prepare old content.
    std::ofstream(path, std::ios::binary) << bytes;
  }
  size_t EntriesInDir() const {
    return static_cast<size_t>(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()));
  }

  fs::path dir_;
};

TEST_F(GbkFileTest, WriteThenReadGivesTextBackAndGbkBytesOnDisk) {
  const std::string path = PathOf("电机数据.txt");
  // The text is stored as GBK bytes on disk and read back as UTF-8.
  ASSERT_TRUE(WriteGbkFileAtomic(path, "绕组＊\r\n"));
  EXPECT_EQ(Bytes(path), "\xC8\xC6\xD7\xE9\xA3\xAA\r\n");
  EXPECT_EQ(ReadGbkFile(path), "绕组＊\r\n");
  EXPECT_EQ(EntriesInDir(), 1u);  // no temporary file left beside it
}

TEST_F(GbkFileTest, WriteReplacesOldContent) {
  const std::string path = PathOf("sheet.txt");
  // The old content is longer than the new, so the exact two bytes afterwards show the file is
  // replaced, not overwritten in place.
  Put(path, "a much longer old content\r\n");
  ASSERT_TRUE(WriteGbkFileAtomic(path, "新"));
  EXPECT_EQ(Bytes(path), "\xD0\xC2");
  EXPECT_EQ(EntriesInDir(), 1u);
}

TEST_F(GbkFileTest, FailedWritesReturnFalseAndLeaveNothingBehind) {
  EXPECT_FALSE(WriteGbkFileAtomic(PathOf("missing/sheet.txt"), "x"));
  // A folder cannot be replaced by a file: the rename fails after the temporary file was written.
  const std::string folder = PathOf("taken");
  fs::create_directories(folder + "/inside");
  // The folder and its contents survive the failed write, and it stays the only entry.
  EXPECT_FALSE(WriteGbkFileAtomic(folder, "x"));
  EXPECT_TRUE(fs::is_directory(folder + "/inside"));
  EXPECT_EQ(EntriesInDir(), 1u);
}

TEST_F(GbkFileTest, ReadMissingFileFails) { EXPECT_EQ(ReadGbkFile(PathOf("nothing.tmp")), std::nullopt); }

struct ChannelCase {
  const char* name;
  bool append;
  std::string expected;
};
// Named by its name in test listings.
void PrintTo(const ChannelCase& c, std::ostream* os) { *os << c.name; }

// Joins the per-test folder fixture with the replace/append parameter.
class TextChannelModeTest : public GbkFileTest, public ::testing::WithParamInterface<ChannelCase> {};

TEST_P(TextChannelModeTest, OpenReplacesOrAppends) {
  const std::string path = PathOf("vokt2.tmp");
  Put(path, "old\r\n");
  TextChannels channels;
  ASSERT_TRUE(channels.Open(10, path, GetParam().append));
  EXPECT_TRUE(channels.IsOpen(10));
  EXPECT_TRUE(channels.Write(10, "特定工作点性能："));
  EXPECT_TRUE(channels.Write(10, "\r\n"));
  channels.Close(10);
  EXPECT_FALSE(channels.IsOpen(10));
  // The expected bytes are the GBK form of what was written, so Write converts from UTF-8; in
  // replace mode the old line is gone.
  EXPECT_EQ(Bytes(path), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, TextChannelModeTest,
    ::testing::Values(
        ChannelCase{"Replace", false, Utf8ToGbk("特定工作点性能：\r\n").bytes},
        ChannelCase{"Append", true, "old\r\n" + Utf8ToGbk("特定工作点性能：\r\n").bytes}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GbkFileTest, ChannelsCloseOnReopenCloseAllAndDestruction) {
  const std::string sheet = PathOf("vokt1.tmp");
  const std::string point = PathOf("vokt2.tmp");
  {
    TextChannels channels;
    ASSERT_TRUE(channels.Open(9, sheet, false));
    ASSERT_TRUE(channels.Write(9, "one"));
    // Reopening number 9 for appending first closes the earlier opening, so "one" is already on
    // disk when "two" is added after it.
    ASSERT_TRUE(channels.Open(9, sheet, true));  // the first opening is closed, its text complete
    ASSERT_TRUE(channels.Write(9, "two"));
    ASSERT_TRUE(channels.Open(10, point, false));
    ASSERT_TRUE(channels.Write(10, "€"));
    // The files are read while the object is still alive, so CloseAll itself must leave the text
    // on disk.
    channels.CloseAll();
    EXPECT_FALSE(channels.IsOpen(9));
    EXPECT_FALSE(channels.IsOpen(10));
    EXPECT_EQ(Bytes(sheet), "onetwo");
    EXPECT_EQ(Bytes(point), "\x80");
    ASSERT_TRUE(channels.Open(10, point, true));
    ASSERT_TRUE(channels.Write(10, "end"));
  }
  // Channel 10, reopened for appending, was closed by the destructor at the end of the scope, so
  // "end" follows the euro byte.
  EXPECT_EQ(Bytes(point), "\x80" "end");
}

TEST_F(GbkFileTest, ChannelFailuresAreFalseReturns) {
  TextChannels channels;
  // Writing to a number never opened fails with false.
  EXPECT_FALSE(channels.Write(9, "never opened"));
  ASSERT_TRUE(channels.Open(9, PathOf("vokt1.tmp"), false));
  channels.Close(9);
  EXPECT_FALSE(channels.Write(9, "after close"));
  channels.Close(9);  // closing twice is harmless
  EXPECT_FALSE(channels.Open(9, PathOf("missing/vokt1.tmp"), false));
  EXPECT_FALSE(channels.IsOpen(9));
  // Opening a folder as a channel fails, like a missing folder above.
  EXPECT_FALSE(channels.Open(9, dir_.string(), false));  // a folder
  if (fs::exists("/dev/full")) {
    ASSERT_TRUE(channels.Open(11, "/dev/full", false));
    EXPECT_FALSE(channels.Write(11, std::string(1 << 20, 'x')));  // more than the buffer holds
  }
}

}  // namespace
}  // namespace tessavar
