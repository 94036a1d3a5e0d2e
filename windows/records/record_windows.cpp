/*
 * Keeps the data manager (FrmShuju) and the find dialog (FrmChaXun) as QPointers. Both are created
 * on first use with no Qt parent, so the destructor deletes them itself. Each load of the manager
 * asks storePath_ anew and passes the current open options; the manager's signals are wired to
 * unloading, the find dialog, closing and status hints. The find dialog receives a callback that
 * loads the manager when it needs one. On a close request, the find dialog is unloaded only once
 * the manager has really gone.
 */
#include "windows/records/record_windows.h"

#include "windows/records/design_file_export.h"
#include "windows/records/frm_cha_xun.h"
#include "windows/records/frm_compare.h"
#include "windows/records/frm_shuju.h"
#include "windows/records/save_design.h"
#include "windows/records/store_location.h"

namespace tessavar {

RecordWindows::RecordWindows(Dialogs& dialogs, DesignWindowsAccess* designWindows,
                             std::function<std::filesystem::path()> storePath, QObject* parent)
    : QObject(parent), dialogs_(dialogs), designWindows_(designWindows), storePath_(std::move(storePath)) {
  // An empty function given to the constructor falls back to StoreLocation().
  if (!storePath_) storePath_ = [] { return StoreLocation(); };
}

RecordWindows::~RecordWindows() {
  // After a window has deleted itself, data() is null, and deleting nullptr does nothing.
  delete find_.data();
  delete manager_.data();
}

FrmShuju* RecordWindows::Manager() const { return manager_.data(); }
FrmChaXun* RecordWindows::FindDialog() const { return find_.data(); }

FrmShuju& RecordWindows::LoadManager() {
  if (manager_) return *manager_;
  auto* manager = new FrmShuju(dialogs_, storePath_(), designWindows_, nullptr, openOptions_);
  manager_ = manager;
  connect(manager, &FrmShuju::unloading, this, [this, manager] {
    // The comparison keeps an older manager's unloading from clearing a manager loaded after it.
    if (manager_ == manager) manager_ = nullptr;
  });
  connect(manager, &FrmShuju::findDialogRequested, this, [this] { ShowFindDialog(); });
  connect(manager, &FrmShuju::closeRequested, this, [this] {
    // If the manager refuses to close, the find dialog stays open too.
    if (UnloadManager()) UnloadFindDialog();
  });
  connect(manager, &FrmShuju::statusHint, this, &RecordWindows::statusHint);
  AddDesignFileButtons(*manager, dialogs_, [this, manager] {
    // A stack dialog run modally with exec(); it ends when the user closes it.
    CompareChoice choice(dialogs_, storePath_(), manager);
    choice.exec();
  });
  return *manager;
}

void RecordWindows::ShowManager() {
  FrmShuju& manager = LoadManager();
  manager.show();
  manager.raise();
  manager.activateWindow();
}

bool RecordWindows::UnloadManager() {
  FrmShuju* manager = manager_.data();
  if (!manager) return true;
  // When close() is refused, manager_ stays set and the caller learns the manager is still loaded.
  if (!manager->close()) return false;  // keep-changes question; the window deletes itself
  manager_ = nullptr;
  return true;
}

FrmChaXun& RecordWindows::ShowFindDialog() {
  // The callback loads the manager on demand, so the find dialog works even when no manager is
  // loaded.
  if (!find_) find_ = new FrmChaXun(dialogs_, [this] { return &LoadManager(); });
  find_->show();
  find_->raise();
  find_->activateWindow();
  return *find_;
}

void RecordWindows::UnloadFindDialog() {
  if (FrmChaXun* find = find_.data()) {
    // find_ is cleared before close(), so a later ShowFindDialog builds a new dialog.
    find_ = nullptr;
    find->close();
  }
}

bool RecordWindows::SaveDesign(FrmInData& input, FrmVice& vice, SheetFilePort& sheetFiles) {
  return SaveDesignToStore(*this, input, vice, sheetFiles, dialogs_);
}

}  // namespace tessavar
