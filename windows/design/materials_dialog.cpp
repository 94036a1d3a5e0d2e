/*
 * Edits its own copy of a material library, one table per material kind, and hands it back through
 * Library() once accept's whole-library check passes. Fill rebuilds a table from library_. Every
 * cell edit goes through CellEdited, which writes the row with SetRowTexts and then shows what the
 * library holds. The filling_ flag keeps these writes by the program from re-entering CellEdited
 * through cellChanged. Add, copy, delete and import change library_ first and then refill the
 * current kind's table; refused edits and files leave their message in the problem label.
 */
#include "windows/design/materials_dialog.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSaveFile>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "windows/platform/dialogs.h"

namespace tessavar {

namespace {

// Tab order: CurrentKind maps tab index i to kKinds[i], so the tabs must be added in this order.
constexpr std::array<MaterialKind, 3> kKinds = {MaterialKind::Magnet, MaterialKind::Steel, MaterialKind::Brush};

// Brush leaves the switch, so any value other than Magnet or Steel gets the brush caption.
QString TabCaption(MaterialKind kind) {
  switch (kind) {
    case MaterialKind::Magnet: return QStringLiteral("磁钢牌号");
    case MaterialKind::Steel: return QStringLiteral("冲片硅钢");
    case MaterialKind::Brush: break;
  }
  return QStringLiteral("电刷牌号");
}

// A new material's texts: a name not yet used and values that pass the checks.
std::vector<std::string> NewRow(const MaterialLibrary& library, MaterialKind kind) {
  std::string name;
  // Tries 1, 2, 3… and keeps the first unused name: with 新牌号1 and 新牌号2 taken, the result is 新牌号3.
  for (int n = 1;; ++n) {
    name = "新牌号" + std::to_string(n);
    bool used = false;
    for (std::size_t i = 0; i < CountOf(library, kind); ++i) used = used || RowTexts(library, kind, i)[0] == name;
    if (!used) break;
  }
  switch (kind) {
    case MaterialKind::Magnet: return {name, "Ferrite", "3800", "1.1", "", "3000", "", "", "", ""};
    case MaterialKind::Steel: return {name, "", "", "open:0:1", ""};
    case MaterialKind::Brush: break;
  }
  return {name, "2", "12", "25", ""};
}

}  // namespace

MaterialsDialog::MaterialsDialog(const MaterialLibrary& library, Dialogs& dialogs, QWidget* parent)
    : QDialog(parent), library_(library), dialogs_(dialogs) {
  setObjectName(QStringLiteral("FrmMaterials"));
  setWindowTitle(QStringLiteral("材料库"));
  auto* layout = new QVBoxLayout(this);
  tabs_ = new QTabWidget(this);
  tabs_->setObjectName(QStringLiteral("MaterialTabs"));
  layout->addWidget(tabs_);
  for (MaterialKind kind : kKinds) {
    auto* table = new QTableWidget(this);
    table->setObjectName(QStringLiteral("Table_") + QString::fromUtf8(KindName(kind).data(), KindName(kind).size()));
    table->setAccessibleName(TabCaption(kind));
    const std::span<const MaterialColumn> columns = ColumnsOf(kind);
    table->setColumnCount(static_cast<int>(columns.size()));
    QStringList headers;
    for (const MaterialColumn& c : columns) headers << QString::fromUtf8(c.caption.data(), c.caption.size());
    table->setHorizontalHeaderLabels(headers);
    table->horizontalHeader()->setStretchLastSection(true);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    // tables_ is indexed by the enum value, separately from the tab index that CurrentKind uses.
    tables_[static_cast<std::size_t>(kind)] = table;
    tabs_->addTab(table, TabCaption(kind));
    // The lambda captures kind, so one handler serves all three tables.
    connect(table, &QTableWidget::cellChanged, this, [this, kind](int row, int column) { CellEdited(kind, row, column); });
    Fill(kind);
  }
  problem_ = new QLabel(this);
  problem_->setObjectName(QStringLiteral("LblProblem"));
  problem_->setWordWrap(true);
  problem_->setStyleSheet(QStringLiteral("color: #b00000"));
  layout->addWidget(problem_);

  auto* buttons = new QHBoxLayout;
  const struct {
    const char* name;
    const char* caption;
    void (MaterialsDialog::*action)();
  } rows[] = {{"CmdAdd", "添加(&A)", &MaterialsDialog::AddRow},
              {"CmdCopy", "复制(&C)", &MaterialsDialog::CopyRow},
              {"CmdDelete", "删除(&D)", &MaterialsDialog::DeleteRow},
              {"CmdImport", "导入 CSV(&I)…", &MaterialsDialog::ImportCsv},
              {"CmdExport", "导出 CSV(&E)…", &MaterialsDialog::ExportCsv}};
  for (const auto& item : rows) {
    auto* button = new QPushButton(QString::fromUtf8(item.caption), this);
    button->setObjectName(QString::fromUtf8(item.name));
    // Without auto-default, Enter does not press these buttons.
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, item.action);
    buttons->addWidget(button);
  }
  buttons->addStretch();
  auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  box->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
  box->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
  connect(box, &QDialogButtonBox::accepted, this, &MaterialsDialog::accept);
  connect(box, &QDialogButtonBox::rejected, this, &MaterialsDialog::reject);
  buttons->addWidget(box);
  layout->addLayout(buttons);
  resize(900, 420);
}

// currentIndex is -1 when no tab is current; clamping to 0 keeps the array index in range.
MaterialKind MaterialsDialog::CurrentKind() const { return kKinds[static_cast<std::size_t>(std::max(0, tabs_->currentIndex()))]; }

void MaterialsDialog::Fill(MaterialKind kind) {
  QTableWidget* table = Table(kind);
  // setItem emits cellChanged for every cell; the flag makes CellEdited ignore them.
  filling_ = true;
  // Sets the row count first, dropping surplus rows or adding empty ones before the cells are
  // refilled.
  table->setRowCount(static_cast<int>(CountOf(library_, kind)));
  for (std::size_t i = 0; i < CountOf(library_, kind); ++i) {
    const std::vector<std::string> texts = RowTexts(library_, kind, i);
    for (std::size_t c = 0; c < texts.size(); ++c) {
      table->setItem(static_cast<int>(i), static_cast<int>(c), new QTableWidgetItem(QString::fromStdString(texts[c])));
    }
  }
  filling_ = false;
  // Columns as wide as their texts, the long curve texts cut to a width that leaves the others seen.
  constexpr int kWidestColumn = 260;  // pixels
  table->resizeColumnsToContents();
  // A 400-pixel curve column is cut to 260; a 90-pixel column keeps its width.
  for (int c = 0; c < table->columnCount(); ++c) table->setColumnWidth(c, std::min(table->columnWidth(c), kWidestColumn));
}

void MaterialsDialog::Refuse(const QString& message) { problem_->setText(message); }

void MaterialsDialog::CellEdited(MaterialKind kind, int row, int column) {
  if (filling_) return;
  QTableWidget* table = Table(kind);
  // The table row is the library index, because Fill writes the rows in library order.
  const auto index = static_cast<std::size_t>(row);
  std::vector<std::string> texts = RowTexts(library_, kind, index);
  const QTableWidgetItem* item = table->item(row, column);
  // A cell with no item counts as an empty text; the rest of the row comes from the library.
  texts[static_cast<std::size_t>(column)] = item ? item->text().trimmed().toStdString() : std::string();
  std::string error;
  // A name must stay unique in its table.
  for (std::size_t i = 0; column == 0 && i < CountOf(library_, kind); ++i) {
    if (i != index && RowTexts(library_, kind, i)[0] == texts[0]) error = "\"" + texts[0] + "\" is already in this table";
  }
  // SetRowTexts returns an empty string when it takes the texts.
  if (error.empty()) error = SetRowTexts(library_, kind, index, texts);
  if (!error.empty()) {
    // Rows are shown counted from 1.
    Refuse(QStringLiteral("第 %1 行未改：%2").arg(row + 1).arg(QString::fromStdString(error)));
  } else {
    problem_->clear();
  }
  // The row shows what the library holds: a refused text goes back to the last good one, a taken one
  // in the library's own writing.
  filling_ = true;
  // Read again after the write, so a refused edit shows the old texts and a taken one shows the
  // library's own form of them.
  const std::vector<std::string> now = RowTexts(library_, kind, index);
  for (std::size_t c = 0; c < now.size(); ++c) {
    if (QTableWidgetItem* cell = table->item(row, static_cast<int>(c))) cell->setText(QString::fromStdString(now[c]));
  }
  filling_ = false;
}

void MaterialsDialog::AddRow() {
  const MaterialKind kind = CurrentKind();
  // The name is chosen before the empty element is appended, so the search sees only existing
  // entries.
  const std::vector<std::string> texts = NewRow(library_, kind);
  switch (kind) {
    case MaterialKind::Magnet: library_.magnets.emplace_back(); break;
    case MaterialKind::Steel: library_.steels.emplace_back(); break;
    case MaterialKind::Brush: library_.brushes.emplace_back(); break;
  }
  // The appended element is the last one, so its index is the count less one.
  SetRowTexts(library_, kind, CountOf(library_, kind) - 1, texts);
  Fill(kind);
  // Selecting the new row makes Copy and Delete act on it next.
  Table(kind)->selectRow(static_cast<int>(CountOf(library_, kind)) - 1);
}

void MaterialsDialog::CopyRow() {
  const MaterialKind kind = CurrentKind();
  const int row = Table(kind)->currentRow();
  // No current row: nothing to copy.
  if (row < 0) return;
  std::vector<std::string> texts = RowTexts(library_, kind, static_cast<std::size_t>(row));
  // Every text is copied except the name, which gets a fresh one so that names stay unique.
  texts[0] = NewRow(library_, kind)[0];
  switch (kind) {
    case MaterialKind::Magnet: library_.magnets.emplace_back(); break;
    case MaterialKind::Steel: library_.steels.emplace_back(); break;
    case MaterialKind::Brush: library_.brushes.emplace_back(); break;
  }
  SetRowTexts(library_, kind, CountOf(library_, kind) - 1, texts);
  Fill(kind);
  Table(kind)->selectRow(static_cast<int>(CountOf(library_, kind)) - 1);
}

void MaterialsDialog::DeleteRow() {
  const MaterialKind kind = CurrentKind();
  const int row = Table(kind)->currentRow();
  if (row < 0) return;
  const std::string name = RowTexts(library_, kind, static_cast<std::size_t>(row))[0];
  // The general steel entry is kept, so the whole-library check that requires it still holds.
  if (kind == MaterialKind::Steel && name == kGeneralSteel) {
    Refuse(QStringLiteral("general 是所有未列出牌号的磁化曲线，不能删除。"));
    return;
  }
  switch (kind) {
    // row indexes the vector directly, since table rows follow library order.
    case MaterialKind::Magnet: library_.magnets.erase(library_.magnets.begin() + row); break;
    case MaterialKind::Steel: library_.steels.erase(library_.steels.begin() + row); break;
    case MaterialKind::Brush: library_.brushes.erase(library_.brushes.begin() + row); break;
  }
  Fill(kind);
}

bool MaterialsDialog::ImportCsvText(const std::string& csv, const QString& fileName) {
  const MaterialKind kind = CurrentKind();
  // Replaces every entry of the current kind; the table is refilled only when the import is taken.
  const std::string error = ReplaceKindFromCsv(library_, kind, csv, fileName.toStdString());
  if (!error.empty()) {
    Refuse(QStringLiteral("未导入：%1").arg(QString::fromStdString(error)));
    return false;
  }
  problem_->clear();
  Fill(kind);
  return true;
}

void MaterialsDialog::ImportCsv() {
  const QString path = dialogs_.OpenFileName(this, QStringLiteral("导入") + tabs_->tabText(tabs_->currentIndex()),
                                             QStringLiteral("CSV 文件 (*.csv);;所有文件 (*)"));
  // An empty path means the file dialog was cancelled.
  if (path.isEmpty()) return;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    Refuse(QStringLiteral("无法读取 %1：%2").arg(path, file.errorString()));
    return;
  }
  // The whole file is read as raw bytes and passed on as a std::string.
  ImportCsvText(file.readAll().toStdString(), path);
}

void MaterialsDialog::ExportCsv() {
  const MaterialKind kind = CurrentKind();
  const QString path = dialogs_.SaveFileName(this, QStringLiteral("导出") + tabs_->tabText(tabs_->currentIndex()),
                                             QStringLiteral("CSV 文件 (*.csv)"),
                                             QString::fromUtf8(KindName(kind).data(), KindName(kind).size()) +
                                                 QStringLiteral(".csv"));
  if (path.isEmpty()) return;
  // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed write
  // leaves any existing file as it was.
  QSaveFile file(path);
  const std::string csv = KindCsv(library_, kind);
  if (!file.open(QIODevice::WriteOnly) || file.write(csv.data(), static_cast<qint64>(csv.size())) != static_cast<qint64>(csv.size()) ||
      !file.commit()) {
    Refuse(QStringLiteral("无法写入 %1：%2").arg(path, file.errorString()));
  }
}

void MaterialsDialog::accept() {
  // A library that fails the check keeps the dialog open with the reason shown.
  if (const std::string error = CheckLibrary(library_); !error.empty()) {
    Refuse(QStringLiteral("材料库未保存：%1").arg(QString::fromStdString(error)));
    return;
  }
  QDialog::accept();
}

}  // namespace tessavar
