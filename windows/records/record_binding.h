// RecordBinding: the data manager's boxes, grade list and hidden code labels bound to the fields
// of the current record, by control name (kFields). Showing a record puts its texts into the
// controls without counting as an edit; any later change of a bound text is reported by edited().
// The binding keeps no record state: the record model decides what an edit means.
#pragma once

#include <QObject>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "store/design_record.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

namespace tessavar {

class RecordBinding : public QObject {
  Q_OBJECT

 public:
  // setCode puts a text into a hidden code label and runs its reaction.
  using CodeSetter = std::function<void(QLabel* label, const QString& text)>;

  explicit RecordBinding(QObject* parent = nullptr) : QObject(parent) {}

  void Bind(std::string_view control, QLineEdit* box);
  void Bind(std::string_view control, QPlainTextEdit* box);
  void Bind(std::string_view control, QComboBox* list);
  void Bind(std::string_view control, QLabel* codeLabel, CodeSetter setCode);

  // Puts every field of record into its control; the record counts as unchanged afterwards.
  void Show(const store::DesignRecord& record);
  // The texts of all bound controls as a record.
  store::DesignRecord Compose() const;
  // Text of one bound control; empty for an unbound name.
  QString Text(std::string_view control) const;
  // Puts a text into a bound multi-line box as it is (CR LF kept); this is an edit of the record.
  void SetMultiLineText(std::string_view control, const QString& text);

  bool Showing() const { return showing_; }
  // Every field has a control.
  bool Complete() const { return controls_.size() == store::kFieldCount; }

 signals:
  // A bound text changed other than by Show: the user (or a program step) edited the record.
  void edited();

 private:
  void MarkChanged();

  struct Control {
    QLineEdit* line = nullptr;
    QPlainTextEdit* text = nullptr;
    QComboBox* list = nullptr;
    QLabel* label = nullptr;
    CodeSetter setCode;
    // A multi-line box keeps the text it was given, line ends and all, until the user edits it.
    QString raw;
    bool rawValid = true;
  };
  void PutMultiLine(Control& c, const QString& text);
  std::map<std::string, Control, std::less<>> controls_;
  bool showing_ = false;
  bool putting_ = false;
};

}  // namespace tessavar
