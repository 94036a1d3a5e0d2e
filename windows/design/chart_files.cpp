#include "windows/design/chart_files.h"

#include <QFileInfo>
#include <QSaveFile>

namespace tessavar {

std::optional<ChartFileFormat> ChartFormatOfName(const QString& path) {
  const QString ending = QFileInfo(path).suffix().toLower();
  if (ending.isEmpty() || ending == QLatin1String("png")) return ChartFileFormat::Png;
  if (ending == QLatin1String("svg")) return ChartFileFormat::Svg;
  if (ending == QLatin1String("pdf")) return ChartFileFormat::Pdf;
  return std::nullopt;
}

QString WriteFileAtomically(const QString& path, const QByteArray& bytes) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return file.errorString();
  if (file.write(bytes) != bytes.size()) {
    const QString reason = file.errorString();
    file.cancelWriting();
    return reason;
  }
  if (!file.commit()) return file.errorString();
  return {};
}

}  // namespace tessavar
