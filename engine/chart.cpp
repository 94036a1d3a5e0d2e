// Working-characteristic chart: efficiency, output power, thermal load, speed and current against
// load torque, from almost no load up to 70 % of the starting torque. Every curve is scaled to its
// own largest value, so the points are all computed first and drawn afterwards.
#include <cmath>
#include <optional>

#include "common/numeric_text.h"
#include "engine/design_engine.h"

namespace tessavar {

namespace {

constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kDarkRed{128, 0, 0};
constexpr Rgb kLightMagenta{255, 0, 255};
constexpr Rgb kLightBlue{0, 0, 255};
constexpr Rgb kBrightRed{255, 0, 0};
constexpr Rgb kLightCyan{0, 255, 255};

constexpr int kListSize = 160;  // positions 0..159; position 0 stays empty
constexpr int kDrawnPoints = 150;

// A printed number: its sign place (blank, or the minus) and then its default text, in text.
void Signed64(std::string& text, R v) {
  text.assign(v.v() < 0 ? 0 : 1, ' ');
  AppendTextOf64(text, v.v());
}
void Signed32(std::string& text, R v) {
  const float f = F32(v);
  text.assign(f < 0 ? 0 : 1, ' ');
  AppendTextOf32(text, f);
}

// Output power and current labels: cut to two, one or no decimals by the size of the maximum.
R CutByMaximum(float maximum, int y) {
  const R v = Floor(R(maximum) * 100 * y);
  if (maximum < 10.0f) return Floor(v / 100) / 100;
  if (maximum < 100.0f) return Floor(v / 1000) / 10;
  return Floor(v / 100 / 100);
}

}  // namespace

struct DesignEngine::ChartSweep {
  float tEnd = 0;
  float tStep = 0;
  int16_t k = 0;
  float eta[kListSize] = {}, aj[kListSize] = {}, n[kListSize] = {}, current[kListSize] = {},
        p2[kListSize] = {}, torque[kListSize] = {};
  float etaMax = 0, ajMax = 0, nMax = 0, iMax = 0, p2Max = 0;
};

void DesignEngine::DrawWorkingCharacteristics() {
  OutputSurface& s = Surface();
  const Rgb pen = s.ForeColor();
  s.SetScaleHeight(-130);
  s.SetScaleWidth(155);
  s.SetScaleTop(110);
  s.SetScaleLeft(-50);
  s.Clear();

  ChartSweep sweep;
  SweepTorque(sweep);

  s.SetLineWidth(1);
  const std::string title = Text("TxtType") + "工作特性曲线图";
  s.SetCurrentX((155 - s.TextWidth(title)) / 2 - 25);
  s.SetCurrentY(110);
  s.Print(title, true);

  DrawTorqueAxisLabels();
  DrawGridAndValueLabels(sweep);
  DrawValueAxes();
  DrawCurves(sweep);

  s.SetScaleTwips();
  s.SetScaleWidth(7995);
  s.SetScaleHeight(3315);
  s.SetScaleTop(0);
  s.SetScaleLeft(0);
  s.SetForeColor(pen);
  s.SetFontSize(9);
}

void DesignEngine::SweepTorque(ChartSweep& w) {
  auto& d = d_;
  Step([&] { w.tEnd = F32(R(0.7) * d.Tst); });
  Step([&] { w.tStep = F32(R(w.tEnd) / 150); });
  // Just above zero: a torque of exactly 0 would stand for the rated torque.
  Step([&] { Set(d.T2, R(1e-7)); });
  chartPoints_.clear();
  // The rated torque stays as it is along the sweep, so it is formed once for the points' test (one
  // at the rated torque recomputes the design constants, as every rated point does).
  const std::optional<float> ratedTorque = RatedTorque32();
  ratedPoint_ = {};
  while (w.tStep < 0 ? d.T2 >= w.tEnd : d.T2 <= w.tEnd) {
    Yield();
    if (d.T2 == 0.0f) {
      CalcPerformancePoint();  // a torque of 0 stands for the rated one
    } else {
      CalcPointAt(ratedTorque == d.T2);
    }
    if (d.eta > w.etaMax) w.etaMax = d.eta;
    if (d.AJ > w.ajMax) w.ajMax = d.AJ;
    if (d.n > w.nMax) w.nMax = d.n;
    if (d.I > w.iMax) w.iMax = d.I;
    if (d.P2 > w.p2Max) w.p2Max = d.P2;
    chartPoints_.push_back({d.T2, d.eta, d.P2, d.AJ, d.n, d.I});
    Step([&] { w.k = I16(R(w.k) + 1); });
    if (w.k >= 1 && w.k < kListSize) {
      w.eta[w.k] = d.eta;
      w.aj[w.k] = d.AJ;
      w.n[w.k] = d.n;
      w.current[w.k] = d.I;
      w.p2[w.k] = d.P2;
      w.torque[w.k] = d.T2;
    }
    const float before = d.T2;
    Step([&] { Set(d.T2, R(d.T2) + w.tStep); });
    if (d.T2 == before) break;  // the step no longer moves the torque: the sweep could not end
  }
}

void DesignEngine::DrawTorqueAxisLabels() {
  OutputSurface& s = Surface();
  const float tst = d_.Tst;
  std::string text;
  for (int x = 0; x <= 100; x += 10) {
    s.SetForeColor(kBlack);
    s.Line(x, 0, x, -3);
    s.SetCurrentX(x - 5);
    s.SetCurrentY(-3);
    // Two, one or no decimals by the size of the torque range; cut, not rounded.
    Step([&] {
      const R range = Floor(R(0.7) * tst);
      R label = 0;
      if (range < R(10)) {
        label = Floor(R(0.7) * tst * x) / 100;
      } else if (range < R(100)) {
        label = Floor(R(0.7) * tst * x / 10) / 10;
      } else {
        label = Floor(R(0.7) * tst * x / 100);
      }
      Signed64(text, label);
      s.Print(text, true);
    });
  }
}

void DesignEngine::DrawGridAndValueLabels(const ChartSweep& w) {
  OutputSurface& s = Surface();
  // A value label stays in its column: one too wide for the room up to the next column's labels
  // (five-digit heat loads, large currents) is set in a smaller font, so that it does not run into
  // its neighbour. Labels that fit keep the picture box's 9-point font and their place.
  constexpr double kLabelPoints = 9;
  constexpr double kGap = 0.5;  // user units kept free before the next column
  std::string text;  // one label's text, composed anew for each
  auto tick = [&](Rgb color, double axis, double labelX, double nextX, int y, auto label) {
    s.SetForeColor(color);
    s.Line(axis, y, axis - 2, y);
    s.SetCurrentX(labelX);
    s.SetCurrentY(y);
    Step([&] {
      label();
      const double room = nextX - labelX - kGap;
      const double width = s.TextWidth(text);
      const bool shrink = std::isfinite(width) && width > room;
      if (shrink) s.SetFontSize(kLabelPoints * room / width);
      s.Print(text, true);
      if (shrink) s.SetFontSize(kLabelPoints);
    });
  };
  for (int y = 0; y <= 100; y += 10) {
    Yield();
    s.SetForeColor(kLightCyan);
    s.Line(y, 0, y, 100);
    s.Line(0, y, 100, y);
    // Each label runs at most to the next column's labels; the efficiency labels up to the plot.
    tick(kBlack, 0, -9, 0.5, y, [&] {
      const R e = Floor(R(w.etaMax) * y * 10) / 10;  // efficiency in percent, one decimal
      Signed64(text, Floor(e + 0.5));
    });
    tick(kDarkRed, -10, -19, -9, y, [&] { Signed32(text, CutByMaximum(w.p2Max, y)); });
    tick(kLightMagenta, -20, -29, -19, y, [&] { Signed32(text, Floor(R(w.ajMax) * y / 100)); });
    tick(kLightBlue, -30, -39, -29, y, [&] { Signed32(text, Floor(R(w.nMax) * y / 100)); });
    tick(kBrightRed, -40, -51, -39, y, [&] { Signed32(text, CutByMaximum(w.iMax, y)); });
  }
}

void DesignEngine::DrawValueAxes() {
  OutputSurface& s = Surface();
  auto title = [&](double x, double y, std::string_view text) {
    s.SetCurrentX(x);
    s.SetCurrentY(y);
    s.Print(text, true);
  };
  s.SetForeColor(kBlack);
  s.Line(0, 0, 0, 100);
  title(-8, 110, "η(%)");
  s.Line(0, 0, 100, 0);
  title(50, -10, "转矩(g.cm)");
  s.SetForeColor(kDarkRed);
  s.Line(-10, 0, -10, 100);
  title(-16, 110, "(W)");
  s.SetForeColor(kLightMagenta);
  s.Line(-20, 0, -20, 100);
  title(-28, 110, "热负荷");
  s.SetForeColor(kLightBlue);
  s.Line(-30, 0, -30, 100);
  title(-38, 110, "r/min");
  s.SetForeColor(kBrightRed);
  s.Line(-40, 0, -40, 100);
  title(-47, 110, "I(A)");
}

void DesignEngine::DrawCurves(const ChartSweep& w) {
  OutputSurface& s = Surface();
  const float tst = d_.Tst;
  s.SetLineWidth(3);
  constexpr Rgb kColors[5] = {kBlack, kDarkRed, kLightMagenta, kLightBlue, kBrightRed};
  const float maxima[5] = {w.etaMax, w.p2Max, w.ajMax, w.nMax, w.iMax};
  for (int k = 1; k <= kDrawnPoints; ++k) {
    // The five dots of a torque share their place along the torque axis.
    R x = 0;
    if (!Step([&] { x = R(100) * w.torque[k] / (R(0.7) * tst); })) continue;
    // Their heights first, then the dots at once, so that the divisions need not wait for the
    // drawing. A dot whose height cannot be computed (a maximum of 0) is left out.
    const float values[5] = {w.eta[k], w.p2[k], w.aj[k], w.n[k], w.current[k]};
    OutputSurface::DotAt dots[5];
    std::size_t placed = 0;
    for (int i = 0; i < 5; ++i) {
      if (Step([&] { dots[placed].y = (R(100) * values[i] / maxima[i]).v(); })) {
        dots[placed].x = x.v();
        dots[placed++].color = kColors[i];
      }
    }
    s.Dots(std::span(dots, placed));
  }
}

}  // namespace tessavar
