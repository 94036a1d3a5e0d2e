// RecordWindows: the data manager and the find dialog, loaded on first use and unloaded on their
// own, for the workbench that owns the design windows. Saving a design goes through here too.
#pragma once

#include <QObject>
#include <QPointer>
#include <filesystem>
#include <functional>

#include "store/record_store.h"

namespace tessavar {

class Dialogs;
class DesignWindowsAccess;
class FrmChaXun;
class FrmInData;
class FrmShuju;
class FrmVice;
class SheetFilePort;

class RecordWindows : public QObject {
  Q_OBJECT

 public:
  // storePath is asked each time the manager loads (StoreLocation() by default).
  RecordWindows(Dialogs& dialogs, DesignWindowsAccess* designWindows,
                std::function<std::filesystem::path()> storePath = {}, QObject* parent = nullptr);
  ~RecordWindows() override;

  // The loaded manager, or nullptr.
  FrmShuju* Manager() const;
  // Loads the manager without showing it (its load steps open the store).
  FrmShuju& LoadManager();
  // "管理器(&M)": loads the manager when needed, shows and activates it.
  void ShowManager();
  // Unloads the manager (its keep-changes question applies). False when the manager stays loaded
  // because an edit the user kept could not be written.
  bool UnloadManager();
  // How the manager opens the store (busy wait, size limit) from its next load on.
  void SetOpenOptions(const store::OpenOptions& options) { openOptions_ = options; }

  FrmChaXun* FindDialog() const;
  FrmChaXun& ShowFindDialog();
  void UnloadFindDialog();

  // "存到数据库(&U)" of the performance window.
  bool SaveDesign(FrmInData& input, FrmVice& vice, SheetFilePort& sheetFiles);

 signals:
  void statusHint(const QString& hint);

 private:
  Dialogs& dialogs_;
  DesignWindowsAccess* designWindows_;
  std::function<std::filesystem::path()> storePath_;
  store::OpenOptions openOptions_;
  QPointer<FrmShuju> manager_;
  QPointer<FrmChaXun> find_;
};

}  // namespace tessavar
