#include "windows/painting/save_file.h"

#include <QSaveFile>
#include <cerrno>

namespace tessavar {
namespace {

// The reason of a QSaveFile failure. Qt reports a full disk (ENOSPC) as ResourceError and a refused
// open as PermissionsError; both get the program's own words, anything else Qt's text.
QString Reason(const QSaveFile& file, MessageLanguage language) {
  switch (file.error()) {
    case QFileDevice::ResourceError: return QString::fromStdString(WriteFailureReason(ENOSPC, language));
    case QFileDevice::PermissionsError: return QString::fromStdString(WriteFailureReason(EACCES, language));
    default: break;
  }
  return language == MessageLanguage::Chinese ? QStringLiteral("写入失败（%1）").arg(file.errorString())
                                              : file.errorString();
}

}  // namespace

QString SaveFileAtomically(const QString& path, const QByteArray& bytes, MessageLanguage language) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return Reason(file, language);
  if (file.write(bytes) != bytes.size()) {
    const QString reason = Reason(file, language);
    file.cancelWriting();
    return reason;
  }
  if (!file.commit()) return Reason(file, language);
  return {};
}

}  // namespace tessavar
