// The record model beneath the data manager: the keep-changes rule, and every write that fails
// (another program holding the store, a read-only folder, a full disk) ending its action with the
// edit kept and a message that says why, for a move, closing, a find, a save and adding a record.
#include "store/record_model.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/fixtures/store_assertions.h"
#include "tests/fixtures/store_faults.h"
#include "tests/fixtures/stored_records.h"

namespace tessavar::store {
namespace {
namespace fs = std::filesystem;

// The window as the model sees it: the boxes hold `edited`, the user answers `keep`.
class FakeView : public RecordView {
 public:
  void ShowRecord(const DesignRecord& record) override { shown = edited = record; }
  DesignRecord EditedRecord() const override { return edited; }
  void ShowPosition() override {}
  bool AskKeepChanges() override {
    ++questions;
    return keep;
  }
  void ReportWriteFailure(const std::string& message) override { failures.push_back(message); }
  bool AskOverwriteChanged() override {
    ++overwriteQuestions;
    return overwrite;
  }

  DesignRecord shown, edited;
  bool overwrite = false;
  int overwriteQuestions = 0;
  bool keep = true;
  int questions = 0;
  std::vector<std::string> failures;
};

DesignRecord Numbered(const std::string& number) {
  DesignRecord r;
  r.Set("编号", number);
  r.Set("电压", "12");
  return r;
}

class RecordModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "tessavar-model-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    path = StorePathIn(dir);
    ASSERT_STORE_OK(CreateEmptyStore(path));
    DesignRecordStore s;
    ASSERT_STORE_OK(s.Open(path));
    for (const char* n : {"1", "2"}) {
      ASSERT_STORE_OK(s.AddNew());
      ASSERT_STORE_OK(s.Update(Numbered(n)));
    }
  }
  void TearDown() override {
    std::error_code ec;
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(dir, ec);
  }
  std::vector<std::string> StoredVoltages() const {
    std::vector<std::string> v;
    for (const DesignRecord& r : fixtures::StoredRecords(path)) v.push_back(r.Get("编号") + ":" + r.Get("电压"));
    return v;
  }

  fs::path dir, path;
  FakeView view;
};

TEST_F(RecordModelTest, KeepChangesQuestionWritesOrDropsBeforeTheMove) {
  RecordModel model(view);
  ASSERT_STORE_OK(model.Open(path));
  model.ShowCurrent();
  EXPECT_TRUE(model.MoveTo(RecordModel::Move::Next));
  EXPECT_EQ(view.questions, 0) << "no edit, no question";

  view.edited.Set("电压", "24");
  model.MarkChanged();
  view.keep = false;
  EXPECT_TRUE(model.MoveTo(RecordModel::Move::First));
  EXPECT_EQ(view.questions, 1);
  EXPECT_EQ(StoredVoltages(), (std::vector<std::string>{"1:12", "2:12"}));

  view.edited.Set("电压", "36");
  model.MarkChanged();
  view.keep = true;
  EXPECT_TRUE(model.MoveTo(RecordModel::Move::Last));
  EXPECT_EQ(StoredVoltages(), (std::vector<std::string>{"1:36", "2:12"}));
  EXPECT_EQ(view.shown.Get("编号"), "2");
  EXPECT_FALSE(model.Changed());

  // A find writes pending edits without asking.
  view.edited.Set("电压", "48");
  model.MarkChanged();
  EXPECT_EQ(model.Find(RecordModel::FindFrom::First, {{*ColumnIndex("编号"), "1"}}), RecordModel::FindResult::Found);
  EXPECT_EQ(view.questions, 2);
  EXPECT_EQ(StoredVoltages(), (std::vector<std::string>{"1:36", "2:48"}));
  EXPECT_TRUE(view.failures.empty());
}

// A fault makes writes fail until it is lifted.
struct Fault {
  const char* name;
  const char* why;  // a word of the message
  std::function<std::shared_ptr<void>(const fs::path& dir, const fs::path& store, FakeView& view)> make;
};

const Fault kFaults[] = {
    {"busy", "正被其他程序使用",
     [](const fs::path&, const fs::path& store, FakeView&) -> std::shared_ptr<void> {
       auto lock = std::make_shared<fixtures::HeldWriteLock>(store);
       return lock->held() ? lock : nullptr;
     }},
    {"read-only folder", "只读",
     [](const fs::path& dir, const fs::path&, FakeView&) -> std::shared_ptr<void> {
       auto folder = std::make_shared<fixtures::ReadOnlyFolder>(dir);
       return folder->held() ? folder : nullptr;
     }},
    {"disk full", "磁盘已满",
     // The store may not grow past its size when opened (OpenOptions::maxPageCount below); a
     // long sheet text in the boxes needs more room. Lifting the fault shortens the text again.
     [](const fs::path&, const fs::path&, FakeView& view) -> std::shared_ptr<void> {
       const std::string before = view.edited.Get("设计计算单");
       view.edited.Set("设计计算单", std::string(200000, 'x'));
       return std::shared_ptr<void>(nullptr, [&view, before](void*) { view.edited.Set("设计计算单", before); });
     }},
};

struct Action {
  const char* name;
  bool adding;  // the edit is a new record
  std::function<bool(RecordModel&)> run;
};

const Action kActions[] = {
    {"move", false, [](RecordModel& m) { return m.MoveTo(RecordModel::Move::Next); }},
    {"close", false, [](RecordModel& m) { return m.LeaveRecord(); }},
    {"find", false,
     [](RecordModel& m) {
       return m.Find(RecordModel::FindFrom::Last, {{*ColumnIndex("编号"), "2"}}) == RecordModel::FindResult::Found;
     }},
    {"save", false, [](RecordModel& m) { return m.SaveRecord(); }},
    {"add", true, [](RecordModel& m) { return m.SaveRecord(); }},
};

TEST_F(RecordModelTest, FailedWriteEndsTheActionAndKeepsTheEdit) {
  for (const Fault& fault : kFaults) {
    for (const Action& action : kActions) {
      SCOPED_TRACE(std::string(fault.name) + " during " + action.name);
      view = FakeView{};
      RecordModel model(view);
      OpenOptions options{.busyTimeoutMs = 50, .readOnly = false,
                          .maxPageCount = static_cast<int>(fs::file_size(path) / 4096) + 2};
      ASSERT_STORE_OK(model.Open(path, options));
      model.ShowCurrent();
      if (action.adding) {
        ASSERT_TRUE(model.StartNewRecord());
      }
      view.edited.Set("编号", action.adding ? "3" : "1");
      view.edited.Set("电压", "99");
      model.MarkChanged();
      const std::vector<std::string> before = StoredVoltages();
      {
        std::shared_ptr<void> held = fault.make(dir, path, view);
        if (!held && std::string(fault.name) != "disk full") {
          ADD_FAILURE() << "cannot make the fault on this machine";
          continue;
        }
        EXPECT_FALSE(action.run(model));
        ASSERT_EQ(view.failures.size(), 1u);
        EXPECT_NE(view.failures[0].find(fault.why), std::string::npos) << view.failures[0];
        EXPECT_NE(view.failures[0].find("仍在窗口中"), std::string::npos) << view.failures[0];
        EXPECT_TRUE(model.Changed());
        EXPECT_EQ(model.IsAdding(), action.adding);
        EXPECT_EQ(model.Position(), action.adding ? -1 : 0) << "the record was not left";
        EXPECT_EQ(view.edited.Get("电压"), "99") << "nothing showed over the edit";
        EXPECT_EQ(StoredVoltages(), before);
      }
      // With the fault lifted, the same action writes the edit.
      view.edited.Set("设计计算单", "");
      EXPECT_TRUE(action.run(model)) << (view.failures.size() > 1 ? view.failures.back() : "");
      EXPECT_FALSE(model.Changed());
      const std::vector<std::string> after = StoredVoltages();
      EXPECT_NE(std::find(after.begin(), after.end(), std::string(action.adding ? "3" : "1") + ":99"), after.end());
      // Back to two rows of voltage 12 for the next case.
      DesignRecordStore reset;
      ASSERT_STORE_OK(reset.Open(path));
      ASSERT_STORE_OK(reset.MoveFirst());
      ASSERT_STORE_OK(reset.Update(Numbered("1")));
      ASSERT_STORE_OK(reset.MoveLast());
      if (action.adding) {
        ASSERT_STORE_OK(reset.Delete());
      }
    }
  }
}

TEST_F(RecordModelTest, NoDropsTheEditAndAPendingRecordWithoutWriting) {
  RecordModel model(view);
  ASSERT_STORE_OK(model.Open(path, {.busyTimeoutMs = 50}));
  model.ShowCurrent();
  ASSERT_TRUE(model.StartNewRecord());
  view.edited.Set("编号", "3");
  model.MarkChanged();
  fixtures::HeldWriteLock lock(path);
  view.keep = false;
  EXPECT_TRUE(model.LeaveRecord()) << "nothing to write, nothing to fail";
  EXPECT_FALSE(model.IsAdding());
  EXPECT_TRUE(view.failures.empty());
}

// Another program writes the shown record after it was read: the model asks before writing over
// that change (a lost update otherwise); a change to another record, or none, asks nothing.
TEST_F(RecordModelTest, ARecordChangedElsewhereIsOverwrittenOnlyWhenTheUserSaysSo) {
  const struct {
    const char* name;
    const char* otherWrites;  // 编号 of the record another program changes; "" none
    bool overwrite;
    int questions;
    bool written;
    std::vector<std::string> stored;
  } cases[] = {
      {"nobody else wrote", "", false, 0, true, {"1:99", "2:12"}},
      {"another record changed", "2", false, 0, true, {"1:99", "2:48"}},
      {"this record changed, overwrite", "1", true, 1, true, {"1:99", "2:12"}},
      {"this record changed, keep theirs", "1", false, 1, false, {"1:48", "2:12"}},
  };
  const Action* const actions[] = {&kActions[0], &kActions[3]};  // a move, a save
  for (const auto& c : cases) {
    for (const Action* action : actions) {
      SCOPED_TRACE(std::string(c.name) + " before a " + action->name);
      for (const char* n : {"1", "2"}) {  // both rows back to voltage 12
        DesignRecordStore reset;
        ASSERT_STORE_OK(reset.Open(path));
        ASSERT_STORE_OK(*n == '1' ? reset.MoveFirst() : reset.MoveLast());
        ASSERT_STORE_OK(reset.Update(Numbered(n)));
      }
      view = FakeView{};
      view.overwrite = c.overwrite;
      RecordModel model(view);
      ASSERT_STORE_OK(model.Open(path));
      model.ShowCurrent();
      view.edited.Set("电压", "99");
      model.MarkChanged();
      if (*c.otherWrites) {
        DesignRecordStore other;
        ASSERT_STORE_OK(other.Open(path));
        ASSERT_STORE_OK(*c.otherWrites == '1' ? other.MoveFirst() : other.MoveLast());
        DesignRecord changed = Numbered(c.otherWrites);
        changed.Set("电压", "48");
        ASSERT_STORE_OK(other.Update(changed));
      }
      EXPECT_EQ(action->run(model), c.written);
      EXPECT_EQ(view.overwriteQuestions, c.questions);
      EXPECT_TRUE(view.failures.empty());
      EXPECT_EQ(StoredVoltages(), c.stored);
      EXPECT_EQ(model.Changed(), !c.written) << "an edit not written stays an edit";
      if (!c.written) {
        EXPECT_EQ(view.edited.Get("电压"), "99");
        EXPECT_EQ(model.Position(), 0) << "the record was not left";
      }
    }
  }
}

}  // namespace
}  // namespace tessavar::store
