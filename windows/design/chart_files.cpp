#include "windows/design/chart_files.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QSvgGenerator>
#include <charconv>

#include "tools/csv.h"
#include "tools/painter_surface.h"

namespace tessavar {

namespace {

// The picture box counts 96 dots per inch, so 9 points are 12 pixels on every surface.
constexpr int kDpi = 96;
constexpr int kDotsPerMeter96 = 3780;

void DrawOn(QPaintDevice& device, QSize size, const std::function<void(OutputSurface&)>& draw) {
  QPainter painter(&device);
  PainterSurface surface(painter, size);
  surface.Clear();
  draw(surface);
}

QByteArray PngBytes(QSize size, const std::function<void(OutputSurface&)>& draw) {
  QImage image(size, QImage::Format_RGB32);
  image.setDotsPerMeterX(kDotsPerMeter96);
  image.setDotsPerMeterY(kDotsPerMeter96);
  image.fill(Qt::white);
  DrawOn(image, size, draw);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, "PNG")) return {};
  return bytes;
}

QByteArray SvgBytes(QSize size, const std::function<void(OutputSurface&)>& draw) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QSvgGenerator svg;
  svg.setOutputDevice(&buffer);
  svg.setResolution(kDpi);
  svg.setSize(size);
  svg.setViewBox(QRect(QPoint(0, 0), size));
  svg.setTitle(QStringLiteral("工作特性曲线图"));
  DrawOn(svg, size, draw);
  return bytes;
}

QByteArray PdfBytes(QSize size, const std::function<void(OutputSurface&)>& draw) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  {
    QPdfWriter pdf(&buffer);
    pdf.setCreator(QStringLiteral("Tessavar"));
    pdf.setResolution(kDpi);
    const QSizeF points(size.width() * 72.0 / kDpi, size.height() * 72.0 / kDpi);
    pdf.setPageLayout(QPageLayout(QPageSize(points, QPageSize::Point), QPageLayout::Portrait, QMarginsF()));
    DrawOn(pdf, size, draw);
  }
  return bytes;
}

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

QByteArray ChartFileBytes(ChartFileFormat format, QSize size, const std::function<void(OutputSurface&)>& draw) {
  switch (format) {
    case ChartFileFormat::Png:
      return PngBytes(size, draw);
    case ChartFileFormat::Svg:
      return SvgBytes(size, draw);
    case ChartFileFormat::Pdf:
      return PdfBytes(size, draw);
  }
  return {};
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
