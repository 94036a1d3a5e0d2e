// The materials library in the windows: the library dialog's checked edits and CSV round trip, the
// user's library file (first use, restart, a crash during a save), the grade lists of the input
// window and the workbench's warning for a grade the library does not hold.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSaveFile>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/doubles/scripted_dialogs.h"
#include "windows/design/frm_in_data.h"
#include "windows/design/grade_choice.h"
#include "windows/design/materials_dialog.h"
#include "windows/design/user_materials.h"
#include "windows/shell/workbench.h"

namespace tessavar {
namespace {

MaterialLibrary Shipped() {
  const MaterialsParse parsed = ReadMaterialsFile(TESSAVAR_MATERIALS);
  EXPECT_EQ(parsed.error, "");
  return parsed.library.value_or(MaterialLibrary{});
}

void Edit(QTableWidget* table, int row, int column, const QString& text) { table->item(row, column)->setText(text); }

TEST(MaterialsDialog, EditsAreCheckedAsTyped) {
  ScriptedDialogs dialogs;
  MaterialsDialog dialog(Shipped(), dialogs);
  QTableWidget* magnets = dialog.Table(MaterialKind::Magnet);
  ASSERT_EQ(magnets->item(0, 0)->text(), "Y30");
  // Br and Hcj above 0; a refused text goes back and the reason is shown.
  for (const auto& [column, text] : {std::pair{2, "0"}, {5, "-3"}, {2, "abc"}}) {
    const QString before = magnets->item(0, column)->text();
    Edit(magnets, 0, column, QString::fromUtf8(text));
    EXPECT_EQ(magnets->item(0, column)->text(), before) << text;
    EXPECT_FALSE(dialog.Problem()->text().isEmpty()) << text;
  }
  Edit(magnets, 0, 2, "3900");
  EXPECT_TRUE(dialog.Problem()->text().isEmpty());
  EXPECT_EQ(dialog.Library().magnets[0].br, 3900);
  // A name already in the table.
  Edit(magnets, 0, 0, "Y35");
  EXPECT_EQ(magnets->item(0, 0)->text(), "Y30");
  EXPECT_TRUE(dialog.Problem()->text().contains("Y35"));

  // Curve points must rise.
  QTableWidget* steels = dialog.Table(MaterialKind::Steel);
  const QString curve = steels->item(0, 3)->text();
  Edit(steels, 0, 3, "5:0:3 6:0:2 open:1:0");
  EXPECT_EQ(steels->item(0, 3)->text(), curve);
  EXPECT_TRUE(dialog.Problem()->text().contains("H falls"));
  Edit(steels, 0, 3, "5:0:1 4:0:2 open:1:0");
  EXPECT_TRUE(dialog.Problem()->text().contains("bounds must rise"));
}

TEST(MaterialsDialog, AddCopyDeleteAndCsv) {
  ScriptedDialogs dialogs;
  MaterialsDialog dialog(Shipped(), dialogs);
  dialog.Tabs()->setCurrentIndex(2);  // brushes
  QTableWidget* brushes = dialog.Table(MaterialKind::Brush);
  const int count = brushes->rowCount();
  dialog.AddRow();
  EXPECT_EQ(brushes->rowCount(), count + 1);
  brushes->selectRow(0);
  dialog.CopyRow();
  ASSERT_EQ(brushes->rowCount(), count + 2);
  EXPECT_EQ(dialog.Library().brushes.back().drop, dialog.Library().brushes[0].drop);
  EXPECT_NE(dialog.Library().brushes.back().name, dialog.Library().brushes[0].name);
  brushes->selectRow(count + 1);
  dialog.DeleteRow();
  EXPECT_EQ(brushes->rowCount(), count + 1);

  // Export then import gives the same table; an import with a name twice is refused naming its line.
  QTemporaryDir folder;
  const QString csv = folder.filePath("brush.csv");
  dialogs.fileNames.push_back(csv);
  dialog.ExportCsv();
  QFile file(csv);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const std::string exported = file.readAll().toStdString();
  EXPECT_EQ(exported, KindCsv(dialog.Library(), MaterialKind::Brush));
  EXPECT_FALSE(dialog.ImportCsvText("name,drop,J,Jmax\na,2,10,20\na,1,10,20\n", "dup.csv"));
  EXPECT_TRUE(dialog.Problem()->text().contains("dup.csv:3: brush \"a\" given twice")) << dialog.Problem()->text().toStdString();
  EXPECT_EQ(brushes->rowCount(), count + 1);
  EXPECT_TRUE(dialog.ImportCsvText("name,drop,J,Jmax\na,2,10,20\n", "one.csv"));
  EXPECT_EQ(brushes->rowCount(), 1);

  // The general steel stays.
  dialog.Tabs()->setCurrentIndex(1);
  QTableWidget* steels = dialog.Table(MaterialKind::Steel);
  steels->selectRow(steels->rowCount() - 1);
  ASSERT_EQ(steels->item(steels->rowCount() - 1, 0)->text(), "general");
  dialog.DeleteRow();
  EXPECT_EQ(steels->rowCount(), 3);
}

// The user's library: copied from the shipped one on first use; an edit survives a restart and a
// save cut short by a crash.
TEST(UserMaterials, CopiedOnFirstUseAndSavedAtomically) {
  QTemporaryDir program, user;
  ASSERT_TRUE(QFile::copy(TESSAVAR_MATERIALS, program.filePath("materials.ini")));
  const QString data = user.filePath("data");
  UserMaterials first = LoadUserMaterials(program.path(), data);
  ASSERT_TRUE(first.library);
  EXPECT_TRUE(first.problem.isEmpty());
  EXPECT_TRUE(QFile::exists(first.path));

  MaterialLibrary edited = *first.library;
  std::vector<std::string> row = RowTexts(edited, MaterialKind::Magnet, 0);
  row[2] = "3999";
  ASSERT_EQ(SetRowTexts(edited, MaterialKind::Magnet, 0, row), "");
  ASSERT_EQ(SaveMaterials(edited, first.path), QString());
  // A restart reads the edit back.
  UserMaterials restart = LoadUserMaterials(program.path(), data);
  ASSERT_TRUE(restart.library);
  EXPECT_EQ(restart.library->magnets[0].br, 3999);

  // A process that dies in the middle of a save leaves the last saved library.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    QSaveFile file(first.path);
    if (file.open(QIODevice::WriteOnly)) file.write("[magnet]\nname,class,Br");
    ::_exit(0);  // no commit, no clean-up: as a crash
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  UserMaterials afterCrash = LoadUserMaterials(program.path(), data);
  ASSERT_TRUE(afterCrash.library) << afterCrash.problem.toStdString();
  EXPECT_EQ(afterCrash.library->magnets[0].br, 3999);

  // A user file that is refused is left as it is; the shipped library is used and the reason given.
  {
    QFile broken(first.path);
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("[steel]\nname,curve\ngeneral,open:1:0\ngeneral,open:1:0\n");
  }
  UserMaterials refused = LoadUserMaterials(program.path(), data);
  ASSERT_TRUE(refused.library);
  EXPECT_EQ(refused.library->magnets.size(), Shipped().magnets.size());
  EXPECT_TRUE(refused.problem.contains("given twice"));
}

TEST(GradeChoice, MagnetGradeFillsItsBoxesAndClass) {
  ScriptedDialogs dialogs;
  FrmInData input(dialogs);
  GradeChoice* grades = input.Grades();
  grades->SetLibrary(std::make_shared<const MaterialLibrary>(Shipped()));
  QComboBox* list = grades->MagnetList();
  EXPECT_EQ(list->itemText(0), "（无）");
  const int n35 = list->findData(QStringLiteral("N35"));
  ASSERT_GT(n35, 0);
  list->setCurrentIndex(n35);
  emit list->activated(n35);
  EXPECT_EQ(input.Box("TxtBr")->text(), "11900");
  EXPECT_EQ(input.Box("TxtUr")->text(), "1.05");
  EXPECT_EQ(input.Box("TxtUm")->text(), "1.05");
  EXPECT_TRUE(input.Option("OptXitu")->isChecked());
  EXPECT_EQ(grades->MagnetGrade(), "N35");
  // A name the library does not hold stays chosen, marked.
  grades->SetGrades("Y99", "");
  EXPECT_EQ(grades->MagnetGrade(), "Y99");
  EXPECT_TRUE(list->currentText().contains("库中没有"));
  EXPECT_EQ(grades->BrushGrade(), "");
}

TEST(GradeChoice, UnknownGradeStopsTheRunWithAWarningOnItsTab) {
  QTemporaryDir folder;
  ScriptedDialogs dialogs;
  Workbench bench{dialogs, nullptr, [&] { return std::filesystem::path(folder.filePath("vokt.mdb").toStdString()); }};
  bench.ShowWinding();
  FrmInData* input = bench.inputWindow();
  input->Tabs()->setCurrentIndex(1);
  input->Grades()->SetGrades("", "silver");
  dialogs.calls.clear();
  bench.RunDesign();
  ASSERT_FALSE(dialogs.calls.empty());
  EXPECT_TRUE(dialogs.calls.back().text.contains("电刷牌号“silver”"));
  EXPECT_EQ(dialogs.calls.back().icon, Dialogs::Icon::Exclamation);
  EXPECT_EQ(input->Tabs()->currentIndex(), 0);
  EXPECT_EQ(bench.performanceWindow(false), nullptr);  // no run
}

}  // namespace
}  // namespace tessavar
