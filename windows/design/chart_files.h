// The performance window's chart and chart points as files: the engine's own chart routine drawn onto
// an image, an SVG or a PDF page, the points of its torque sweep as CSV, and the atomic write of
// either (the old file stays whole until the new one is complete).
#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/design_engine.h"
#include "tools/chart_render.h"

namespace tessavar {

// The format a file name asks for by its ending (case ignored); a name without an ending is a PNG.
std::optional<ChartFileFormat> ChartFormatOfName(const QString& path);

// The bytes of the file: draw is called once with a surface of the given size in pixels.
QByteArray ChartFileBytes(ChartFileFormat format, QSize size, const std::function<void(OutputSurface&)>& draw);

// The points under the headers of the batch command's chart CSV, efficiency in percent.
std::string ChartPointsCsv(const std::vector<DesignEngine::ChartPoint>& points);

// Replaces the file with the bytes; returns the reason when it could not, empty on success.
QString WriteFileAtomically(const QString& path, const QByteArray& bytes);

}  // namespace tessavar
