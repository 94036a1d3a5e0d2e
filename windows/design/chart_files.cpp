#include "windows/design/chart_files.h"

#include <QFileInfo>
#include <QSaveFile>
#include <charconv>

#include "tools/csv.h"

namespace tessavar {

namespace {

std::string G9(double v) {
  char buf[64];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 9);
  return ec == std::errc() ? std::string(buf, end) : std::string();
}

}  // namespace

std::optional<ChartFileFormat> ChartFormatOfName(const QString& path) {
  const QString ending = QFileInfo(path).suffix().toLower();
  if (ending.isEmpty() || ending == QLatin1String("png")) return ChartFileFormat::Png;
  if (ending == QLatin1String("svg")) return ChartFileFormat::Svg;
  if (ending == QLatin1String("pdf")) return ChartFileFormat::Pdf;
  return std::nullopt;
}

std::string ChartPointsCsv(const std::vector<DesignEngine::ChartPoint>& points) {
  std::string csv =
      CsvRecord({"T2 [g·cm]", "eta [%]", "P2 [W]", "AJ [A/cm·A/mm²]", "n [r/min]", "I [A]"});
  for (const DesignEngine::ChartPoint& p : points) {
    const double etaPercent = static_cast<double>(p.eta) * 100.0;
    csv += CsvRecord({G9(p.T2), G9(etaPercent), G9(p.P2), G9(p.AJ), G9(p.n), G9(p.I)});
  }
  return csv;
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
