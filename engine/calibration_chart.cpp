#include "engine/calibration_chart.h"

#include <algorithm>
#include <cmath>

namespace tessavar {

namespace {

// The chart's colours (see chart.cpp): efficiency, output power, thermal load, speed, current.
constexpr Rgb kColours[5] = {{0, 0, 0}, {128, 0, 0}, {255, 0, 255}, {0, 0, 255}, {255, 0, 0}};
constexpr int kSteps = 150;  // as many as the classic sweep
// A line may leave the plot area by 3 units (a dot's width) before it is cut off (chart units).
constexpr double kTop = 103;
constexpr double kCross = 1.2;  // half the width of a measured point's cross, chart units

bool Inside(double x, double y) { return std::isfinite(x) && std::isfinite(y) && x >= 0 && x <= 103 && y >= 0 && y <= kTop; }

}  // namespace

void DrawCalibrationOverlay(OutputSurface& s, const std::vector<DesignEngine::ChartPoint>& classic, float tst,
                            const CalibrationOverlay& overlay) {
  const double tEnd = 0.7 * static_cast<double>(tst);
  if (classic.empty() || !(tEnd > 0)) return;
  double maxima[5] = {0, 0, 0, 0, 0};
  for (const DesignEngine::ChartPoint& p : classic) {
    const double v[5] = {p.eta, p.P2, p.AJ, p.n, p.I};
    for (int q = 0; q < 5; ++q) maxima[q] = std::max(maxima[q], v[q]);
  }
  const Rgb pen = s.ForeColor();
  s.SetScaleHeight(-130);
  s.SetScaleWidth(155);
  s.SetScaleTop(110);
  s.SetScaleLeft(-50);

  const double U = overlay.measured ? overlay.measured->U : overlay.constants.Un;
  const CalibratedModel model(overlay.constants, overlay.factors);
  const auto values = [](const ModelPoint& p, double out[5]) {
    out[0] = p.eta;
    out[1] = p.P2;
    out[2] = p.AJ;
    out[3] = p.n;
    out[4] = p.I;
  };
  s.SetLineWidth(1);
  double before[5] = {}, xBefore = 0;
  for (int k = 0; k <= kSteps; ++k) {
    const double T = std::max(1e-7, tEnd * k / kSteps);  // T = 0 would not be a point of the sweep
    double v[5];
    values(model.PointAt(T, U), v);
    const double x = 100 * T / tEnd;
    for (int q = 0; q < 5; ++q) {
      const double y = maxima[q] > 0 ? 100 * v[q] / maxima[q] : NAN;
      if (k > 0 && Inside(xBefore, before[q]) && Inside(x, y)) {
        s.SetForeColor(kColours[q]);
        s.Line(xBefore, before[q], x, y);
      }
      before[q] = y;
    }
    xBefore = x;
  }

  if (overlay.measured) {
    s.SetLineWidth(2);
    const auto cross = [&](double x, double y, Rgb c) {
      if (!Inside(x, y)) return;
      s.SetForeColor(c);
      s.Line(x - kCross, y - kCross, x + kCross, y + kCross);
      s.Line(x - kCross, y + kCross, x + kCross, y - kCross);
    };
    for (const MeasuredPoint& p : overlay.measured->points) {
      const double x = 100 * p.T / tEnd;
      const double P2 = p.T * p.n / 97500;  // W, as the chart's output power
      const double measured[5] = {P2 / (U * p.I), P2, NAN, p.n, p.I};
      for (int q = 0; q < 5; ++q) {
        if (maxima[q] > 0 && std::isfinite(measured[q])) cross(x, 100 * measured[q] / maxima[q], kColours[q]);
      }
    }
  }

  s.SetForeColor(kColours[0]);
  s.SetCurrentX(-50);
  s.SetCurrentY(-14);
  s.Print(overlay.measured ? "细线：校准后的曲线　×：实测点" : "细线：校准后的曲线", true);

  s.SetScaleTwips();
  s.SetScaleWidth(7995);
  s.SetScaleHeight(3315);
  s.SetScaleTop(0);
  s.SetScaleLeft(0);
  s.SetForeColor(pen);
  s.SetFontSize(9);
  s.SetLineWidth(3);  // as the chart leaves it
}

}  // namespace tessavar
