/*
 * Renders a chart-drawing callback into PNG, SVG or PDF bytes and saves them. Every format goes
 * through DrawOn, which wraps the device in a PainterSurface, scales fonts to the requested size,
 * calls the surface's Clear and then the callback; the per-format helpers only set up their device
 * at 96 dpi. SaveChart treats empty bytes as an encoding failure and otherwise writes through
 * SaveFileAtomically.
 */
#include "windows/painting/chart_render.h"

#include "windows/painting/save_file.h"

#include <algorithm>

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>

#include "windows/painting/painter_surface.h"

namespace tessavar {

namespace {

// The picture box counts 96 dots per inch, so 9 points are 12 pixels on every surface.
constexpr int kDotsPerMeter96 = 3780;
// 3780 dots per meter is 96 / 0.0254, rounded.
constexpr int kDpi = 96;

void DrawOn(QPaintDevice& device, QSize size, const std::function<void(OutputSurface&)>& draw) {
  QPainter painter(&device);
  PainterSurface surface(painter, size);
  // Texts grow and shrink with the picture, as its columns do; the picture box's size keeps 9 points.
  surface.SetFontScale(std::min(size.width() / double(kChartPictureSize.width()),
                                size.height() / double(kChartPictureSize.height())));
  surface.Clear();
  draw(surface);
}

QByteArray PngBytes(QSize size, const std::function<void(OutputSurface&)>& draw) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  // A failed encode returns empty bytes, which SaveChart reports as an error.
  if (!SurfaceImage(size, draw).save(&buffer, "PNG")) return {};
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
    // 96 pixels make 72 points: a 960 × 720 picture gives a 720 × 540 point page.
    const QSizeF points(size.width() * 72.0 / kDpi, size.height() * 72.0 / kDpi);
    pdf.setPageLayout(QPageLayout(QPageSize(points, QPageSize::Point), QPageLayout::Portrait, QMarginsF()));
    DrawOn(pdf, size, draw);
  }
  return bytes;
}

}  // namespace

QImage SurfaceImage(QSize size, const std::function<void(OutputSurface&)>& draw) {
  // RGB32 has no alpha, so the white fill is the background.
  QImage image(size, QImage::Format_RGB32);
  image.setDotsPerMeterX(kDotsPerMeter96);
  image.setDotsPerMeterY(kDotsPerMeter96);
  image.fill(Qt::white);
  DrawOn(image, size, draw);
  return image;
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
  // A format outside the enum gives empty bytes and so an error.
  return {};
}

std::string SaveChart(const ChartDraw& draw, ChartFileFormat format, const QString& path, QSize size) {
  const QByteArray bytes = ChartFileBytes(format, size, draw);
  if (bytes.isEmpty()) return format == ChartFileFormat::Png ? "cannot encode the PNG picture" : "cannot encode the picture";
  const QString reason = SaveFileAtomically(path, bytes, MessageLanguage::English);
  return reason.isEmpty() ? std::string() : path.toStdString() + ": " + reason.toStdString();
}

}  // namespace tessavar
