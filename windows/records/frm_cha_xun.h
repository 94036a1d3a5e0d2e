// FrmChaXun: the find dialog ("查找"). Moves the data manager's current record to the first,
// previous, next or last record whose ticked fields equal the typed texts.
#pragma once

#include <QString>
#include <QWidget>
#include <functional>

#include "store/find_criteria.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace tessavar {

class Dialogs;
class FrmShuju;

class FrmChaXun : public QWidget {
  Q_OBJECT

 public:
  enum class FindKind { First, Previous, Next, Last };
  static constexpr int kRows = 7;

  // manager gives the data manager, loading it (not shown) when it is not loaded.
  FrmChaXun(Dialogs& dialogs, std::function<FrmShuju*()> manager, QWidget* parent = nullptr);

  QCheckBox* Check(int row) const { return checks_[row]; }
  QLineEdit* Value(int row) const { return values_[row]; }
  QPushButton* Button(const QString& name) const;

  // The ticked conditions, highest row first, joined by " And "; empty when no row is ticked. The
  // text is for display and for the classic criteria format; the search takes Conditions().
  QString BuildFindCriteria() const;
  // The ticked conditions as (column, value) pairs, highest row first; a value is taken exactly as
  // typed, quotes, "=" and " And " included.
  store::FindCriteria Conditions() const;
  // One find button: nothing when no row is ticked; "没有符合的数据!" when nothing matched.
  void Find(FindKind kind);

 private:
  Dialogs& dialogs_;
  std::function<FrmShuju*()> manager_;
  QCheckBox* checks_[kRows] = {};
  QLineEdit* values_[kRows] = {};
};

}  // namespace tessavar
