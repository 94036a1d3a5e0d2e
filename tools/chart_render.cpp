/*
 * Draws a session's working-characteristic chart through a PainterSurface onto a Qt paint device
 * and encodes it as PNG, SVG or PDF. Every format is first produced whole in an in-memory buffer,
 * and SaveChart then writes those bytes through QSaveFile, so the target file is replaced only on
 * a successful commit. All routes share DrawOn, which clears the surface before the session draws,
 * and the session must already have run.
 */
#include "tools/chart_render.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QSaveFile>
#include <QSvgGenerator>

#include "tools/painter_surface.h"

namespace tessavar {

namespace {

// The image counts 96 dots per inch, as the picture box does, so that 9 points are 12 pixels.
constexpr int kDotsPerMeter96 = 3780;
// The resolution given to the PDF and SVG writers, matching the image's 3780 dots per meter (96 /
// 0.0254 ≈ 3779.5, rounded).
constexpr int kDpi = 96;

void DrawOn(ChartSession& session, QPaintDevice& device, QSize size) {
  QPainter painter(&device);
  PainterSurface surface(painter, size);
  surface.Clear();
  session.Draw(surface);
}

QByteArray PdfBytes(ChartSession& session, QSize size) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QPdfWriter pdf(&buffer);
  pdf.setCreator(QStringLiteral("Tessavar"));
  pdf.setResolution(kDpi);
  // Pixels become PDF points at 72 per inch: the default 513 × 281 picture gives a page of 384.75
  // × 210.75 points.
  const QSizeF points(size.width() * 72.0 / kDpi, size.height() * 72.0 / kDpi);
  // Zero margins make the page exactly the chart's size.
  pdf.setPageLayout(QPageLayout(QPageSize(points, QPageSize::Point), QPageLayout::Portrait, QMarginsF()));
  DrawOn(session, pdf, size);
  return bytes;
}

QByteArray SvgBytes(ChartSession& session, QSize size) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QSvgGenerator svg;
  svg.setOutputDevice(&buffer);
  svg.setResolution(kDpi);
  svg.setSize(size);
  // A view box equal to the size keeps one SVG user unit per drawing pixel.
  svg.setViewBox(QRect(QPoint(0, 0), size));
  svg.setTitle(QStringLiteral("工作特性曲线图"));
  DrawOn(session, svg, size);
  return bytes;
}

}  // namespace

QImage RenderChartImage(ChartSession& session, QSize size) {
  QImage image(size, QImage::Format_RGB32);
  image.setDotsPerMeterX(kDotsPerMeter96);
  image.setDotsPerMeterY(kDotsPerMeter96);
  // The image's pixels start undefined, so the white background must be filled before drawing.
  image.fill(Qt::white);
  DrawOn(session, image, size);
  return image;
}

std::string SaveChart(ChartSession& session, ChartFileFormat format, const QString& path, QSize size) {
  QByteArray bytes;
  switch (format) {
    case ChartFileFormat::Png: {
      QBuffer buffer(&bytes);
      buffer.open(QIODevice::WriteOnly);
      // The PNG is encoded into memory, so an encoding failure returns before the file is touched.
      if (!RenderChartImage(session, size).save(&buffer, "PNG")) return "cannot encode the PNG picture";
      break;
    }
    case ChartFileFormat::Svg:
      bytes = SvgBytes(session, size);
      break;
    case ChartFileFormat::Pdf:
      bytes = PdfBytes(session, size);
      break;
  }
  QSaveFile file(path);
  // A short write counts as failure; without commit the temporary file is discarded and the old
  // file stays.
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
    return path.toStdString() + ": " + file.errorString().toStdString();
  }
  return {};
}

}  // namespace tessavar
