// The calibration drawn as pictures.
//
// The overlay goes over the working-characteristic chart: the calibrated curves (one set per measured
// voltage) as thin lines and the measured points as crosses, each in the colour of its quantity, on
// the scales of the classic chart just drawn (its torque range and the maxima of its curves), which
// stays as it is; a point or curve beyond those scales is left out there.
//
// The calibration chart is the calibration's own: speed and current against torque, its axes chosen
// so that every measured point and every calibrated curve lies on it, one set of curves per voltage.
#pragma once

#include <vector>

#include "engine/calibration.h"
#include "engine/design_engine.h"
#include "engine/ports.h"

namespace tessavar {

struct CalibrationOverlay {
  ModelConstants constants;                // of the rated run
  CalibrationFactors factors;
  const Measurements* measured = nullptr;  // none: the curves alone, at the rated voltage
};

// Draws onto the surface in the chart's coordinates and leaves it as the chart does (twips, 7995 ×
// 3315, pen as it found it, 9 points). classic: the points of the chart's last sweep; tst its
// starting torque. Nothing is drawn when the sweep is empty.
void DrawCalibrationOverlay(OutputSurface& s, const std::vector<DesignEngine::ChartPoint>& classic, float tst,
                            const CalibrationOverlay& overlay);

// The axes of the calibration chart: 0 up to these (torque g·cm, speed r/min, current A).
struct CalibrationChartAxes {
  double T = 0, n = 0, I = 0;
};
CalibrationChartAxes CalibrationAxes(const CalibrationOverlay& overlay);

// Clears the surface and draws the calibration chart on it (user scale as the classic chart's, left in
// twips afterwards). Nothing but the frame when the constants hold no computed design.
void DrawCalibrationChart(OutputSurface& s, const CalibrationOverlay& overlay);

}  // namespace tessavar
