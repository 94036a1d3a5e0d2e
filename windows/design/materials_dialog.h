// "材料库": the materials library as three tables (magnet grades, lamination steels, brush grades)
// with add, copy, delete and CSV import and export. Every edit of a cell is checked as typed (Br and
// Hcj above 0, the curve's points rising …): a refused value is put back and the reason shown below
// the tables. OK takes the library when the whole of it holds (names unique, the general steel there).
#pragma once

#include <QDialog>
#include <array>

#include "engine/materials.h"

class QLabel;
class QTabWidget;
class QTableWidget;

namespace tessavar {

class Dialogs;

class MaterialsDialog : public QDialog {
  Q_OBJECT
 public:
  MaterialsDialog(const MaterialLibrary& library, Dialogs& dialogs, QWidget* parent = nullptr);

  const MaterialLibrary& Library() const { return library_; }
  QTableWidget* Table(MaterialKind kind) const { return tables_[static_cast<std::size_t>(kind)]; }
  QTabWidget* Tabs() const { return tabs_; }
  // The message of the last refused edit or import; empty when the last one was taken.
  QLabel* Problem() const { return problem_; }

  void AddRow();
  void CopyRow();
  void DeleteRow();
  void ImportCsv();
  void ExportCsv();
  // Imports the CSV text into the current table (what ImportCsv does after reading the file).
  bool ImportCsvText(const std::string& csv, const QString& fileName);

  void accept() override;

 private:
  MaterialKind CurrentKind() const;
  void Fill(MaterialKind kind);
  void CellEdited(MaterialKind kind, int row, int column);
  void Refuse(const QString& message);

  MaterialLibrary library_;
  Dialogs& dialogs_;
  QTabWidget* tabs_ = nullptr;
  std::array<QTableWidget*, 3> tables_{};
  QLabel* problem_ = nullptr;
  bool filling_ = false;
};

}  // namespace tessavar
