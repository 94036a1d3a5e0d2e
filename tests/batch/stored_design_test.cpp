// Design files written and read back, stored designs as the batch command runs them (--store with
// --record or --list), and two designs side by side (--compare).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "batch/batch_run.h"
#include "batch/compare.h"
#include "batch/design_file.h"
#include "batch/design_file_writer.h"
#include "batch/stored_design.h"
#include "engine/box_names.h"
#include "run_command.h"
#include "store/calibration_table.h"
#include "store/record_store.h"
#include "tests/batch/examples.h"

namespace tessavar {
namespace {

using fixtures::Example;
using fixtures::ExamplePath;

namespace fs = std::filesystem;

// Each test gets its own folder under the temp directory, named from the process id and the test's
// name, so two test processes or two tests in one run never write into the same place.
class TempFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("tessavar-move-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
  }
  // remove_all takes the folder and everything left in it, also after a failed assertion ended the
  // test early, so no file reaches the next test.
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

// A box missing from either map compares as the empty text, so a design that leaves a box out
// equals one that stores it empty; boxes outside the two name lists are not compared.
void ExpectSameDesign(const DesignInput& a, const DesignInput& b) {
  // A box not given reads as empty, as the window shows it.
  const auto text = [](const DesignInput& d, std::string_view name) {
    const auto it = d.texts.find(name);
    return it == d.texts.end() ? std::string() : it->second;
  };
  // Both name lists are walked in one loop; each failure is tagged with the box name so the
  // message says which box differs.
  for (auto names : {std::vector<std::string_view>(kInputBoxNames.begin(), kInputBoxNames.end()),
                     std::vector<std::string_view>(kPerformanceBoxNames.begin(), kPerformanceBoxNames.end())})
    for (std::string_view name : names) EXPECT_EQ(text(a, name), text(b, name)) << name;
  EXPECT_EQ(a.grade, b.grade);
  EXPECT_EQ(a.magnetShape, b.magnetShape);
  EXPECT_EQ(a.magnetMaterial, b.magnetMaterial);
  EXPECT_EQ(a.slotShape, b.slotShape);
  EXPECT_EQ(a.model, b.model);
  EXPECT_EQ(a.calibration, b.calibration);
}

using DesignFileWriter = TempFolder;

TEST_F(DesignFileWriter, EveryExampleAndEveryOptionComesBackAsWritten) {
  std::vector<DesignInput> designs;
  // Four example designs come first; the three variants of odd follow, each pushed as a copy, so
  // later changes to odd do not reach designs already in the vector.
  for (const char* name : {"ferrite-arc-pear", "ring-magnet", "flat-bottom-slot", "circular-slot-4pole"})
    designs.push_back(Example(name));
  // Options and the grade at each of their values, none included; texts with '=', '#', blanks.
  DesignInput odd;
  odd.magnetShape = MagnetShape::None;
  odd.magnetMaterial = MagnetMaterial::RareEarthCobalt;
  odd.slotShape = SlotShape::None;
  // The empty grade and these texts are the cases a line-based name=value file could misread: a
  // leading '#', an '=' inside, a trailing blank, text of blanks only, and non-ASCII characters.
  odd.grade = "";
  odd.texts["TxtType"] = "#a=b ";
  odd.texts["TxtUn"] = "  ";
  odd.texts["TxtWs"] = "永磁";
  // Calibration values away from their defaults show that both fields are written and read back.
  odd.calibration.phi = 1.25;
  odd.calibration.ujb = 0.5;
  designs.push_back(odd);
  odd.magnetShape = MagnetShape::Ring;
  odd.magnetMaterial = MagnetMaterial::AlNiCo;
  odd.slotShape = SlotShape::FlatBottom;
  odd.grade = "DR225-35";
  designs.push_back(odd);
  // The third variant differs from the second only by the model, so the model line is checked in
  // isolation.
  odd.model = CalcModel::Consistent;
  designs.push_back(odd);

  for (const DesignInput& d : designs) {
    // The same file is reused for every design, so from the second design on each write replaces
    // an existing file.
    const fs::path file = dir / "d.design";
    // WriteDesignFile returns the empty string on success and an error text otherwise; ASSERT
    // stops the test at a failed write, so reading back a stale file is never mistaken for a pass.
    ASSERT_EQ(WriteDesignFile(d, file.string()), "");
    const DesignParse back = ReadDesignFile(file.string());
    ASSERT_TRUE(back.design) << back.error;
    ExpectSameDesign(*back.design, d);
    // A successful write leaves no file named d.design.saving next to the design.
    EXPECT_FALSE(fs::exists(dir / "d.design.saving"));
  }
}

// A classic design's file has no model line (files written before the choice existed stay as they
// were); a consistent one ends with it.
TEST_F(DesignFileWriter, ModelLineOnlyForTheConsistentModel) {
  DesignInput d = Example("ring-magnet");
  const DesignTextResult classic = DesignFileText(d);
  EXPECT_EQ(classic.text.find("model="), std::string::npos);
  d.model = CalcModel::Consistent;
  const DesignTextResult consistent = DesignFileText(d);
  // The consistent text is exactly the classic text plus one final line, so switching the model
  // changes nothing else in the file.
  EXPECT_EQ(consistent.text, classic.text + "model=consistent\n");
}

TEST_F(DesignFileWriter, TextsTheReaderCannotGiveBackAreRefusedAndTheOldFileStays) {
  const fs::path file = dir / "keep.design";
  ASSERT_EQ(WriteDesignFile(Example("ring-magnet"), file.string()), "");
  // Slurp reads in binary mode, so any change to the file, line ends included, shows in the
  // comparison.
  const std::string before = fixtures::Slurp(file);
  // An embedded line feed and a trailing carriage return: both would change how the line is split
  // when the file is read again.
  for (const char* text : {"a\nb", "12\r"}) {
    DesignInput d;
    d.texts["TxtLb"] = text;
    const std::string error = WriteDesignFile(d, file.string());
    // The error names the box that holds the refused text.
    EXPECT_NE(error.find("TxtLb"), std::string::npos) << error;
    EXPECT_EQ(fixtures::Slurp(file), before);
  }
  // A target inside a folder that does not exist fails with some error text; only that the text is
  // not empty is checked.
  EXPECT_NE(WriteDesignFile(Example("ring-magnet"), (dir / "no-such-folder" / "x.design").string()), "");
}

// A store holding the given records, numbered as given.
fs::path MakeStore(const fs::path& dir, const std::vector<store::DesignRecord>& records) {
  // The store always gets the same name inside dir, so one test calls this at most once.
  const fs::path path = dir / "vokt.mdb";
  // Failures here are EXPECT rather than ASSERT, since the function returns a path; a failed step
  // makes the test fail later at its own checks.
  EXPECT_TRUE(store::CreateEmptyStore(path).ok());
  store::DesignRecordStore s;
  EXPECT_TRUE(s.Open(path).ok());
  for (const store::DesignRecord& r : records) {
    // AddNew then Update appends each record in the order given; numbers are not checked for
    // duplicates, which the list test relies on.
    EXPECT_TRUE(s.AddNew().ok());
    EXPECT_TRUE(s.Update(r).ok());
  }
  return path;
}

// The record "存到数据库(&U)" writes for the design: its boxes, the codes and the grade.
store::DesignRecord RecordOf(const DesignInput& d, const std::string& number, const std::string& codes) {
  store::DesignRecord r;
  // SetByControl stores each box's text under the column that belongs to that box name.
  for (const auto& [name, text] : d.texts) r.SetByControl(name, text);
  r.Set(store::kNumberColumn, number);
  // codes must hold at least three characters: position 0 is the magnet shape code, 1 the magnet
  // material, 2 the slot shape.
  r.Set(store::kMagnetShapeColumn, codes.substr(0, 1));
  r.Set(store::kMagnetMaterialColumn, codes.substr(1, 1));
  r.Set(store::kSlotShapeColumn, codes.substr(2, 1));
  r.Set(store::kGradeColumn, d.grade);
  // The sheet text carries the date that --list prints as its third field.
  r.Set(store::kSheetColumn, "\r\n             TessavarCAD系统    03-04-2025\r\n");
  return r;
}

using StoredDesign = TempFolder;

TEST_F(StoredDesign, CodesAndGradeChooseAsTheRecalculationDoes) {
  struct Case {
    std::string codes, grade;
    MagnetShape shape;
    MagnetMaterial material;
    SlotShape slot;
    std::string expectedGrade;
  };
  // Each row is the three code characters and the stored grade, then the choices and grade the
  // recalculation must come to.
  const Case cases[] = {
      {"111", "DR510-50", MagnetShape::Arc, MagnetMaterial::Ferrite, SlotShape::Pear, "DR510-50"},
      {"222", "DR225-35", MagnetShape::Ring, MagnetMaterial::AlNiCo, SlotShape::FlatBottom, "DR225-35"},
      {"333", "", MagnetShape::None, MagnetMaterial::RareEarthCobalt, SlotShape::Circular, ""},
      // no code: no magnet choice, the slot falls back to circular; a grade outside the list selects nothing
      {"   ", "XYZ", MagnetShape::None, MagnetMaterial::None, SlotShape::Circular, ""},
      {"9x0", "DR315-50", MagnetShape::None, MagnetMaterial::None, SlotShape::Circular, "DR315-50"},
  };
  for (const Case& c : cases) {
    DesignInput d = Example("ferrite-arc-pear");
    d.grade = c.grade;
    store::DesignRecord r = RecordOf(d, "1", c.codes);
    // RecordOf writes a blank as a code; this loop replaces each blank position with an empty
    // column, so a blank in a row stands for no code at all. Index 0 is the shape, 1 the material,
    // 2 the slot.
    for (std::size_t i = 0; i < 3; ++i)
      if (c.codes[i] == ' ') r.Set(i == 0 ? store::kMagnetShapeColumn : i == 1 ? store::kMagnetMaterialColumn : store::kSlotShapeColumn, "");
    const DesignInput got = DesignInputFromRecord(r);
    EXPECT_EQ(got.magnetShape, c.shape) << c.codes;
    EXPECT_EQ(got.magnetMaterial, c.material) << c.codes;
    EXPECT_EQ(got.slotShape, c.slot) << c.codes;
    EXPECT_EQ(got.grade, c.expectedGrade) << c.codes;
    // at() throws for a missing box, so every input and performance box must be present in the
    // result, with the text of its column.
    for (std::string_view name : kInputBoxNames) EXPECT_EQ(got.texts.at(std::string(name)), r.GetByControl(name)) << name;
    for (std::string_view name : kPerformanceBoxNames) EXPECT_EQ(got.texts.at(std::string(name)), r.GetByControl(name)) << name;
  }
}

TEST_F(StoredDesign, ListAndRecordThroughTheCommand) {
  const DesignInput a = Example("ferrite-arc-pear");
  const DesignInput b = Example("ring-magnet");
  // Two records share the number 2: the first is the ring-magnet design, the second the ferrite
  // one again.
  const fs::path store = MakeStore(dir, {RecordOf(a, "1", "111"), RecordOf(b, "2", "211"), RecordOf(a, "2", "111")});
  const std::string calc = std::string(TESSAVAR_CALC) + " --store " + store.string();

  const fixtures::Outcome list = fixtures::Shell(calc + " --list");
  EXPECT_EQ(list.code, 0) << list.err;
  // --list prints every record in store order, duplicates included: number, tab, the TxtType box,
  // tab, the date from the sheet text.
  EXPECT_EQ(list.out, "1\tZYT-50-20\t03-04-2025\n2\t" + b.texts.at("TxtType") + "\t03-04-2025\n2\tZYT-50-20\t03-04-2025\n");

  // The stored design runs as its design file does; of two records numbered 2 the first is run.
  const fixtures::Outcome two = fixtures::Shell(calc + " --record 2 --date 01-02-2024");
  EXPECT_EQ(two.code, 0) << two.err;
  EXPECT_NE(two.err.find("2 records are numbered 2"), std::string::npos) << two.err;
  const fixtures::Outcome file = fixtures::Shell(std::string(TESSAVAR_CALC) + " " + TESSAVAR_EXAMPLES +
                                                 "/ring-magnet.design --date 01-02-2024");
  // Record 2 runs the ring-magnet design, the first record with that number.
  EXPECT_EQ(two.out, file.out);

  const struct {
    const char* args;
    const char* message;
  } errors[] = {
      {" --record 7", "no record numbered 7"},
      {" --record x", "--record needs the number"},
      {"", "--store needs --record N"},
      {" --list --record 1", "--list lists the whole store"},
  };
  for (const auto& e : errors) {
    const fixtures::Outcome o = fixtures::Shell(calc + e.args);
    EXPECT_EQ(o.code, 1) << e.args;
    EXPECT_NE(o.err.find(e.message), std::string::npos) << e.args << ": " << o.err;
  }
  // A missing store exits 1, names the file in its message, and is not created by the attempt.
  const fixtures::Outcome missing = fixtures::Shell(std::string(TESSAVAR_CALC) + " --store " + (dir / "none.mdb").string() + " --list");
  EXPECT_EQ(missing.code, 1);
  EXPECT_NE(missing.err.find("none.mdb"), std::string::npos) << missing.err;
  EXPECT_FALSE(fs::exists(dir / "none.mdb"));
}

// A stored design's model (the store's model table) is the model its run uses; --model still wins.
TEST_F(StoredDesign, StoredModelRunsAndTheOptionOverridesIt) {
  const DesignInput a = Example("circular-slot-4pole");
  // Two identical records with codes 113; only the model saved below tells them apart.
  const fs::path store = MakeStore(dir, {RecordOf(a, "1", "113"), RecordOf(a, "2", "113")});
  {
    store::DesignRecordStore s;
    ASSERT_TRUE(s.Open(store).ok());
    // MoveLast puts s on the second record; its bookmark tells SaveModel which record gets the
    // consistent model.
    ASSERT_TRUE(s.MoveLast().ok());
    ASSERT_TRUE(store::SaveModel(store, *s.GetBookmark(), CalcModel::Consistent).ok());
  }
  const StoredDesigns stored = ReadStoredDesigns(store.string());
  ASSERT_EQ(stored.entries.size(), 2u) << stored.error;
  // Record 1 has no saved model and reads as the classic model.
  EXPECT_EQ(PickStoredDesign(stored, 1).design->model, CalcModel::Classic);
  EXPECT_EQ(PickStoredDesign(stored, 2).design->model, CalcModel::Consistent);

  // --dump prints the full result, so equal output means equal runs in every field.
  const std::string calc = std::string(TESSAVAR_CALC) + " --store " + store.string() + " --date 01-02-2024 --dump";
  const std::string file = std::string(TESSAVAR_CALC) + " " + TESSAVAR_EXAMPLES + "/circular-slot-4pole.design --date 01-02-2024 --dump";
  EXPECT_EQ(fixtures::Shell(calc + " --record 2").out, fixtures::Shell(file + " --model consistent").out);
  // --model given on the command line overrides the model saved in the store.
  EXPECT_EQ(fixtures::Shell(calc + " --record 2 --model classic").out, fixtures::Shell(file).out);
  EXPECT_EQ(fixtures::Shell(calc + " --record 1").out, fixtures::Shell(file).out);
}

TEST(Compare, TwoExamplesSideBySide) {
  BatchOptions options;
  options.date = "01-02-2024";
  const CompareTable table =
      CompareDesigns({{"A", Example("ferrite-arc-pear")}, {"B", Example("ring-magnet")}}, options);
  ASSERT_EQ(table.titles, (std::vector<std::string>{"A", "B"}));
  ASSERT_EQ(table.points.size(), 2u);
  EXPECT_GT(table.points[0].size(), 100u);
  EXPECT_GT(table.points[1].size(), 100u);
  // Looks a row up by name; a missing name adds a failure and returns a static empty row, so the
  // test goes on instead of reading out of range.
  const auto row = [&](std::string_view name) -> const CompareRow& {
    for (const CompareRow& r : table.rows)
      if (r.name == name) return r;
    static const CompareRow none;
    ADD_FAILURE() << name;
    return none;
  };
  EXPECT_EQ(row("TxtUn").values, (std::vector<std::string>{"12", "24"}));
  EXPECT_TRUE(row("TxtUn").differs);
  EXPECT_FALSE(row("magnetMaterial").differs);
  EXPECT_TRUE(row("magnetShape").differs);
  EXPECT_EQ(row("magnetShape").values, (std::vector<std::string>{"Arc", "Ring"}));
  EXPECT_EQ(row("run").values, (std::vector<std::string>{"完成", "完成"}));
  // Results are the dump's texts of each run.
  BatchOptions dumpOptions = options;
  dumpOptions.output = BatchOutput::Dump;
  const BatchResult dump = RunBatch(Example("ferrite-arc-pear"), dumpOptions);
  // The table's value of n is the text the dump prints on its own n= line for the same design.
  EXPECT_NE(dump.out.find("\nn=" + row("n").values[0] + "\n"), std::string::npos);
  // result marks rows that come from the run rather than from the input.
  EXPECT_TRUE(row("n").result);

  const std::string text = CompareText(table);
  // In the text form a row whose values differ starts with "* " before its label.
  EXPECT_NE(text.find("* 磁钢形状"), std::string::npos) << text;
  const std::string csv = CompareCsv(table);
  // The CSV header is kind, name, label and unit, one column per title, then differs; differs is
  // written as 1 when the values differ.
  EXPECT_EQ(csv.substr(0, csv.find('\n')), "kind,name,label,unit,A,B,differs");
  EXPECT_NE(csv.find("\ninput,magnetShape,磁钢形状,,Arc,Ring,1\n"), std::string::npos) << csv;

  // The command prints the same table, titled by the file names.
  const std::string files = std::string(" ") + TESSAVAR_EXAMPLES + "/ferrite-arc-pear.design " + TESSAVAR_EXAMPLES +
                            "/ring-magnet.design --compare --date 01-02-2024";
  const fixtures::Outcome o = fixtures::Shell(std::string(TESSAVAR_CALC) + files + " --csv");
  EXPECT_EQ(o.code, 0) << o.err;
  std::string renamed = csv;
  // The command titles columns by the file names without their folder; 5 is the length of ",A,B,",
  // the first match of which is in the header line.
  renamed.replace(renamed.find(",A,B,"), 5, ",ferrite-arc-pear.design,ring-magnet.design,");
  EXPECT_EQ(o.out, renamed);
  CompareTable titled = table;
  titled.titles = {"ferrite-arc-pear.design", "ring-magnet.design"};
  EXPECT_EQ(fixtures::Shell(std::string(TESSAVAR_CALC) + files).out, CompareText(titled));
  // A single design with --compare exits 1.
  const fixtures::Outcome one = fixtures::Shell(std::string(TESSAVAR_CALC) + " " + TESSAVAR_EXAMPLES + "/ring-magnet.design --compare");
  EXPECT_EQ(one.code, 1);
  EXPECT_NE(one.err.find("--compare takes 2 to 4 designs"), std::string::npos) << one.err;
}

}  // namespace
}  // namespace tessavar
