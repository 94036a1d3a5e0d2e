// The performance window's chart and chart points as files: the format a picture's name asks for (the
// picture's bytes are the batch command's, ChartFileBytes), the points of the torque sweep as CSV, and
// the atomic write of either (the old file stays whole until the new one is complete).
#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>
#include <optional>
#include <string>
#include <vector>

#include "engine/design_engine.h"
#include "windows/painting/chart_render.h"

namespace tessavar {

// The format a file name asks for by its ending (case ignored); a name without an ending is a PNG.
std::optional<ChartFileFormat> ChartFormatOfName(const QString& path);

}  // namespace tessavar
