/*
 * Builds the magnet-grade and brush-grade lists on a page and keeps them in step with the
 * materials library. The constructor places a caption and a combo box for each list and fills both
 * with only the no-grade entry, since no library is set yet. Refill rebuilds one list around a
 * chosen name, and both SetLibrary and SetGrades go through it. A magnet choice made in the list
 * reaches the window only through the fill and choose callbacks.
 */
#include "windows/design/grade_choice.h"

#include <QComboBox>
#include <QLabel>
#include <QWidget>

namespace tessavar {

namespace {

// The row above the welcome text of the first tab (pixels on the page).
constexpr int kRowTop = 6;
constexpr int kRowHeight = 22;

QString NoGrade() { return QStringLiteral("（无）"); }

}  // namespace

GradeChoice::GradeChoice(QWidget* page, std::function<void(const char*, const QString&)> fill,
                         std::function<void(const char*)> choose)
    : QObject(page), fill_(std::move(fill)), choose_(std::move(choose)) {
  // Each row writes its new combo box back through list into magnet_ or brush_, so both members
  // are set before the connect and the Refill calls below.
  const struct {
    const char* label;
    const char* name;
    int left;
    QComboBox** list;
  } rows[] = {{"磁钢牌号", "CmbMagnetGrade", 20, &magnet_}, {"电刷牌号", "CmbBrushGrade", 210, &brush_}};
  for (const auto& row : rows) {
    auto* label = new QLabel(QString::fromUtf8(row.label), page);
    label->setGeometry(row.left, kRowTop, 56, kRowHeight);
    auto* list = new QComboBox(page);
    list->setObjectName(QString::fromUtf8(row.name));
    list->setAccessibleName(label->text());
    list->setGeometry(row.left + 58, kRowTop, 120, kRowHeight);
    list->setToolTip(QStringLiteral("材料库中的牌号（工具 → 材料库）；（无）：按输入的数据计算"));
    label->setBuddy(list);
    *row.list = list;
  }
  // Only the magnet list reacts to a choice; the brush grade is read later through BrushGrade.
  connect(magnet_, &QComboBox::activated, this, &GradeChoice::MagnetChosen);
  Refill(magnet_, MaterialKind::Magnet, {});
  Refill(brush_, MaterialKind::Brush, {});
}

void GradeChoice::Refill(QComboBox* list, MaterialKind kind, const std::string& chosen) {
  // While the list is emptied and refilled its signals stay blocked, so listeners see none of the
  // passing selections.
  const QSignalBlocker quiet(list);
  list->clear();
  // The no-grade entry carries empty data, so MagnetGrade and BrushGrade return an empty name for
  // it.
  list->addItem(NoGrade(), QString());
  bool found = chosen.empty();
  // With no library set, the loop does not run and only the no-grade entry, plus any marked
  // missing grade, is offered.
  for (std::size_t i = 0; library_ && i < CountOf(*library_, kind); ++i) {
    const QString name = QString::fromStdString(RowTexts(*library_, kind, i)[0]);
    list->addItem(name, name);
    found = found || name.toStdString() == chosen;
  }
  // A grade the library does not hold stays chosen, so that the run can say so.
  if (!found) list->addItem(QString::fromStdString(chosen) + QStringLiteral("（库中没有）"), QString::fromStdString(chosen));
  // findData returns -1 when no entry holds the name, and std::max turns that into index 0, the
  // no-grade entry.
  list->setCurrentIndex(std::max(0, list->findData(QString::fromStdString(chosen))));
}

void GradeChoice::SetLibrary(std::shared_ptr<const MaterialLibrary> library) {
  // The chosen names are read before the library is swapped, so the same grades are chosen again
  // in the rebuilt lists.
  const std::string magnet = MagnetGrade(), brush = BrushGrade();
  library_ = std::move(library);
  Refill(magnet_, MaterialKind::Magnet, magnet);
  Refill(brush_, MaterialKind::Brush, brush);
}

std::string GradeChoice::MagnetGrade() const { return magnet_->currentData().toString().toStdString(); }
std::string GradeChoice::BrushGrade() const { return brush_->currentData().toString().toStdString(); }

void GradeChoice::SetGrades(const std::string& magnet, const std::string& brush) {
  Refill(magnet_, MaterialKind::Magnet, magnet);
  Refill(brush_, MaterialKind::Brush, brush);
}

void GradeChoice::MagnetChosen() {
  // The leading scope picks the grade type, not the member function of the same name called in
  // this line; with no library or an unknown name nothing is filled.
  const ::tessavar::MagnetGrade* g = library_ ? library_->FindMagnet(MagnetGrade()) : nullptr;
  if (!g) return;
  fill_("TxtBr", QString::fromStdString(MaterialNumberText(g->br)));
  fill_("TxtUr", QString::fromStdString(MaterialNumberText(g->ur)));
  fill_("TxtUm", QString::fromStdString(MaterialNumberText(g->ur)));
  // A grade whose material is None leaves the magnet-class options as they are.
  switch (g->material) {
    case MagnetMaterial::Ferrite: choose_("OptTieYang"); break;
    case MagnetMaterial::AlNiCo: choose_("OptLvnie"); break;
    case MagnetMaterial::RareEarthCobalt: choose_("OptXitu"); break;
    case MagnetMaterial::None: break;
  }
}

}  // namespace tessavar
