/*
 * Maps a file name's ending, with case ignored, to a chart format: "png" or no ending gives PNG,
 * "svg" gives SVG, "pdf" gives PDF, and any other ending gives none.
 */
#include "windows/design/chart_files.h"

#include <QFileInfo>

namespace tessavar {

std::optional<ChartFileFormat> ChartFormatOfName(const QString& path) {
  const QString ending = QFileInfo(path).suffix().toLower();
  if (ending.isEmpty() || ending == QLatin1String("png")) return ChartFileFormat::Png;
  if (ending == QLatin1String("svg")) return ChartFileFormat::Svg;
  if (ending == QLatin1String("pdf")) return ChartFileFormat::Pdf;
  return std::nullopt;
}

}  // namespace tessavar
