// The sheet files when the folder cannot be written or the disk is full, and text that GBK cannot
// hold: each case has one defined outcome, checked here.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/gbk_text.h"
#include "engine/design_engine.h"
#include "engine/file_sheet_port.h"
#include "engine/memory_ports.h"
#include "engine/recording_surface.h"
#include "store/record_store.h"
#include "tests/fixtures/store_assertions.h"
#include "tests/fault/child_process.h"
#include "batch/design_file.h"

namespace tessavar::fault {
namespace {

namespace fs = std::filesystem;

const std::string kExample = std::string(TESSAVAR_EXAMPLES) + "/ferrite-arc-pear.design";
constexpr char kCannotShowSheet[] = "无法打开临时文件vokt1.tmp，设计计算单不能显示。";

std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A subfolder nobody but root may write.
std::string ReadOnlySubfolder(const TempFolder& base) {
  const std::string path = base.path + "/只读";
  fs::create_directory(path);
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                            fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  return path;
}

struct RunOutcome {
  std::string reports;  // one report text per line
  std::string sheet;    // what the main window shows
};

// The example design through the input stage and "设计计算单", sheet files in the given folder.
RunOutcome RunExample(const std::string& folder, const std::string& motorType = {}) {
  const DesignParse parse = ReadDesignFile(kExample);
  RunOutcome out;
  if (!parse.design) return {"cannot read the example: " + parse.error, {}};
  MapFieldPort fields;
  fields.texts = parse.design->texts;
  if (!motorType.empty()) fields.texts["TxtType"] = motorType;
  RecordingReportPort reports;
  RecordingSurface surface;
  FileSheetPort files(folder);
  TextSheetView view;
  FixedClock clock("01-02-2024");
  DesignEngine engine(EnginePorts{&fields, &reports, &surface, &files, &view, nullptr, &clock});
  if (engine.RunInputStage() == DesignEngine::RunOutcome::HandedOver) engine.ShowDesignSheet();
  files.CloseAll();
  for (const InputReport& r : reports.reports) out.reports += r.text + "\n";
  out.sheet = view.text;
  return out;
}

TEST(ReadOnlyFolder, SheetChannelsCannotOpenAndSaySo) {
  TempFolder base;
  const std::string folder = ReadOnlySubfolder(base);
  const std::string result = RunInChild({.withoutRoot = true}, [&] {
    FileSheetPort files(folder);
    std::string r = files.OpenForWrite(kSheetChannel, kSheetFile) ? "open " : "no-open ";
    r += files.Write(kSheetChannel, "x") ? "write " : "no-write ";
    r += files.ReadAll(kSheetFile) ? "read" : "no-read";
    return r;
  });
  EXPECT_EQ(result, "no-open no-write no-read");
  EXPECT_TRUE(Names(folder).empty());
}

TEST(ReadOnlyFolder, DesignRunEndsWithTheUnreadableSheetNotice) {
  TempFolder base;
  const std::string folder = ReadOnlySubfolder(base);
  const std::string result = RunInChild({.withoutRoot = true}, [&] {
    const RunOutcome o = RunExample(folder);
    return o.reports + "sheet=" + o.sheet;
  });
  EXPECT_EQ(result, std::string(kCannotShowSheet) + "\nsheet=");
  EXPECT_TRUE(Names(folder).empty());
}

TEST(ReadOnlyFolder, SavedSheetKeepsTheOldFile) {
  TempFolder base;
  const std::string path = base.path + "/设计.txt";
  ASSERT_TRUE(WriteGbkFileAtomic(path, "旧的计算单\r\n"));
  const std::string old = Bytes(path);
  fs::permissions(base.path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                 fs::perms::others_read | fs::perms::others_exec);
  const std::string result = RunInChild({.withoutRoot = true}, [&] {
    return WriteGbkFileAtomic(path, "新的计算单\r\n") ? "saved" : "refused";
  });
  EXPECT_EQ(result, "refused");
  EXPECT_EQ(Bytes(path), old);
  EXPECT_EQ(Names(base.path), std::vector<std::string>{"设计.txt"});
}

TEST(FullDisk, SavedSheetKeepsTheOldFileAndLeavesNoTemporary) {
  TempFolder base;
  const std::string path = base.path + "/设计.txt";
  ASSERT_TRUE(WriteGbkFileAtomic(path, "旧\r\n"));
  const std::string old = Bytes(path);
  // Room for 64 bytes per file: the new text needs more.
  const std::string result = RunInChild({.maxFileBytes = 64}, [&] {
    return WriteGbkFileAtomic(path, std::string(200, 'x')) ? "saved" : "refused";
  });
  EXPECT_EQ(result, "refused");
  EXPECT_EQ(Bytes(path), old);
  EXPECT_EQ(Names(base.path), std::vector<std::string>{"设计.txt"});
}

// A full disk under the temporary files: the run completes and the sheet shown is the part that
// reached the file (its start, never garbage). No notice says that the rest is missing.
TEST(FullDisk, SheetShowsWhatReachedTheTemporaryFile) {
  TempFolder complete, full;
  const RunOutcome whole = RunExample(complete.path);
  ASSERT_EQ(whole.reports, "");
  ASSERT_GT(whole.sheet.size(), 2000u);
  const std::string result = RunInChild({.maxFileBytes = 1024}, [&] {
    const RunOutcome o = RunExample(full.path);
    return o.reports + "|" + o.sheet;
  });
  ASSERT_EQ(result.substr(0, 1), "|") << result;
  const std::string shown = result.substr(1);
  EXPECT_LT(shown.size(), whole.sheet.size());
  EXPECT_EQ(whole.sheet.compare(0, shown.size(), shown), 0) << "the shown part is the sheet's start";
  EXPECT_LE(fs::file_size(full.path + "/" + kSheetFile), 1024u);
}

// A motor model GBK cannot hold: each such character is one "?" in the sheet files, and the sheet
// shown (read back from them) holds the same "?".
TEST(GbkUnencodable, MotorModelBecomesQuestionMarksInTheSheet) {
  TempFolder folder;
  const RunOutcome o = RunExample(folder.path, "ZYT😀한-50");
  ASSERT_EQ(o.reports, "");
  const std::string fileBytes = Bytes(folder.path + "/" + kSheetFile);
  EXPECT_NE(fileBytes.find("ZYT?" "?-50"), std::string::npos);
  EXPECT_EQ(fileBytes.find("\xF0\x9F\x98\x80"), std::string::npos);
  EXPECT_NE(o.sheet.find("电机型号 ZYT?" "?-50"), std::string::npos);
}

// The store keeps texts as UTF-8: a note or model GBK cannot hold comes back exactly as written.
TEST(GbkUnencodable, NoteAndModelKeptExactlyInTheStore) {
  TempFolder folder;
  const fs::path path = store::StorePathIn(folder.path);
  ASSERT_STORE_OK(store::CreateEmptyStore(path));
  store::DesignRecordStore s;
  ASSERT_STORE_OK(s.Open(path));
  store::DesignRecord r;
  r.texts[1] = "说明：✓ 😀 한글";
  r.texts[2] = "ZYT😀한-50";
  ASSERT_STORE_OK(s.AddNew());
  ASSERT_STORE_OK(s.Update(r));
  ASSERT_STORE_OK(s.MoveLast());
  store::DesignRecord back;
  ASSERT_STORE_OK(s.Read(back));
  EXPECT_EQ(back.texts[1], r.texts[1]);
  EXPECT_EQ(back.texts[2], r.texts[2]);
  ASSERT_STORE_OK(s.FindFirst("电机型号='ZYT😀한-50'"));
  EXPECT_FALSE(s.NoMatch());
}

}  // namespace
}  // namespace tessavar::fault
