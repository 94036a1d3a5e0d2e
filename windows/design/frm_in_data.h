// FrmInData: the design input window ("绕组设计-[数据输入]").
//
// Two tabs of boxes for the rated data, the magnet and the dimensions of housing, armature, slots,
// commutator and brushes; the three option groups and the lamination grade list. The box texts are
// the raw inputs of the design run: nothing is parsed while the user types. "下一步(&N)" asks the
// owner to run the design (nextRequested); the reports of the run come back through Present().
#pragma once

#include <QWidget>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/motor_design.h"
#include "engine/ports.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTimer;

namespace tessavar {

class Dialogs;
class GradeChoice;
class InputFrames;

class FrmInData : public QWidget, public ReportPort {
  Q_OBJECT

 public:
  explicit FrmInData(Dialogs& dialogs, QWidget* parent = nullptr);
  ~FrmInData() override;

  // The 42 boxes by control name (TxtUn …); nullptr for any other name.
  QLineEdit* Box(std::string_view name) const;
  // OptCiWa … OptZhuanyx; nullptr for any other name.
  QRadioButton* Option(std::string_view name) const;
  QComboBox* GradeList() const { return grade_; }
  QTabWidget* Tabs() const { return tabs_; }
  QLabel* WarningLabel() const { return warning_; }
  QPushButton* NextButton() const { return next_; }
  QTimer* BlinkTimer() const { return timer_; }
  // The materials library's magnet and brush grades chosen for the design.
  GradeChoice* Grades() const { return grades_; }
  // The control names of the boxes, frame by frame.
  static const std::vector<std::string_view>& BoxNames();

  MagnetShape magnetShape() const;
  MagnetMaterial magnetMaterial() const;
  SlotShape slotShape() const;

  // Shows a report of the design run: tab, message box, focus, selection.
  void Present(const InputReport& report) override;

 public slots:
  void BlinkTick();  // one tick of the warning label's 150 ms blink
  void Print();      // an image of the window on the default printer

 signals:
  void nextRequested();
  void statusHint(const QString& hint);

 protected:
  bool focusNextPrevChild(bool next) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildTabs();
  void BuildButtons();
  void BuildFocusOrder();
  void Load();
  void SetBoxEnabled(std::string_view name, bool enabled);
  void ReactToOption(const QString& name);
  QWidget* Control(const std::string& name) const;

  Dialogs& dialogs_;
  QTabWidget* tabs_ = nullptr;
  QLabel* warning_ = nullptr;
  QComboBox* grade_ = nullptr;
  GradeChoice* grades_ = nullptr;  // owned by the first tab's page
  QPushButton* next_ = nullptr;
  QTimer* timer_ = nullptr;
  bool blink_ = false;
  std::unique_ptr<InputFrames> frames_;  // FraEding … FrmZhuanzipan with their boxes and options
  std::vector<QWidget*> focusOrder_;

 public:
  // The controls in the order Tab moves through them.
  const std::vector<QWidget*>& FocusChain() const { return focusOrder_; }
};

}  // namespace tessavar
