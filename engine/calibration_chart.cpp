#include "engine/calibration_chart.h"

#include "common/numeric_text.h"

#include <algorithm>
#include <cmath>

namespace tessavar {

namespace {

// The chart's colours (see chart.cpp): efficiency, output power, thermal load, speed, current.
constexpr Rgb kColours[5] = {{0, 0, 0}, {128, 0, 0}, {255, 0, 255}, {0, 0, 255}, {255, 0, 0}};
constexpr Rgb kGrid{0, 255, 255};
constexpr int kSteps = 150;  // as many as the classic sweep
// A line may leave the plot area by 3 units (a dot's width) before it is cut off (chart units).
constexpr double kTop = 103;
constexpr double kCross = 1.2;  // half the width of a measured point's cross, chart units
// The calibration chart's axes reach this much beyond the largest value, so that nothing sits on the frame.
constexpr double kHeadroom = 1.08;

bool Inside(double x, double y) { return std::isfinite(x) && std::isfinite(y) && x >= 0 && x <= 103 && y >= 0 && y <= kTop; }

std::vector<double> CurveVoltages(const CalibrationOverlay& overlay) {
  if (overlay.measured && !overlay.measured->points.empty()) return overlay.measured->Voltages();
  return {overlay.constants.Un};
}

void Cross(OutputSurface& s, double x, double y, Rgb c) {
  if (!Inside(x, y)) return;
  s.SetForeColor(c);
  s.Line(x - kCross, y - kCross, x + kCross, y + kCross);
  s.Line(x - kCross, y + kCross, x + kCross, y - kCross);
}

void RestoreTwips(OutputSurface& s, Rgb pen) {
  s.SetScaleTwips();
  s.SetScaleWidth(7995);
  s.SetScaleHeight(3315);
  s.SetScaleTop(0);
  s.SetScaleLeft(0);
  s.SetForeColor(pen);
  s.SetFontSize(9);
}

std::string Label(double v) { return GeneralNumber(v, 4); }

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

  const CalibratedModel model(overlay.constants, overlay.factors);
  s.SetLineWidth(1);
  for (const double U : CurveVoltages(overlay)) {
    double before[5] = {}, xBefore = 0;
    for (int k = 0; k <= kSteps; ++k) {
      const double T = std::max(1e-7, tEnd * k / kSteps);  // T = 0 would not be a point of the sweep
      const ModelPoint p = model.PointAt(T, U);
      const double v[5] = {p.eta, p.P2, p.AJ, p.n, p.I};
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
  }

  if (overlay.measured) {
    s.SetLineWidth(2);
    for (const MeasuredPoint& p : overlay.measured->points) {
      const double x = 100 * p.T / tEnd;
      const double P2 = p.T * p.n / 97500;  // W, as the chart's output power
      const double measured[5] = {P2 / (p.U * p.I), P2, NAN, p.n, p.I};
      for (int q = 0; q < 5; ++q) {
        if (maxima[q] > 0 && std::isfinite(measured[q])) Cross(s, x, 100 * measured[q] / maxima[q], kColours[q]);
      }
    }
  }

  s.SetForeColor(kColours[0]);
  s.SetCurrentX(-50);
  s.SetCurrentY(-14);
  s.Print(overlay.measured ? "细线：校准后的曲线　×：实测点" : "细线：校准后的曲线", true);
  RestoreTwips(s, pen);
  s.SetLineWidth(3);  // as the chart leaves it
}

CalibrationChartAxes CalibrationAxes(const CalibrationOverlay& overlay) {
  const CalibratedModel model(overlay.constants, overlay.factors);
  CalibrationChartAxes top;
  const auto grow = [](double& axis, double v) {
    if (std::isfinite(v)) axis = std::max(axis, v);
  };
  const std::vector<double> voltages = CurveVoltages(overlay);
  // The torque axis holds every measured torque and each voltage's calibrated stall torque; the curves
  // run over the whole axis (the speed curve until it reaches 0).
  for (const double U : voltages) grow(top.T, model.Tst(U));
  if (overlay.measured) {
    for (const MeasuredPoint& p : overlay.measured->points) {
      grow(top.T, p.T);
      grow(top.n, p.n);
      grow(top.I, p.I);
    }
  }
  top.T *= kHeadroom;
  for (const double U : voltages) {
    grow(top.n, model.SpeedAt(model.I0(), U));
    grow(top.I, model.CurrentAt(top.T));
    grow(top.I, model.Ist(U));
  }
  top.n *= kHeadroom;
  top.I *= kHeadroom;
  return top;
}

void DrawCalibrationChart(OutputSurface& s, const CalibrationOverlay& overlay) {
  const Rgb pen = s.ForeColor();
  s.Clear();
  s.SetScaleHeight(-130);
  s.SetScaleWidth(145);
  s.SetScaleTop(112);
  s.SetScaleLeft(-35);
  s.SetLineWidth(1);
  const CalibrationChartAxes top = CalibrationAxes(overlay);
  const bool drawable = top.T > 0 && top.n > 0 && top.I > 0 && std::isfinite(top.T * top.n * top.I);

  // Frame, grid and the three axes: torque along the bottom, speed (blue) and current (red) on the left.
  for (int k = 0; k <= 100; k += 20) {
    s.SetForeColor(kGrid);
    s.Line(k, 0, k, 100);
    s.Line(0, k, 100, k);
    if (!drawable) continue;
    s.SetForeColor(kColours[0]);
    s.SetCurrentX(k - 4);
    s.SetCurrentY(-2);
    s.Print(Label(top.T * k / 100), true);
    s.SetForeColor(kColours[3]);
    s.SetCurrentX(-16);
    s.SetCurrentY(k + 3);
    s.Print(Label(top.n * k / 100), true);
    s.SetForeColor(kColours[4]);
    s.SetCurrentX(-33);
    s.SetCurrentY(k + 3);
    s.Print(Label(top.I * k / 100), true);
  }
  s.SetForeColor(kColours[0]);
  s.Line(0, 0, 100, 0);
  s.SetCurrentX(40);
  s.SetCurrentY(-9);
  s.Print("转矩 T (g·cm)", true);
  s.SetForeColor(kColours[3]);
  s.Line(0, 0, 0, 100);
  s.SetCurrentX(-16);
  s.SetCurrentY(111);
  s.Print("n (r/min)", true);
  s.SetForeColor(kColours[4]);
  s.SetCurrentX(-33);
  s.SetCurrentY(111);
  s.Print("I (A)", true);
  if (!drawable) {
    RestoreTwips(s, pen);
    return;
  }

  const CalibratedModel model(overlay.constants, overlay.factors);
  for (const double U : CurveVoltages(overlay)) {
    double nBefore = 0, iBefore = 0;
    for (int k = 0; k <= kSteps; ++k) {
      const double T = top.T * k / kSteps;
      const double I = model.CurrentAt(T);
      const double n = model.SpeedAt(I, U);
      const double x = 100.0 * k / kSteps;
      const double yn = 100 * n / top.n;
      const double yi = 100 * I / top.I;
      if (k > 0) {
        s.SetForeColor(kColours[3]);
        if (Inside(x, yn) && Inside(x, nBefore)) s.Line(x - 100.0 / kSteps, nBefore, x, yn);
        s.SetForeColor(kColours[4]);
        if (Inside(x, yi) && Inside(x, iBefore)) s.Line(x - 100.0 / kSteps, iBefore, x, yi);
      }
      nBefore = yn;
      iBefore = yi;
    }
    // The voltage beside the start of its speed curve.
    const double n0 = model.SpeedAt(model.I0(), U);
    if (std::isfinite(n0)) {
      s.SetForeColor(kColours[3]);
      s.SetCurrentX(1);
      s.SetCurrentY(100 * n0 / top.n + 4);
      s.Print(Label(U) + " V", true);
    }
  }
  if (overlay.measured) {
    s.SetLineWidth(2);
    for (const MeasuredPoint& p : overlay.measured->points) {
      const double x = 100 * p.T / top.T;
      if (KindOf(p) != PointKind::Stall) Cross(s, x, 100 * p.n / top.n, kColours[3]);
      Cross(s, x, 100 * p.I / top.I, kColours[4]);
    }
    s.SetLineWidth(1);
  }
  s.SetForeColor(kColours[0]);
  s.SetCurrentX(5);  // after the axes' titles, so that the whole line stays on the picture
  s.SetCurrentY(111);
  s.Print(overlay.measured ? "线：校准后的曲线（每个电压一组）　×：实测点" : "线：校准后的曲线", true);
  RestoreTwips(s, pen);
}

}  // namespace tessavar
