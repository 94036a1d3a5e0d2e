// FrmVice: the performance check window ("绕组设计-[校验性能]").
//
// Shows the four winding and loss boxes the engine fills in, the picture box with the summary, the
// chart and the chosen-torque lines, and hands every button to the engine. Navigation, help,
// printing and saving are left to whoever owns the window (signals).
#pragma once

#include <QWidget>
#include <string_view>

class QLineEdit;
class QMenu;

namespace tessavar {

class DesignEngine;
class Dialogs;
class OutputSurface;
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

  // Whether the engine holds a design run shown in this window; set by the owner after the hand-over.
  // Until then the chart exports say that there is nothing to draw yet.
  void SetDesignRun(bool run) { designRun_ = run; }
  bool DesignRun() const { return designRun_; }

  // The picture box's context menu (owned by parent): "保存图表为图片…", "导出曲线数据…",
  // "设计检查(&K)".
  QMenu* CreatePictureMenu(QWidget* parent);
  // The chart of the current design, drawn anew onto a PNG, SVG or PDF file chosen by its ending.
  void SaveChartPicture();
  // The points of the chart's torque sweep as CSV.
  void ExportCurveData();

 signals:
  void backRequested();      // "上一步(&B)": the owner unloads this window and shows the input window
  void saveRequested();      // "存到数据库(&U)"
  void helpRequested();      // "帮助(&H)"
  void printRequested();     // "打  印(&P)"
  void checkRequested();     // "设计检查(&K)" (F6, also in the picture box's context menu)
  void statusHint(const QString& hint);
  void idle();  // a routine of this window has ended and the window may be unloaded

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
  bool RefuseWithoutDesign();
  void DrawChartOn(OutputSurface& surface);
  void ReportWriteFailure(const QString& path, const QString& reason);

  struct Ui;
  Ui* ui_;
  DesignEngine& engine_;
  Dialogs& dialogs_;
  bool designRun_ = false;
};

}  // namespace tessavar
