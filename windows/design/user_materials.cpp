/*
 * Finds the shipped and the user's materials.ini, seeds the user's copy from the shipped one, and
 * loads the user's file when it parses, the shipped one otherwise. path is always the user's file,
 * so SaveMaterials writes there even when the library came from the shipped file.
 */
#include "windows/design/user_materials.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "common/atomic_file.h"
#include "windows/platform/program_folder.h"

namespace tessavar {

namespace {
const QString kFileName = QStringLiteral("materials.ini");
}  // namespace

QString ShippedMaterialsFile(const QString& programFolder) {
  const QDir program(programFolder);
  const QString beside = program.filePath(kFileName);
  // The file beside the program wins over the installed one.
  if (QFileInfo::exists(beside)) return beside;
  const QString installed = QDir::cleanPath(program.filePath(QStringLiteral("../share/tessavar/") + kFileName));
  if (QFileInfo::exists(installed)) return installed;
  // With neither present the beside path is returned; reading it later fails and the error says
  // so.
  return beside;
}

QString UserMaterialsFile(const QString& userDataFolder) { return QDir(userDataFolder).filePath(kFileName); }

UserMaterials LoadUserMaterials(const QString& programFolder, const QString& userDataFolder) {
  UserMaterials out;
  out.path = UserMaterialsFile(userDataFolder);
  const QString shipped = ShippedMaterialsFile(programFolder);
  // Copies only when the user has no file, so an existing user file is never overwritten.
  if (!QFileInfo::exists(out.path) && QFileInfo::exists(shipped)) {
    QDir().mkpath(userDataFolder);
    // A copy that fails leaves the user without a file: the shipped library is read below.
    QFile::copy(shipped, out.path);
    // Owner read and write, so the user's copy can be saved over.
    QFile(out.path).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
  }
  if (QFileInfo::exists(out.path)) {
    MaterialsParse parsed = ReadMaterialsFile(out.path.toStdString());
    if (parsed.library) {
      out.library = std::make_shared<const MaterialLibrary>(std::move(*parsed.library));
      return out;
    }
    // The user's file is left as it is; the shipped library is read next.
    out.problem = QStringLiteral("材料库文件有错，未使用：%1").arg(QString::fromStdString(parsed.error));
  }
  // Also reached when the user has no file and the copy failed.
  MaterialsParse parsed = ReadMaterialsFile(shipped.toStdString());
  if (parsed.library) {
    out.library = std::make_shared<const MaterialLibrary>(std::move(*parsed.library));
  } else {
    // When both files fail, the two messages are joined on separate lines.
    out.problem += (out.problem.isEmpty() ? QString() : QStringLiteral("\n")) +
                   QStringLiteral("随程序提供的材料库无法读取：%1").arg(QString::fromStdString(parsed.error));
  }
  return out;
}

UserMaterials LoadUserMaterials() {
  return LoadUserMaterials(ProgramFolder(), QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}

QString SaveMaterials(const MaterialLibrary& library, const QString& path) {
  // The folder is made first, since the user data folder may not exist yet.
  QDir().mkpath(QFileInfo(path).absolutePath());
  const std::optional<std::string> error =
      WriteFileAtomically(path.toStdString(), MaterialsText(library), ExistingFile::Replace, MessageLanguage::Chinese);
  return error ? QStringLiteral("材料库无法保存：%1").arg(QString::fromStdString(*error)) : QString();
}

}  // namespace tessavar
