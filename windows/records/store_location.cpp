#include "windows/records/store_location.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "store/record_store.h"
#include "windows/platform/program_folder.h"

namespace tessavar {

namespace {

std::filesystem::path PathOf(const QString& folder) {
  return store::StorePathIn(std::filesystem::path(folder.toStdString()));
}

}  // namespace

std::filesystem::path StoreLocation(const QString& programFolder, const QString& userDataFolder) {
  const std::filesystem::path beside = PathOf(programFolder);
  const bool besideExists = QFileInfo::exists(QString::fromStdString(beside.string()));
  if (besideExists && QFileInfo(programFolder).isWritable()) return beside;

  // Only an installed program ships an empty store under share/; a build keeps its store beside the
  // program (and shows the store-not-found notice when it is missing).
  const QString shipped = QDir(programFolder).filePath(QStringLiteral("../share/tessavar/vokt.mdb"));
  if (!QFileInfo::exists(shipped) || userDataFolder.isEmpty()) return beside;
  const std::filesystem::path own = PathOf(userDataFolder);
  const QString ownName = QString::fromStdString(own.string());
  if (QFileInfo::exists(ownName)) return own;
  if (QFileInfo::exists(shipped) && QDir().mkpath(userDataFolder) && QFile::copy(shipped, ownName)) {
    // The shipped copy is read-only; the user's copy must take records.
    QFile::setPermissions(ownName, QFile::permissions(ownName) | QFileDevice::WriteOwner | QFileDevice::ReadOwner);
    return own;
  }
  // The copy failed: a store beside the program can still be browsed.
  return besideExists ? beside : own;
}

std::filesystem::path StoreLocation() {
  return StoreLocation(ProgramFolder(), QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}

}  // namespace tessavar
