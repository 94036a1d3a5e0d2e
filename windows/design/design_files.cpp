/*
 * Copies a design between the input and performance windows and a DesignInput, and keeps the list
 * of recently used design files. DesignOfWindows reads the boxes named in kInputBoxNames and
 * kPerformanceBoxNames, the three option groups and the grades. PutDesignIntoWindows writes them
 * back; a caller runs DesignUnfitForWindows first so the grade can be found in the grade list. The
 * recent list lives in a QSettings store under a single key, as absolute paths with the newest
 * first, trimmed to kRecentDesignFiles whenever it is read or added to.
 */
#include "windows/design/design_files.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QRadioButton>
#include <QSettings>
#include <initializer_list>

#include "engine/box_names.h"
#include "engine/grade_names.h"
#include "windows/design/frm_in_data.h"
#include "windows/design/grade_choice.h"
#include "windows/design/frm_vice.h"

namespace tessavar {

namespace {

const QString kRecentKey = QStringLiteral("recentDesignFiles");

// ~/.config/Tessavar/recent-files.conf, beside the program's other settings files.
QSettings RecentSettings() { return QSettings(QStringLiteral("Tessavar"), QStringLiteral("recent-files")); }

QString Q(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

// Chooses the option of the group at index (none: -1), unchecking the others.
void ChooseOption(FrmInData& input, std::initializer_list<const char*> group, int index) {
  int i = 0;
  for (const char* name : group) {
    QRadioButton* option = input.Option(name);
    if (i++ == index) {
      option->setChecked(true);
    } else if (option->isChecked()) {
      // An exclusive group refuses to uncheck its last checked option on its own.
      option->setAutoExclusive(false);
      option->setChecked(false);
      option->setAutoExclusive(true);
    }
  }
}

}  // namespace

// Only boxes that the window returns are stored. insert_or_assign means a name found in both lists
// keeps the performance window's text. With no vice, no performance box text goes into d.texts.
DesignInput DesignOfWindows(const FrmInData& input, const FrmVice* vice) {
  DesignInput d;
  for (std::string_view name : kInputBoxNames)
    if (const QLineEdit* box = input.Box(name)) d.texts.insert_or_assign(std::string(name), box->text().toStdString());
  if (vice) {
    for (std::string_view name : kPerformanceBoxNames)
      if (const QLineEdit* box = vice->Box(name)) d.texts.insert_or_assign(std::string(name), box->text().toStdString());
  }
  d.magnetShape = input.magnetShape();
  d.magnetMaterial = input.magnetMaterial();
  d.slotShape = input.slotShape();
  const QComboBox* grades = input.GradeList();
  // When no grade is selected (index -1), the grade is stored as empty rather than as the combo
  // box's text.
  d.grade = grades->currentIndex() < 0 ? std::string() : grades->currentText().toStdString();
  d.magnetGrade = input.Grades()->MagnetGrade();
  d.brushGrade = input.Grades()->BrushGrade();
  return d;
}

// An empty grade always fits; a non-empty one fits only if IsListedGrade accepts it.
QString DesignUnfitForWindows(const DesignInput& design) {
  if (!design.grade.empty() && !IsListedGrade(design.grade))
    return QStringLiteral("冲片材料“%1”不在冲片材料列表中。").arg(QString::fromStdString(design.grade));
  return {};
}

// A box whose name is missing from design.texts is cleared rather than keeping its old text, so no
// value from the previous design survives.
void PutDesignIntoWindows(const DesignInput& design, FrmInData& input, FrmVice& vice) {
  for (std::string_view name : kInputBoxNames) {
    const auto it = design.texts.find(name);
    if (QLineEdit* box = input.Box(name)) box->setText(it == design.texts.end() ? QString() : QString::fromStdString(it->second));
  }
  ChooseOption(input, {"OptCiWa", "OptCiHuan"},
               design.magnetShape == MagnetShape::Arc ? 0 : design.magnetShape == MagnetShape::Ring ? 1 : -1);
  ChooseOption(input, {"OptTieYang", "OptLvnie", "OptXitu"},
               design.magnetMaterial == MagnetMaterial::Ferrite          ? 0
               : design.magnetMaterial == MagnetMaterial::AlNiCo         ? 1
               : design.magnetMaterial == MagnetMaterial::RareEarthCobalt ? 2
                                                                          : -1);
  ChooseOption(input, {"OptZhuanlx", "OptZhuanpd", "OptZhuanyx"},
               design.slotShape == SlotShape::Pear         ? 0
               : design.slotShape == SlotShape::FlatBottom ? 1
               : design.slotShape == SlotShape::Circular   ? 2
                                                           : -1);
  QComboBox* grades = input.GradeList();
  // An empty grade, or one findText cannot match exactly, gives index -1, which leaves no grade
  // selected.
  grades->setCurrentIndex(design.grade.empty() ? -1 : grades->findText(Q(design.grade), Qt::MatchExactly));
  // The material grades by name; one the library does not hold is reported when the design runs.
  input.Grades()->SetGrades(design.magnetGrade, design.brushGrade);
  for (std::string_view name : kPerformanceBoxNames) {
    const auto it = design.texts.find(name);
    if (QLineEdit* box = vice.Box(name)) box->setText(it == design.texts.end() ? QString() : QString::fromStdString(it->second));
  }
}

// The stored list is trimmed on every read as well, in case the store holds more than
// kRecentDesignFiles entries.
QStringList RecentDesignFiles() {
  QStringList files = RecentSettings().value(kRecentKey).toStringList();
  while (files.size() > kRecentDesignFiles) files.removeLast();
  return files;
}

// The path is made absolute so the same file reached by different relative paths appears only
// once. removeAll then prepend moves an existing entry to the front. For example, [a, b, c] plus b
// gives [b, a, c].
void AddRecentDesignFile(const QString& path) {
  const QString full = QFileInfo(path).absoluteFilePath();
  QStringList files = RecentDesignFiles();
  files.removeAll(full);
  files.prepend(full);
  while (files.size() > kRecentDesignFiles) files.removeLast();
  RecentSettings().setValue(kRecentKey, files);
}

// The path is made absolute to match how AddRecentDesignFile stored it; a path not in the list
// leaves it unchanged.
void RemoveRecentDesignFile(const QString& path) {
  QStringList files = RecentDesignFiles();
  files.removeAll(QFileInfo(path).absoluteFilePath());
  RecentSettings().setValue(kRecentKey, files);
}

}  // namespace tessavar
