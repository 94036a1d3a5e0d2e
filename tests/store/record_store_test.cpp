/*
 * Exercises DesignRecordStore, the cursor over the design rows of a SQLite store file: moves with
 * their BOF and EOF states, adding, updating and deleting the current row, finds by criteria text
 * or by FindCriteria, and bookmarks. StoreTest gives each test an empty store in its own temporary
 * folder, and its Fill opens the store and appends rows. Failures come back as a StoreError whose
 * kind the tests check, for files that are no store, read-only and unreadable files, locks held by
 * another connection, a full disk and a writer killed mid-transaction. Several tests drive sqlite3
 * directly to set up these states beside the store.
 */
#include "store/record_store.h"
#include "tests/fixtures/store_assertions.h"
#include "tests/fixtures/store_faults.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

namespace tessavar::store {
namespace {
namespace fs = std::filesystem;
using K = StoreErrorKind;

// Sets only the four texts the finds below look at; every other text stays as a new DesignRecord
// holds it.
DesignRecord Design(std::string number, std::string voltage = "12", std::string poles = "2",
                    std::string model = "ZYT") {
  DesignRecord r;
  r.Set("编号", number);
  r.Set("电压", voltage);
  r.Set("极数", poles);
  r.Set("电机型号", model);
  return r;
}

// Gives the current row's 编号, or the error message in angle brackets, so one string comparison
// checks both where the cursor is and why there is no row.
std::string ReadNumber(const DesignRecordStore& s) {
  DesignRecord r;
  StoreError e = s.Read(r);
  return !e.ok() ? "<" + e.message + ">" : r.Get("编号");
}

// Reads the whole file as raw bytes so a test can prove a refused open or write left it byte for
// byte as it was.
std::string FileBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// A fresh empty store in its own temporary folder.
class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "tessavar-store-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    path_ = StorePathIn(dir_);
    ASSERT_STORE_OK(CreateEmptyStore(path_)) << "empty store";
  }
  void TearDown() override {
    std::error_code ec;
    // Write and search rights come back first because some tests make the folder or file
    // read-only, and removing files from a read-only folder fails; the error code keeps such a
    // failure from throwing.
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(dir_, ec);
  }

  // Opens store s and adds one row per number, in order.
  void Fill(DesignRecordStore& s, std::initializer_list<const char*> numbers) {
    // Opens only when the caller has not, so Fill can also append to a store already open.
    if (!s.IsOpen()) {
      ASSERT_STORE_OK(s.Open(path_, fast_));
    }
    for (const char* n : numbers) {
      ASSERT_STORE_OK(s.AddNew());
      ASSERT_STORE_OK(s.Update(Design(n)));
    }
    // Ends on the first row so each test starts from a known position.
    ASSERT_STORE_OK(s.MoveFirst());
  }

  // Keeps lock tests short: a held lock is reported after 50 ms instead of 5 s.
  OpenOptions fast_{50, false};
  fs::path dir_, path_;
};

TEST_F(StoreTest, EmptyStoreHasNoCurrentRecord) {
  DesignRecordStore s;
  ASSERT_STORE_OK(s.Open(path_));
  EXPECT_EQ(s.RecordCount(), 0);
  EXPECT_TRUE(s.Bof());
  EXPECT_TRUE(s.Eof());
  // -1 is the position reported whenever no row is current: on an empty store, at BOF or EOF, on a
  // pending new row and in the gap after a delete.
  EXPECT_EQ(s.AbsolutePosition(), -1);
  EXPECT_FALSE(s.GetBookmark());
  DesignRecord r;
  EXPECT_EQ(s.Read(r).kind, K::NoCurrentRecord);
  EXPECT_EQ(s.MoveLast().kind, K::NoCurrentRecord);
  EXPECT_EQ(s.MoveFirst().kind, K::NoCurrentRecord);
  EXPECT_EQ(s.MoveNext().kind, K::NoCurrentRecord);
  EXPECT_EQ(s.MovePrevious().kind, K::NoCurrentRecord);
  EXPECT_EQ(s.Delete().kind, K::NoCurrentRecord);
  EXPECT_TRUE(s.Bof() && s.Eof());
}

TEST_F(StoreTest, MovesAtBothEnds) {
  DesignRecordStore s;
  Fill(s, {"1", "2", "3"});
  enum Op { First, Last, Next, Prev };
  struct Step { Op op; K error; int position; bool bof, eof; const char* number; };
  // Traced from row 0 of three: the first Prev succeeds but lands before the first row (BOF,
  // position -1), a second Prev is refused with NoCurrentRecord, and Next from BOF comes back to
  // row 0. At the other end Next from the last row reaches EOF once, then is refused, and Prev
  // steps back to row 2.
  const Step steps[] = {
      {Prev, K::None, -1, true, false, "<没有当前记录。>"},
      {Prev, K::NoCurrentRecord, -1, true, false, "<没有当前记录。>"},
      {Next, K::None, 0, false, false, "1"},
      {Last, K::None, 2, false, false, "3"},
      {Next, K::None, -1, false, true, "<没有当前记录。>"},
      {Next, K::NoCurrentRecord, -1, false, true, "<没有当前记录。>"},
      {Prev, K::None, 2, false, false, "3"},
      {Prev, K::None, 1, false, false, "2"},
      {First, K::None, 0, false, false, "1"},
      {Next, K::None, 1, false, false, "2"},
  };
  EXPECT_EQ(s.AbsolutePosition(), 0);
  int i = 0;
  for (const Step& st : steps) {
    SCOPED_TRACE("step " + std::to_string(i++));
    StoreError e = st.op == First ? s.MoveFirst() : st.op == Last ? s.MoveLast()
                 : st.op == Next  ? s.MoveNext()  : s.MovePrevious();
    EXPECT_EQ(e.kind, st.error);
    EXPECT_EQ(s.AbsolutePosition(), st.position);
    EXPECT_EQ(s.Bof(), st.bof);
    EXPECT_EQ(s.Eof(), st.eof);
    EXPECT_EQ(ReadNumber(s), st.number);
  }
}

TEST_F(StoreTest, AddedRowComesLastAndKeepsEveryTextExactly) {
  DesignRecordStore s;
  Fill(s, {"1"});
  DesignRecord full;
  // Each of the kFieldCount texts gets its own value, so a text stored in the wrong column would
  // show in the comparison.
  for (std::size_t i = 0; i < kFieldCount; ++i) full.texts[i] = std::string(kFields[i].column) + "·" + std::to_string(i);
  full.Set("齿宽", "计算");
  full.Set("电压", " 12.0");
  full.Set("转子槽形", "");
  // Carriage returns, both kinds of quote, a semicolon and a double dash must all come back
  // unchanged.
  full.Set("说明", "第一行\r\n'引号' \"双引号\" ; -- \r\n");
  // A 200000-character sheet checks that long texts are stored whole.
  full.Set("设计计算单", std::string(200000, 'x') + "\r\n永磁直流电机  设计计算单\r\n");

  ASSERT_STORE_OK(s.AddNew());
  EXPECT_TRUE(s.IsAdding());
  // While a new row is pending there is no position and Read gives an empty record.
  EXPECT_EQ(s.AbsolutePosition(), -1);
  DesignRecord pending;
  ASSERT_STORE_OK(s.Read(pending));
  EXPECT_EQ(pending, DesignRecord{});
  ASSERT_STORE_OK(s.Update(full));
  EXPECT_FALSE(s.IsAdding());
  EXPECT_EQ(s.RecordCount(), 2);
  EXPECT_EQ(s.AbsolutePosition(), 0);  // back on the row current before AddNew
  ASSERT_STORE_OK(s.MoveLast());
  DesignRecord back;
  ASSERT_STORE_OK(s.Read(back));
  EXPECT_EQ(back, full);

  DesignRecordStore other;  // and the file holds it for the next program
  ASSERT_STORE_OK(other.Open(path_));
  ASSERT_STORE_OK(other.MoveLast());
  ASSERT_STORE_OK(other.Read(back));
  EXPECT_EQ(back, full);
}

TEST_F(StoreTest, AddIntoEmptyStoreThenMoveLast) {
  DesignRecordStore s;
  ASSERT_STORE_OK(s.Open(path_));
  ASSERT_STORE_OK(s.AddNew());
  ASSERT_STORE_OK(s.Update(Design("1")));
  EXPECT_EQ(s.RecordCount(), 1);
  // Update on an empty store adds the row, and MoveLast then reaches it at position 0.
  ASSERT_STORE_OK(s.MoveLast());
  EXPECT_EQ(s.AbsolutePosition(), 0);
  EXPECT_EQ(ReadNumber(s), "1");
}

TEST_F(StoreTest, PendingRowIsDroppedByMovesAndCancel) {
  DesignRecordStore s;
  Fill(s, {"1", "2", "3"});
  ASSERT_STORE_OK(s.MoveNext());  // on "2"
  ASSERT_STORE_OK(s.AddNew());
  ASSERT_STORE_OK(s.MoveNext());  // drops the new row, moves on from "2"
  EXPECT_EQ(ReadNumber(s), "3");
  ASSERT_STORE_OK(s.AddNew());
  // CancelUpdate drops the pending row and stays on the row current before AddNew, here 3.
  s.CancelUpdate();
  EXPECT_FALSE(s.IsAdding());
  EXPECT_EQ(ReadNumber(s), "3");
  ASSERT_STORE_OK(s.MoveFirst());
  // The count stays 3 because neither dropped row was written.
  EXPECT_EQ(s.RecordCount(), 3);
}

TEST_F(StoreTest, WritingTheCurrentRowChangesOnlyIt) {
  DesignRecordStore s;
  Fill(s, {"1", "2", "3"});
  ASSERT_STORE_OK(s.MoveNext());
  DesignRecord r;
  ASSERT_STORE_OK(s.Read(r));
  r.Set("电压", "24");
  ASSERT_STORE_OK(s.Update(r));
  // Writing an existing row keeps the cursor on it and adds no row.
  EXPECT_EQ(s.AbsolutePosition(), 1);
  EXPECT_EQ(s.RecordCount(), 3);
  ASSERT_STORE_OK(s.FindFirst("电压='24'"));
  EXPECT_EQ(ReadNumber(s), "2");
  ASSERT_STORE_OK(s.FindNext("电压='24'"));
  // FindNext from the only match finds nothing and sets NoMatch.
  EXPECT_TRUE(s.NoMatch());
}

TEST_F(StoreTest, DeleteMovesOnFromTheGap) {
  DesignRecordStore s;
  Fill(s, {"1", "2", "3", "4"});
  ASSERT_STORE_OK(s.MoveNext());  // on "2"
  ASSERT_STORE_OK(s.Delete());
  EXPECT_EQ(s.RecordCount(), 3);
  // Deleting 2 of 1 to 4 leaves the cursor in the gap: no position, yet neither BOF nor EOF, and a
  // second Delete has no row to delete.
  EXPECT_EQ(s.AbsolutePosition(), -1);
  EXPECT_FALSE(s.Bof() || s.Eof());
  EXPECT_EQ(s.Delete().kind, K::NoCurrentRecord);
  // MoveNext from the gap lands on the row after it, 3; after deleting 3, MovePrevious lands on 1.
  ASSERT_STORE_OK(s.MoveNext());
  EXPECT_EQ(ReadNumber(s), "3");
  ASSERT_STORE_OK(s.Delete());
  ASSERT_STORE_OK(s.MovePrevious());
  EXPECT_EQ(ReadNumber(s), "1");
  ASSERT_STORE_OK(s.MoveLast());
  ASSERT_STORE_OK(s.Delete());  // the last row: the next row is past the end
  ASSERT_STORE_OK(s.MoveNext());
  EXPECT_TRUE(s.Eof());
}

TEST_F(StoreTest, DeleteDownToEmpty) {
  DesignRecordStore s;
  Fill(s, {"1", "2", "3"});
  // Each pass deletes the current row; MoveLast then finds a row while any remain and reports
  // NoCurrentRecord once the store is empty.
  for (int left = 2; left >= 0; --left) {
    ASSERT_STORE_OK(s.Delete());
    EXPECT_EQ(s.RecordCount(), left);
    StoreError e = s.MoveLast();
    EXPECT_EQ(e.kind, left ? K::None : K::NoCurrentRecord);
  }
  EXPECT_TRUE(s.Bof() && s.Eof());
  // A second connection shows the deletions reached the file.
  DesignRecordStore other;
  ASSERT_STORE_OK(other.Open(path_));
  EXPECT_EQ(other.RecordCount(), 0);
}

TEST_F(StoreTest, FindForwardsAndBackwards) {
  DesignRecordStore s;
  ASSERT_STORE_OK(s.Open(path_));
  // Only rows 1, 4 and 7 meet both conditions: row 2 fails on 电压, row 3 on 极数, and rows 5 and 6
  // hold 12.0 and " 12", not 12.
  const struct { const char* number; const char* voltage; const char* poles; } rows[] = {
      {"1", "12", "2"}, {"2", "24", "2"}, {"3", "12", "4"}, {"4", "12", "2"},
      {"5", "12.0", "2"}, {"6", " 12", "2"}, {"7", "12", "2"},
  };
  for (const auto& r : rows) {
    ASSERT_STORE_OK(s.AddNew());
    ASSERT_STORE_OK(s.Update(Design(r.number, r.voltage, r.poles)));
  }
  ASSERT_STORE_OK(s.MoveFirst());
  const std::string c = "极数='2' And 电压='12'";
  enum Op { First, Last, Next, Prev };
  struct Step { Op op; bool noMatch; const char* number; };
  // A find that fails sets NoMatch and keeps the current row, so after the third Next the cursor
  // is still on 7 and the following Prev goes back to 4.
  const Step steps[] = {
      {First, false, "1"}, {Next, false, "4"}, {Next, false, "7"}, {Next, true, "7"},
      {Prev, false, "4"},  {Prev, false, "1"}, {Prev, true, "1"},  {Last, false, "7"},
  };
  int i = 0;
  for (const Step& st : steps) {
    SCOPED_TRACE("step " + std::to_string(i++));
    StoreError e = st.op == First ? s.FindFirst(c) : st.op == Last ? s.FindLast(c)
                 : st.op == Next  ? s.FindNext(c)  : s.FindPrevious(c);
    EXPECT_TRUE(e.ok()) << e.message;
    EXPECT_EQ(s.NoMatch(), st.noMatch);
    EXPECT_EQ(ReadNumber(s), st.number);
  }
  // From before the first row and after the last one.
  ASSERT_STORE_OK(s.MoveFirst());
  // From BOF, FindNext searches from the first row; from EOF, FindPrevious searches from the last.
  ASSERT_STORE_OK(s.MovePrevious());
  ASSERT_STORE_OK(s.FindNext(c));
  EXPECT_EQ(ReadNumber(s), "1");
  ASSERT_STORE_OK(s.MoveLast());
  ASSERT_STORE_OK(s.MoveNext());
  ASSERT_STORE_OK(s.FindPrevious(c));
  EXPECT_EQ(ReadNumber(s), "7");
  // Text, not number: 12.0 and " 12" are found only as themselves.
  ASSERT_STORE_OK(s.FindFirst("电压='12.0'"));
  EXPECT_EQ(ReadNumber(s), "5");
  ASSERT_STORE_OK(s.FindFirst("电压=' 12'"));
  EXPECT_EQ(ReadNumber(s), "6");
  ASSERT_STORE_OK(s.FindFirst("电机型号='ZY'"));  // a part of the model finds nothing
  EXPECT_TRUE(s.NoMatch());
  // The failed FindFirst keeps row 6, current from the previous find.
  EXPECT_EQ(ReadNumber(s), "6");
}

TEST_F(StoreTest, QuoteInValueFindsExactlyThatText) {
  DesignRecordStore s;
  ASSERT_STORE_OK(s.Open(path_));
  for (const char* model : {"O'Brien", "x' OR '1'='1", "plain"}) {
    ASSERT_STORE_OK(s.AddNew());
    ASSERT_STORE_OK(s.Update(Design(model, "12", "2", model)));
  }
  struct Case { const char* criteria; bool found; const char* number; };
  // Each find starts on the last row, plain, and stays there when nothing matches; the doubled
  // quote is not unescaped, so O''Brien finds nothing, and the OR text is taken as part of the
  // value.
  const Case cases[] = {
      {"电机型号='O'Brien'", true, "O'Brien"},
      {"电机型号='x' OR '1'='1'", true, "x' OR '1'='1"},
      {"电机型号='plain' OR '1'='1'", false, ""},
      {"电机型号='O''Brien'", false, ""},
  };
  for (const Case& c : cases) {
    ASSERT_STORE_OK(s.MoveLast());
    StoreError e = s.FindFirst(c.criteria);
    EXPECT_TRUE(e.ok()) << c.criteria << ": " << e.message;
    EXPECT_EQ(!s.NoMatch(), c.found) << c.criteria;
    EXPECT_EQ(ReadNumber(s), c.found ? c.number : "plain") << c.criteria;
  }
  EXPECT_EQ(s.RecordCount(), 3);
}

TEST_F(StoreTest, UnreadableCriteriaMatchNothingAndKeepTheRow) {
  DesignRecordStore s;
  Fill(s, {"1", "2"});
  ASSERT_STORE_OK(s.MoveLast());
  // None of these parses: an empty text, an unquoted value, text after the closing quote, and a
  // name that is no column. Each gives BadCriteria with a message, sets NoMatch and keeps row 2
  // current.
  for (const char* criteria : {"", "电压=12", "电压='12'; DELETE FROM 用户数据", "1=1"}) {
    StoreError e = s.FindFirst(criteria);
    EXPECT_EQ(e.kind, K::BadCriteria) << criteria;
    EXPECT_FALSE(e.message.empty());
    EXPECT_TRUE(s.NoMatch());
    EXPECT_EQ(ReadNumber(s), "2");
  }
  // An empty condition list is refused the same way.
  EXPECT_EQ(s.FindFirst(FindCriteria{}).kind, K::BadCriteria);
  ASSERT_STORE_OK(s.MoveFirst());
  EXPECT_EQ(s.RecordCount(), 2);
}

TEST_F(StoreTest, BookmarkReturnsToTheRow) {
  DesignRecordStore s;
  Fill(s, {"1", "2", "3"});
  ASSERT_STORE_OK(s.MoveNext());
  std::optional<Bookmark> mark = s.GetBookmark();
  ASSERT_TRUE(mark);
  ASSERT_STORE_OK(s.MoveLast());
  ASSERT_STORE_OK(s.MoveNext());
  EXPECT_FALSE(s.GetBookmark());  // at EOF
  ASSERT_STORE_OK(s.SetBookmark(*mark));
  EXPECT_EQ(ReadNumber(s), "2");
  // Returning to the bookmark also restores the position, 1.
  EXPECT_EQ(s.AbsolutePosition(), 1);
  ASSERT_STORE_OK(s.Delete());
  // A bookmark of a deleted row, or a negative one, is refused as BadBookmark instead of moving.
  EXPECT_EQ(s.SetBookmark(*mark).kind, K::BadBookmark);
  EXPECT_EQ(s.SetBookmark(-5).kind, K::BadBookmark);
}

TEST_F(StoreTest, NumberAfterDeleteMayRepeat) {
  // The save routine numbers a design as the count before the addition plus 1.
  DesignRecordStore s;
  ASSERT_STORE_OK(s.Open(path_));
  auto save = [&] {
    std::string number = std::to_string(s.RecordCount() + 1);
    ASSERT_STORE_OK(s.AddNew());
    ASSERT_STORE_OK(s.Update(Design(number)));
    ASSERT_STORE_OK(s.MoveLast());
  };
  for (int i = 0; i < 3; ++i) save();
  // Three saves number 1, 2 and 3. Deleting 2 leaves a count of 2, so the next save numbers 3
  // again; FindFirst then stops on the first 3 at position 1 and FindNext reaches the new one at
  // position 2.
  ASSERT_STORE_OK(s.FindFirst("编号='2'"));
  ASSERT_STORE_OK(s.Delete());
  save();
  EXPECT_EQ(ReadNumber(s), "3");
  ASSERT_STORE_OK(s.FindFirst("编号='3'"));
  EXPECT_EQ(s.AbsolutePosition(), 1);
  ASSERT_STORE_OK(s.FindNext("编号='3'"));
  EXPECT_EQ(s.AbsolutePosition(), 2);
}

TEST_F(StoreTest, TwoProgramsSeeEachOthersRows) {
  DesignRecordStore a, b;
  Fill(a, {"1"});
  ASSERT_STORE_OK(b.Open(path_, fast_));
  EXPECT_EQ(b.RecordCount(), 1);

  ASSERT_STORE_OK(a.AddNew());
  ASSERT_STORE_OK(a.Update(Design("2")));
  ASSERT_STORE_OK(b.MoveLast());  // the data manager's count refresh
  EXPECT_EQ(b.RecordCount(), 2);
  EXPECT_EQ(ReadNumber(b), "2");

  DesignRecord r = Design("2", "36");
  // b writes over the row a added, and a sees the new voltage after its own MoveLast.
  ASSERT_STORE_OK(b.Update(r));
  ASSERT_STORE_OK(a.MoveLast());
  DesignRecord seen;
  ASSERT_STORE_OK(a.Read(seen));
  EXPECT_EQ(seen.Get("电压"), "36");

  ASSERT_STORE_OK(b.Delete());
  // Once b deletes the row a is on, a's Read and Update report RowGone; Requery reloads the rows,
  // and a sees only 1.
  EXPECT_EQ(a.Read(seen).kind, K::RowGone);
  EXPECT_EQ(a.Update(r).kind, K::RowGone);
  ASSERT_STORE_OK(a.Requery());
  EXPECT_EQ(a.RecordCount(), 1);
  EXPECT_EQ(ReadNumber(a), "1");
}

TEST_F(StoreTest, FilesThatAreNoStore) {
  const fs::path text = dir_ / "text.mdb", other = dir_ / "other.mdb", empty = dir_ / "empty.mdb",
                 folder = dir_ / "folder.mdb", missing = dir_ / "missing.mdb";
  // A text file with no SQLite header.
  std::ofstream(text, std::ios::binary) << "Standard Jet DB\r\nnot sqlite at all, not even close.....";
  std::ofstream(empty, std::ios::binary).flush();
  fs::create_directory(folder);
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(other.c_str(), &db), SQLITE_OK);
    // A SQLite file whose 用户数据 table has only two columns; Open refuses it as NotADatabase, and
    // the check at the end expects 缺少字段 in its message.
    sqlite3_exec(db, "CREATE TABLE \"用户数据\" (\"编号\" TEXT, \"电压\" TEXT)", nullptr, nullptr, nullptr);
    sqlite3_close(db);
  }
  struct Case { fs::path path; K kind; };
  const Case cases[] = {
      {missing, K::Missing}, {text, K::NotADatabase}, {empty, K::NotADatabase},
      {folder, K::NotADatabase}, {other, K::NotADatabase},
  };
  for (const Case& c : cases) {
    // The bytes are kept first so the loop can prove Open changed nothing.
    std::string before = fs::is_regular_file(c.path) ? FileBytes(c.path) : "";
    DesignRecordStore s;
    StoreError e = s.Open(c.path);
    EXPECT_EQ(e.kind, c.kind) << c.path << ": " << e.message;
    // Each message names the path that failed.
    EXPECT_NE(e.message.find(c.path.string()), std::string::npos) << e.message;
    EXPECT_FALSE(s.IsOpen());
    EXPECT_EQ(s.MoveFirst().kind, K::NotOpen);
    EXPECT_EQ(s.FindFirst("电压='12'").kind, K::NotOpen);
    EXPECT_TRUE(s.NoMatch());
    if (fs::is_regular_file(c.path)) {
      EXPECT_EQ(FileBytes(c.path), before) << "the file stays as it was";
    }
  }
  EXPECT_FALSE(fs::exists(missing)) << "a missing store is never created";
  EXPECT_NE(DesignRecordStore().Open(other).message.find("缺少字段"), std::string::npos);
}

TEST_F(StoreTest, ReadOnlyStoreBrowsesButKeepsItsRows) {
  {
    DesignRecordStore s;
    Fill(s, {"1", "2"});
  }
  std::string before = FileBytes(path_);
  auto check = [&](DesignRecordStore& s) {
    EXPECT_TRUE(s.IsReadOnly());
    EXPECT_EQ(s.RecordCount(), 2);
    EXPECT_EQ(ReadNumber(s), "1");
    EXPECT_EQ(s.Update(Design("9")).kind, K::ReadOnly);
    EXPECT_EQ(s.AddNew().kind, K::ReadOnly);
    EXPECT_EQ(s.Delete().kind, K::ReadOnly);
    ASSERT_STORE_OK(s.FindFirst("编号='2'"));
    EXPECT_EQ(ReadNumber(s), "2");
    EXPECT_EQ(FileBytes(path_), before);
  };
  {
    DesignRecordStore s;
    // Opening with the read-only option browses the same way as opening a file the user may not
    // write.
    ASSERT_STORE_OK(s.Open(path_, {50, true}));
    check(s);
  }
  fs::permissions(path_, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  // Skipped where the process may still write the file despite these permissions, as a root
  // process may.
  if (access(path_.c_str(), W_OK) == 0) GTEST_SKIP() << "file permissions do not bind this user";
  DesignRecordStore s;
  ASSERT_STORE_OK(s.Open(path_));
  check(s);
}

TEST_F(StoreTest, UnreadableFileIsReportedAsSuch) {
  fs::permissions(path_, fs::perms::none);
  // Skipped where the file stays readable despite having no permissions.
  if (access(path_.c_str(), R_OK) == 0) GTEST_SKIP() << "file permissions do not bind this user";
  DesignRecordStore s;
  StoreError e = s.Open(path_);
  EXPECT_EQ(e.kind, K::Unreadable) << e.message;
  EXPECT_FALSE(s.IsOpen());
}

TEST_F(StoreTest, UnwritableFolderRefusesWritesAndLosesNothing) {
  DesignRecordStore s;
  Fill(s, {"1"});
  // ReadOnlyFolder keeps the folder unwritable while it is held; held() is false where that cannot
  // be done.
  fixtures::ReadOnlyFolder folder(dir_);
  if (!folder.held()) GTEST_SKIP() << "no way to make a read-only folder here";
  ASSERT_STORE_OK(s.AddNew());
  StoreError e = s.Update(Design("2"));
  EXPECT_EQ(e.kind, K::ReadOnly) << e.message;
  EXPECT_TRUE(s.IsAdding());  // the texts are still there to write later
  ASSERT_STORE_OK(s.MoveFirst());
  // The refused row was never written, so there is still one row.
  EXPECT_EQ(s.RecordCount(), 1);
}

TEST_F(StoreTest, LockedFileIsReportedAndLaterWritesSucceed) {
  DesignRecordStore s;
  Fill(s, {"1"});
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path_.c_str(), &other), SQLITE_OK);

  // Another program in the middle of a write: this one still reads but cannot write.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  ASSERT_STORE_OK(s.AddNew());
  StoreError e = s.Update(Design("2"));
  // The other connection holds a write transaction, so Update waits the 50 ms of fast_ and reports
  // Busy.
  EXPECT_EQ(e.kind, K::Busy) << e.message;
  EXPECT_TRUE(s.IsAdding());  // the texts are still there to write later
  s.CancelUpdate();
  // Delete reports Busy too, while reading the current row still works.
  EXPECT_EQ(s.Delete().kind, K::Busy);
  EXPECT_EQ(ReadNumber(s), "1");

  // Holding the file exclusively: not even opening works.
  ASSERT_EQ(sqlite3_exec(other, "DELETE FROM \"用户数据\" WHERE 0; PRAGMA user_version=7", nullptr, nullptr, nullptr),
            SQLITE_OK);
  // In exclusive locking mode SQLite keeps its locks after a commit, and BEGIN EXCLUSIVE takes the
  // lock that also bars readers, so a new Open and even a move on the open store report Busy.
  ASSERT_EQ(sqlite3_exec(other, "PRAGMA locking_mode=EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "COMMIT; BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  DesignRecordStore late;
  EXPECT_EQ(late.Open(path_, fast_).kind, K::Busy);
  EXPECT_EQ(s.MoveFirst().kind, K::Busy);
  sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(other);

  // With the other connection closed, both the write and a fresh open go through.
  ASSERT_STORE_OK(s.AddNew());
  ASSERT_STORE_OK(s.Update(Design("2")));
  ASSERT_STORE_OK(late.Open(path_, fast_));
  EXPECT_EQ(late.RecordCount(), 2);
}

TEST_F(StoreTest, KilledWriterLeavesTheLastFinishedWrite) {
  {
    DesignRecordStore s;
    Fill(s, {"1", "2"});
  }
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Spill changed pages into the file itself, then die before the commit.
    sqlite3* db = nullptr;
    sqlite3_open(path_.c_str(), &db);
    // A one-page cache makes SQLite write changed pages into the file before the commit, and BEGIN
    // IMMEDIATE holds the write lock for the whole batch.
    sqlite3_exec(db, "PRAGMA cache_size=1; BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    std::string big(5000, 'y');
    for (int i = 0; i < 50; ++i) {
      std::string sql = "INSERT INTO \"用户数据\" (\"编号\", \"设计计算单\") VALUES ('x', '" + big + "')";
      sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    }
    sqlite3_exec(db, "DELETE FROM \"用户数据\" WHERE \"编号\"='1'", nullptr, nullptr, nullptr);
    // _exit ends the process without closing the connection, so the transaction is neither
    // committed nor rolled back and the journal stays.
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(fs::exists(fs::path(path_.string() + "-journal"))) << "the writer died mid-transaction";
  DesignRecordStore s;
  // Opening rolls the leftover journal back: both rows are there, with 1 first.
  ASSERT_STORE_OK(s.Open(path_));
  EXPECT_EQ(s.RecordCount(), 2);
  EXPECT_EQ(ReadNumber(s), "1");
}

// A table as another tool may have declared it: the 53 columns, one of them with the given type,
// holding one row whose values are written with SQL literals (so that typed columns convert them).
fs::path TableWithColumn(const fs::path& dir, const std::string& column, const std::string& type,
                         const std::string& literal) {
  // The name comes from a hash of type and literal, so each case gets its own file in the same
  // folder.
  const fs::path path = dir / ("typed-" + std::to_string(std::hash<std::string>{}(type + literal)) + ".mdb");
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  std::string sql = "CREATE TABLE \"用户数据\" (";
  for (std::size_t i = 0; i < kFields.size(); ++i) {
    const bool typed = kFields[i].column == column;
    sql += (i ? ", \"" : "\"") + std::string(kFields[i].column) + "\" " + (typed ? type : "TEXT");
  }
  // Only 编号 and the chosen column get values; every other column holds NULL.
  sql += "); INSERT INTO \"用户数据\" (\"编号\", \"" + column + "\") VALUES ('1', " + literal + ");";
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
  return path;
}

TEST_F(StoreTest, ColumnsThatAreNotTextOpenReadOnlyAndFindWhatTheyShow) {
  struct Case {
    const char* type;
    const char* literal;  // as another tool wrote it
    const char* shown;    // as the row reads back
    bool readOnly;
  };
  // TEXT and VARCHAR keep the literal as written and stay writable. NUMERIC, REAL, INTEGER or no
  // type let SQLite convert it, so '0.060' under NUMERIC reads back 0.06 and '12.' under REAL
  // reads 12.0, and such a store opens read-only with a reason naming the column.
  const Case cases[] = {
      {"TEXT", "'0.060'", "0.060", false},
      {"VARCHAR(50)", "'12.'", "12.", false},
      {"TEXT", "NULL", "", false},  // a NULL shows empty and is found as empty text
      {"NUMERIC", "'0.060'", "0.06", true},
      {"REAL", "'12.'", "12.0", true},
      {"INTEGER", "'12'", "12", true},
      {"", "12", "12", true},  // untyped, holding an integer
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + c.literal);
    const fs::path path = TableWithColumn(dir_, "电压", c.type, c.literal);
    DesignRecordStore s;
    ASSERT_STORE_OK(s.Open(path, fast_));
    EXPECT_EQ(s.IsReadOnly(), c.readOnly);
    EXPECT_EQ(ReadNumber(s), "1");
    DesignRecord r;
    ASSERT_STORE_OK(s.Read(r));
    EXPECT_EQ(r.Get("电压"), c.shown);
    // The find uses the text as shown, so a converted value is still found.
    ASSERT_STORE_OK(s.FindFirst(FindCriteria{{*ColumnIndex("电压"), c.shown}}));
    EXPECT_FALSE(s.NoMatch()) << "a find for the shown text finds the row";
    if (c.readOnly) {
      EXPECT_NE(s.ReadOnlyReason().find("“电压”"), std::string::npos) << s.ReadOnlyReason();
      const StoreError e = s.Update(r);
      EXPECT_EQ(e.kind, K::ReadOnly);
      // A refused Update carries the same text that ReadOnlyReason gives.
      EXPECT_EQ(e.message, s.ReadOnlyReason());
      EXPECT_EQ(s.AddNew().kind, K::ReadOnly);
    } else {
      ASSERT_STORE_OK(s.Update(r));
      ASSERT_STORE_OK(s.Read(r));
      EXPECT_EQ(r.Get("电压"), c.shown) << "written back unchanged";
    }
  }
}

TEST_F(StoreTest, TrickyValuesFindExactlyTheirOwnRecord) {
  DesignRecordStore s;
  ASSERT_STORE_OK(s.Open(path_));
  // Values built from quotes, And and equals signs, plus an empty one; each must match its own row
  // and no other.
  const std::string tricky[] = {"x", "x' And 电压='12", "a'b", "' And '", "电压='12'", "", "x'"};
  for (std::size_t i = 0; i < std::size(tricky); ++i) {
    ASSERT_STORE_OK(s.AddNew());
    ASSERT_STORE_OK(s.Update(Design(std::to_string(i + 1), "12", "2", tricky[i])));
  }
  for (std::size_t i = 0; i < std::size(tricky); ++i) {
    SCOPED_TRACE(tricky[i]);
    ASSERT_STORE_OK(s.FindFirst(FindCriteria{{*ColumnIndex("电机型号"), tricky[i]}}));
    ASSERT_FALSE(s.NoMatch());
    EXPECT_EQ(ReadNumber(s), std::to_string(i + 1));
    // FindNext from the match must find nothing, so no value also matches another row.
    ASSERT_STORE_OK(s.FindNext(FindCriteria{{*ColumnIndex("电机型号"), tricky[i]}}));
    EXPECT_TRUE(s.NoMatch()) << "and no other";
  }
}

TEST_F(StoreTest, WalStoreBrowsesFromAReadOnlyFolder) {
  {
    DesignRecordStore s;
    Fill(s, {"1", "2"});
  }
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);  // the last connection folds the -wal file back and removes it
  ASSERT_FALSE(fs::exists(path_.string() + "-wal"));
  fixtures::ReadOnlyFolder folder(dir_);
  if (!folder.held()) GTEST_SKIP() << "no way to make a read-only folder here";
  DesignRecordStore s;
  ASSERT_STORE_OK(s.Open(path_));
  // A WAL store in a read-only folder opens read-only with a reason containing 文件夹是只读的, yet still
  // moves, reads and finds.
  EXPECT_TRUE(s.IsReadOnly());
  EXPECT_NE(s.ReadOnlyReason().find("文件夹是只读的"), std::string::npos) << s.ReadOnlyReason();
  EXPECT_EQ(s.RecordCount(), 2);
  ASSERT_STORE_OK(s.MoveLast());
  EXPECT_EQ(ReadNumber(s), "2");
  ASSERT_STORE_OK(s.FindFirst("编号='1'"));
  EXPECT_EQ(ReadNumber(s), "1");
  EXPECT_EQ(s.Update(Design("9")).kind, K::ReadOnly);
}

TEST_F(StoreTest, FullDiskIsReportedAndTheRowStays) {
  DesignRecordStore s;
  // The file size divided by 4096, plus one, caps the page count, so a 100000-character sheet
  // cannot fit and Update reports DiskFull.
  ASSERT_STORE_OK(s.Open(path_, {.busyTimeoutMs = 50, .maxPageCount = static_cast<int>(fs::file_size(path_) / 4096) + 1}));
  ASSERT_STORE_OK(s.AddNew());
  DesignRecord big = Design("1");
  big.Set("设计计算单", std::string(100000, 'x'));
  const StoreError e = s.Update(big);
  EXPECT_EQ(e.kind, K::DiskFull) << e.message;
  EXPECT_NE(e.message.find("磁盘已满"), std::string::npos);
  // The refused row stays pending, and a short row then fits within the cap.
  EXPECT_TRUE(s.IsAdding());
  ASSERT_STORE_OK(s.Update(Design("1")));
  EXPECT_EQ(s.RecordCount(), 1);
}

// Without Open every move, find and write reports NotOpen, NoMatch is set, the count reads 0 and
// the position -1.
TEST(StoreWithoutFile, EveryOperationReportsNotOpen) {
  DesignRecordStore s;
  DesignRecord r;
  EXPECT_EQ(s.MoveFirst().kind, K::NotOpen);
  EXPECT_EQ(s.MoveLast().kind, K::NotOpen);
  EXPECT_EQ(s.MoveNext().kind, K::NotOpen);
  EXPECT_EQ(s.MovePrevious().kind, K::NotOpen);
  EXPECT_EQ(s.Requery().kind, K::NotOpen);
  EXPECT_EQ(s.AddNew().kind, K::NotOpen);
  EXPECT_EQ(s.Update(r).kind, K::NotOpen);
  EXPECT_EQ(s.Read(r).kind, K::NotOpen);
  EXPECT_EQ(s.Delete().kind, K::NotOpen);
  EXPECT_EQ(s.SetBookmark(1).kind, K::NotOpen);
  EXPECT_EQ(s.FindLast("电压='12'").kind, K::NotOpen);
  EXPECT_TRUE(s.NoMatch());
  EXPECT_EQ(s.RecordCount(), 0);
  EXPECT_EQ(s.AbsolutePosition(), -1);
}

TEST(CreateStore, NeverReplacesAFile) {
  std::string tmpl = (fs::temp_directory_path() / "tessavar-mk-XXXXXX").string();
  ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
  fs::path dir = tmpl, existing = dir / "vokt.mdb";
  std::ofstream(existing) << "keep me";
  // An existing file makes CreateEmptyStore report Failed and keeps its bytes.
  EXPECT_EQ(CreateEmptyStore(existing).kind, K::Failed);
  EXPECT_EQ(FileBytes(existing), "keep me");
  // A missing parent folder is not created, so the call fails.
  EXPECT_FALSE(CreateEmptyStore(dir / "no-such-folder" / "vokt.mdb").ok());
  fs::remove_all(dir);
}

}  // namespace
}  // namespace tessavar::store
