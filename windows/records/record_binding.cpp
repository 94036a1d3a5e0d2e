/*
 * Binds named controls to the fields of a record and moves texts both ways. A control can be a
 * line box, a multi-line box, an editable list, or a label with a code setter, and all are kept in
 * one map by control name. Show fills each bound control from a DesignRecord, walking kFields;
 * Text and Compose read the controls back in the same field order. Widget change signals go
 * through MarkChanged, which emits edited() except while Show runs, so loading a record is not an
 * edit. Multi-line boxes keep the exact text they were last given until the user types.
 */
#include "windows/records/record_binding.h"
#include "windows/platform/program_text.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace tessavar {

void RecordBinding::MarkChanged() {
  // showing_ is true only for the span of Show, so a change signal arriving then comes from the
  // fill itself and is not reported.
  if (!showing_) emit edited();
}

void RecordBinding::Bind(std::string_view control, QLineEdit* box) {
  controls_[std::string(control)].line = box;
  connect(box, &QLineEdit::textChanged, this, &RecordBinding::MarkChanged);
}

void RecordBinding::Bind(std::string_view control, QPlainTextEdit* box) {
  Control& c = controls_[std::string(control)];
  c.text = box;
  // The lambda holds c by reference; std::map keeps element addresses when later controls are
  // inserted, so the reference stays valid as more controls are bound.
  connect(box, &QPlainTextEdit::textChanged, this, [this, &c] {
    // PutMultiLine sets putting_ around its own setPlainText, so only a change made some other way
    // (typing) drops the kept raw text.
    if (!putting_) c.rawValid = false;
    MarkChanged();
  });
}

void RecordBinding::Bind(std::string_view control, QComboBox* list) {
  controls_[std::string(control)].list = list;
  connect(list, &QComboBox::currentTextChanged, this, &RecordBinding::MarkChanged);
}

// No change signal is connected for a label, so setting one is not reported here as an edit.
void RecordBinding::Bind(std::string_view control, QLabel* codeLabel, CodeSetter setCode) {
  Control& c = controls_[std::string(control)];
  c.label = codeLabel;
  c.setCode = std::move(setCode);
}

void RecordBinding::Show(const store::DesignRecord& record) {
  showing_ = true;
  for (const store::FieldInfo& field : store::kFields) {
    const auto it = controls_.find(field.control);
    if (it == controls_.end()) continue;
    const QString text = QString::fromStdString(record.GetByControl(field.control));
    Control& c = it->second;
    if (c.line) {
      SetProgramText(c.line, text);
    } else if (c.text) {
      PutMultiLine(c, text);
    } else if (c.list) {
      // The editable list shows the stored text, whether or not it is one of its entries.
      const int index = c.list->findText(text, Qt::MatchExactly);
      // Example: with entries A and B, the text "B" selects index 1; "Z" is not found, so index -1
      // clears the selection and the next line puts "Z" into the edit field.
      c.list->setCurrentIndex(index);
      if (index < 0) c.list->setEditText(text);
    } else if (c.label && c.setCode) {
      // Both the label and the setter are required; a label bound without a setter is skipped on
      // show.
      c.setCode(c.label, text);
    }
  }
  showing_ = false;
}

void RecordBinding::PutMultiLine(Control& c, const QString& text) {
  putting_ = true;
  // setPlainText emits textChanged synchronously, which is why putting_ must already be set here.
  c.text->setPlainText(text);
  c.raw = text;
  c.rawValid = true;
  putting_ = false;
}

void RecordBinding::SetMultiLineText(std::string_view control, const QString& text) {
  const auto it = controls_.find(control);
  // For an unbound name, or a control that is not a multi-line box, nothing changes and edited()
  // is not emitted.
  if (it == controls_.end() || !it->second.text) return;
  PutMultiLine(it->second, text);
  MarkChanged();
}

QString RecordBinding::Text(std::string_view control) const {
  const auto it = controls_.find(control);
  if (it == controls_.end()) return {};
  const Control& c = it->second;
  if (c.line) return c.line->text();
  if (c.text) {
    if (c.rawValid) return c.raw;
    QString text = c.text->toPlainText();
    // Example: the typed text "a\nb" is returned as "a\r\nb".
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return text;
  }
  if (c.list) return c.list->currentText();
  if (c.label) return c.label->text();
  return {};
}

store::DesignRecord RecordBinding::Compose() const {
  store::DesignRecord record;
  for (const store::FieldInfo& field : store::kFields)
    record.SetByControl(field.control, Text(field.control).toStdString());
  return record;
}

}  // namespace tessavar
