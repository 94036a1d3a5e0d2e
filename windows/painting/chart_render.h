// The working-characteristic chart drawn with Qt onto an image, an SVG or a PDF page, and saved to a
// file atomically (the old file stays whole until the new one is complete). The pictures are made
// here for the batch command and for the performance window's export alike.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <functional>
#include <string>

#include "engine/ports.h"
#include "batch/design_run.h"

namespace tessavar {

enum class ChartFileFormat { Png, Svg, Pdf };

// The performance window's picture box: 7695 × 4215 twips.
inline constexpr QSize kChartPictureSize{513, 281};

// What draw puts on a blank white surface of the given size in pixels (the picture box's drawing
// model, 96 dots per inch), as an image.
QImage SurfaceImage(QSize size, const std::function<void(OutputSurface&)>& draw);
// The same as the bytes of a file of the format: a PNG image, an SVG picture titled as the chart or a
// one-page PDF of the picture's size. Empty when the image cannot be encoded.
QByteArray ChartFileBytes(ChartFileFormat format, QSize size, const std::function<void(OutputSurface&)>& draw);

// Draws the chart of a completed run (RunOptions::pictures) into a file of the given format;
// returns an error text, empty on success.
std::string SaveChart(const ChartDraw& draw, ChartFileFormat format, const QString& path, QSize size);

}  // namespace tessavar
