// The calibration drawn over the working-characteristic chart: the calibrated curves as thin lines
// and the measured points as crosses, each in the colour of its quantity, on the scales of the
// classic chart just drawn (its torque range and the maxima of its curves), which stays as it is.
#pragma once

#include <vector>

#include "engine/calibration.h"
#include "engine/design_engine.h"
#include "engine/ports.h"

namespace tessavar {

struct CalibrationOverlay {
  ModelConstants constants;                // of the classic rated run
  CalibrationFactors factors;
  const Measurements* measured = nullptr;  // none: the curves alone, at the rated voltage
};

// Draws onto the surface in the chart's coordinates and leaves it as the chart does (twips, 7995 ×
// 3315, pen as it found it, 9 points). classic: the points of the chart's last sweep; tst its
// starting torque. Nothing is drawn when the sweep is empty.
void DrawCalibrationOverlay(OutputSurface& s, const std::vector<DesignEngine::ChartPoint>& classic, float tst,
                            const CalibrationOverlay& overlay);

}  // namespace tessavar
