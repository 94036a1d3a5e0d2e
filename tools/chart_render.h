// The working-characteristic chart drawn with Qt onto an image, an SVG or a PDF page, and saved to a
// file atomically (the old file stays whole until the new one is complete).
#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <string>

#include "tools/chart_export.h"

namespace tessavar {

enum class ChartFileFormat { Png, Svg, Pdf };

// The performance window's picture box: 7695 × 4215 twips.
inline constexpr QSize kChartPictureSize{513, 281};
// The chart of a session that has run, on a white image of the given size.
QImage RenderChartImage(ChartSession& session, QSize size);

// Draws the chart into a file of the given format; returns an error text, empty on success.
std::string SaveChart(ChartSession& session, ChartFileFormat format, const QString& path, QSize size);

}  // namespace tessavar
