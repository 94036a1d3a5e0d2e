// DesignFileCommands: the main window's design-file items in the 文件 menu ("打开设计文件(&D)…",
// "设计文件另存为(&V)…", the recent design files), design files dropped onto the main window and
// those given on the program's command line. A design file that cannot be read, or that the windows
// cannot hold, is named in a message and nothing of it is loaded.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include "batch/design_file.h"

class QMenu;

namespace tessavar {

class Dialogs;
class FrmInData;
class Workbench;

class DesignFileCommands : public QObject {
  Q_OBJECT

 public:
  DesignFileCommands(Workbench& bench, Dialogs& dialogs, QObject* parent = nullptr);

  // Loads the design file into the two design windows and shows the input window; false (after a
  // message) when it cannot be read or held, or while a design routine runs.
  bool Open(const QString& path);
  // Asks for a design file and opens it.
  void OpenAsked();
  // Asks for a file name and writes what the design windows hold; false when cancelled or failed.
  bool SaveAs();
  // The recent design files' submenu.
  QMenu* RecentMenu() const { return recent_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FillRecentMenu();

  Workbench& bench_;
  Dialogs& dialogs_;
  QMenu* recent_ = nullptr;
  // The design last opened and the input window it went into: while that window holds it, a save
  // keeps what the windows do not show (its calibration lines).
  DesignInput opened_;
  QPointer<FrmInData> openedInto_;
};

// Whether the path names a design file by its ending (".design", any case).
bool IsDesignFileName(const QString& path);

}  // namespace tessavar
