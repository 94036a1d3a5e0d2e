// FrmVice: the performance check window ("绕组设计-[校验性能]").
//
// Shows the four winding and loss boxes the engine fills in, the picture box with the summary, the
// chart and the chosen-torque lines, and hands every button to the engine. Navigation, help,
// printing and saving are left to whoever owns the window (signals).
#pragma once

#include <QWidget>
#include <string_view>

class QLineEdit;

namespace tessavar {

class DesignEngine;
class Dialogs;
class PictureBox;
struct InputReport;

class FrmVice : public QWidget {
  Q_OBJECT

 public:
  FrmVice(DesignEngine& engine, Dialogs& dialogs, QWidget* parent = nullptr);
  ~FrmVice() override;

  // Txtujb, TxtBing, TxtDm or TxtWs; nullptr for any other name.
  QLineEdit* Box(std::string_view name) const;
  PictureBox* Picture() const;
  // True while one of this window's routines runs (the chart yields to the message loop meanwhile);
  // the owner should not unload the window then.
  bool Busy() const;

 signals:
  void backRequested();      // "上一步(&B)": the owner unloads this window and shows the input window
  void saveRequested();      // "存到数据库(&U)"
  void helpRequested();      // "帮助(&H)"
  void printRequested();     // "打  印(&P)"
  void statusHint(const QString& hint);

 protected:
  void showEvent(QShowEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  class Presenter;
  void BuildParameterRow();
  void BuildButtons();
  void SetFocusOrder();
  template <class F>
  void RunOnce(F&& routine);
  void RunEngine(void (DesignEngine::*routine)());
  void PresentReport(const InputReport& report);

  struct Ui;
  Ui* ui_;
  DesignEngine& engine_;
  Dialogs& dialogs_;
};

}  // namespace tessavar
