/*
 * Finds the path of the record store. It uses the folder beside the program when that folder is
 * writable. Otherwise it uses a per-user copy, made from the shipped store when needed, and falls
 * back to a store beside the program that can only be browsed. The overload without arguments
 * passes in the program folder and Qt's per-user application data folder.
 */
#include "records/store_location.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "records/store/record_store.h"
#include "windows/platform/program_folder.h"

namespace tessavar {

namespace {

std::filesystem::path PathOf(const QString& folder) {
  return store::StorePathIn(std::filesystem::path(folder.toStdString()));
}

}  // namespace

std::filesystem::path StoreLocation(const QString& programFolder, const QString& userDataFolder) {
  const std::filesystem::path beside = PathOf(programFolder);
  const QFileInfo folder(programFolder);
  // A writable program folder wins even when no store file exists there yet.
  if (folder.isWritable()) return beside;

  const QString shipped = QDir(programFolder).filePath(QStringLiteral("../share/tessavar/vokt.mdb"));
  // Without a user folder there is nowhere to copy to, so the path beside the program is returned
  // as it is.
  if (userDataFolder.isEmpty()) return beside;
  const std::filesystem::path own = PathOf(userDataFolder);
  const QString ownName = QString::fromStdString(own.string());
  // An existing user copy is kept and never overwritten by the shipped store.
  if (QFileInfo::exists(ownName)) return own;
  // The folder is made only when a shipped store exists, and the copy runs only when the folder
  // could be made.
  if (QFileInfo::exists(shipped) && QDir().mkpath(userDataFolder) && QFile::copy(shipped, ownName)) {
    // The shipped copy is read-only; the user's copy must take records.
    QFile::setPermissions(ownName, QFile::permissions(ownName) | QFileDevice::WriteOwner | QFileDevice::ReadOwner);
    return own;
  }
  // Nothing to copy: a store beside the program can still be browsed.
  return QFileInfo::exists(QString::fromStdString(beside.string())) ? beside : own;
}

std::filesystem::path StoreLocation() {
  return StoreLocation(ProgramFolder(), QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}

}  // namespace tessavar
