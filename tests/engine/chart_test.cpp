/*
 * Tests for the engine's working-characteristics chart, which the engine draws onto a recording
 * surface that keeps every drawing operation. The helpers replay that operation list: Prints pairs
 * each printed text with the last CurrentX and CurrentY set before it, and the label and dot
 * filters select from it by position or colour. ChartRig prepares a designed sample motor with a
 * chosen starting torque, clears the recorded operations and the clock's yield count, and then
 * draws. From those records the tests check the torque-axis labels, how many sweep points were
 * drawn, where each curve peaks, the value labels, zero or negative inputs, the title's position
 * and that the frame is restored afterwards.
 */
#include <gtest/gtest.h>

#include "tests/engine/engine_rig.h"

namespace tessavar::testing {
namespace {

using K = SurfaceOp::Kind;

struct PrintAt {
  double x, y;
  std::string text;
};

// Every text the chart printed, with the position it was printed at.
std::vector<PrintAt> Prints(const RecordingSurface& s) {
  std::vector<PrintAt> out;
  // Starts at 0,0, so a Print that comes before any CurrentX or CurrentY op is reported at the
  // origin.
  double x = 0, y = 0;
  for (const auto& op : s.Ops()) {
    if (op.kind == K::CurrentX) x = op.a;
    if (op.kind == K::CurrentY) y = op.a;
    if (op.kind == K::Print) out.push_back({x, y, std::string(s.TextOf(op))});
  }
  return out;
}

std::vector<std::string> TorqueLabels(const RecordingSurface& s) {
  std::vector<std::string> out;
  for (const auto& p : Prints(s)) {
    // Only the torque-axis labels are printed at y = -3, which places them below the plot area.
    if (p.y == -3) out.push_back(p.text);
  }
  return out;
}

// Value labels of one axis (by the label's x position), one per grid line.
std::vector<std::string> ValueLabels(const RecordingSurface& s, double labelX) {
  std::vector<std::string> out;
  for (const auto& p : Prints(s)) {
    // Requiring y within 0..100 leaves out the axis title, which is printed at the same x but
    // outside the grid's vertical range.
    if (p.x == labelX && p.y >= 0 && p.y <= 100) out.push_back(p.text);
  }
  return out;
}

std::vector<SurfaceOp> Dots(const RecordingSurface& s, Rgb color) {
  std::vector<SurfaceOp> out;
  for (const auto& op : s.Ops()) {
    // Colour tells the curves apart: the axis-title colours in AxisTitlesInTheirColours show which
    // quantity each colour belongs to.
    if (op.kind == K::Dot && op.color == color) out.push_back(op);
  }
  return out;
}

constexpr Rgb kBlack{0, 0, 0}, kDarkRed{128, 0, 0}, kMagenta{255, 0, 255}, kBlue{0, 0, 255},
    kRed{255, 0, 0};

// The sample motor after a design run, its starting torque then set by hand. With no rated power
// the rated torque is 0, which no sweep point can equal, so the design constants stay as they are.
struct ChartRig {
  explicit ChartRig(float tst) {
    FillSampleMotor(rig);
    rig.engine.DesignWinding();
    rig.d().P2n = 0;
    rig.d().Tst = tst;
    // The odd pen colour makes the restored colour easy to recognise among the last operations in
    // TitleCentredAndFrameRestoredAfterwards.
    rig.surface.SetForeColor({10, 20, 30});
    // Drops the operations recorded during the design run, so Ops() holds only what the chart
    // drew.
    rig.surface.ForgetOps();
    // Resets the yield counter so that Points() counts only the drawing's yields.
    rig.clock.yields = 0;
    rig.engine.DrawWorkingCharacteristics();
  }
  // With 11 grid lines, 161 yields give 150 points, and 11 yields give 0 points, as with a zero
  // starting torque.
  int Points() const { return rig.clock.yields - 11; }  // one yield per point and per grid line
  EngineRig rig;
};

TEST(Chart, TorqueLabelsAreCutFromSixtyFourBitProducts) {
  struct Case {
    float tst;
    std::vector<std::string> labels;
    int points;
  };
  // Each label step is 0.7·Tst/10: 35 for Tst 500, 0.7 for Tst 10. A points value of 0 means the
  // count is not checked for that case.
  const Case cases[] = {
      {500, {" 0", " 35", " 70", " 105", " 140", " 175", " 210", " 245", " 280", " 315", " 350"}, 150},
      {50, {" 0", " 3.5", " 7", " 10.5", " 14", " 17.5", " 21", " 24.5", " 28", " 31.5", " 35"}, 150},
      {10, {" 0", " 0.7", " 1.4", " 2.1", " 2.8", " 3.5", " 4.2", " 4.9", " 5.6", " 6.3", " 7"}, 151},
      {12, {" 0", " 0.83", " 1.67", " 2.51", " 3.35", " 4.19", " 5.03", " 5.87", " 6.71", " 7.55",
            " 8.39"}, 0},
  };
  for (const Case& c : cases) {
    ChartRig chart(c.tst);
    EXPECT_EQ(TorqueLabels(chart.rig.surface), c.labels) << "Tst=" << c.tst;
    // Tst 12 has no expected count, so only its labels are compared.
    if (c.points) {
      EXPECT_EQ(chart.Points(), c.points) << "Tst=" << c.tst;
    }
  }
}

TEST(Chart, EveryStoredTorqueStaysWithinTheRange) {
  for (float tst : {500.0f, 50.0f, 10.0f, 12.0f, 288.208f}) {
    ChartRig chart(tst);
    EXPECT_TRUE(chart.Points() == 150 || chart.Points() == 151) << tst;
    // Computed in float, as T2 is, so that the comparison is made at the record's own precision;
    // for Tst 500 it is 350.
    const float tEnd = static_cast<float>(0.7 * tst);
    EXPECT_GT(chart.rig.d().T2, tEnd) << tst;  // one step past the last point
    // Every black dot is plotted at or below the top of the 0..100 plot scale.
    for (const auto& dot : Dots(chart.rig.surface, kBlack)) EXPECT_LE(dot.a, 100.0) << tst;
  }
}

TEST(Chart, OneHundredFiftyPointsReachTheTopOneHundredFiftyOneStopShort) {
  ChartRig full(500);  // 150 points: every curve's largest dot is at y = 100
  ChartRig extra(10);  // 151 points: the undrawn last one holds the largest current
  ASSERT_EQ(full.Points(), 150);
  ASSERT_EQ(extra.Points(), 151);
  auto top = [](const RecordingSurface& s, Rgb c) {
    double y = -1;
    for (const auto& d : Dots(s, c)) y = std::max(y, d.b);
    return y;
  };
  for (Rgb c : {kBlack, kDarkRed, kMagenta, kBlue, kRed}) {
    EXPECT_DOUBLE_EQ(top(full.rig.surface, c), 100.0);
    EXPECT_EQ(Dots(full.rig.surface, c).size(), 150u);
    EXPECT_EQ(Dots(extra.rig.surface, c).size(), 150u);
  }
  EXPECT_LT(top(extra.rig.surface, kRed), 100.0);
  EXPECT_LT(top(extra.rig.surface, kMagenta), 100.0);
  EXPECT_DOUBLE_EQ(top(extra.rig.surface, kBlue), 100.0);  // speed is highest near no load
}

TEST(Chart, ValueLabelsOfTheGridLines) {
  ChartRig chart(288.208f);
  const RecordingSurface& s = chart.rig.surface;
  // These are the five value-axis label columns. Each one has 11 labels, one per grid line, and
  // each label starts with the space of a non-negative number.
  for (double x : {-9.0, -19.0, -29.0, -39.0, -51.0}) {
    const auto labels = ValueLabels(s, x);
    ASSERT_EQ(labels.size(), 11u) << x;
    EXPECT_EQ(labels[0], " 0") << x;
    for (const auto& l : labels) EXPECT_EQ(l[0], ' ') << x;
  }
  // Speed labels: the integer part of nMax·y/100 (nMax is the speed at 1e-7 g·cm).
  const auto speed = ValueLabels(s, -39);
  EXPECT_EQ(speed[10], " 3551");
  EXPECT_EQ(speed[5], " 1775");
}

TEST(Chart, QuantityThatNeverTurnsPositiveHasNoDotsAndZeroLabels) {
  EngineRig rig;
  FillSampleMotor(rig);
  rig.engine.DesignWinding();
  rig.d().P2n = 0;
  rig.d().Tst = 50;
  rig.d().ujb = 20;  // more brush drop than supply: speed and output power below 0 throughout
  rig.engine.DrawWorkingCharacteristics();
  for (Rgb c : {kBlack, kDarkRed, kBlue}) EXPECT_TRUE(Dots(rig.surface, c).empty());
  // Current and thermal load still rise with torque, so their curves keep all 150 dots while the
  // quantities that stay at or below 0 draw none.
  EXPECT_EQ(Dots(rig.surface, kRed).size(), 150u);
  EXPECT_EQ(Dots(rig.surface, kMagenta).size(), 150u);
  for (double x : {-9.0, -19.0, -39.0}) {
    // A quantity that never turns positive gives every grid line a label of " 0".
    EXPECT_EQ(ValueLabels(rig.surface, x), std::vector<std::string>(11, " 0")) << x;
  }
}

TEST(Chart, ZeroStartingTorqueDrawsFrameOnly) {
  ChartRig chart(0);
  EXPECT_EQ(chart.Points(), 0);
  EXPECT_TRUE(Dots(chart.rig.surface, kBlack).empty());
  EXPECT_TRUE(Dots(chart.rig.surface, kRed).empty());
  // With Tst = 0 every torque step is 0, so each of the 11 labels reads " 0".
  EXPECT_EQ(TorqueLabels(chart.rig.surface), std::vector<std::string>(11, " 0"));
  EXPECT_EQ(ValueLabels(chart.rig.surface, -51), std::vector<std::string>(11, " 0"));
}

TEST(Chart, NegativeStartingTorqueSweepsDownwards) {
  ChartRig chart(-50);
  EXPECT_TRUE(chart.Points() == 150 || chart.Points() == 151);
  // The sweep runs past 0.7·Tst = -35, the same one-step overshoot seen with a positive Tst.
  EXPECT_LT(chart.rig.d().T2, -35.0f);
  const auto labels = TorqueLabels(chart.rig.surface);
  ASSERT_EQ(labels.size(), 11u);
  EXPECT_EQ(labels[1], "-3.5");  // the integer part of 0.7·Tst is below 10: floor(-350) / 100
  EXPECT_EQ(labels[10], "-35");
}

TEST(Chart, TitleCentredAndFrameRestoredAfterwards) {
  ChartRig chart(500);
  const RecordingSurface& surface = chart.rig.surface;
  const auto& ops = surface.Ops();
  ASSERT_GE(ops.size(), 12u);
  std::vector<std::string> head, tail;
  // The first six operations set up the chart's scale, and the last seven put back the twips
  // frame, the pen colour and the font size.
  for (std::size_t i = 0; i < 6; ++i) head.push_back(surface.Describe(ops[i]));
  for (std::size_t i = ops.size() - 7; i < ops.size(); ++i) {
    tail.push_back(surface.Describe(ops[i]));
  }
  EXPECT_EQ(head, (std::vector<std::string>{"scale height -130", "scale width 155", "scale top 110",
                                            "scale left -50", "clear", "line width 1"}));
  EXPECT_EQ(tail, (std::vector<std::string>{"scale twips", "scale width 7995", "scale height 3315",
                                            "scale top 0", "scale left 0", "color 10,20,30",
                                            "font size 9"}));
  const auto prints = Prints(chart.rig.surface);
  ASSERT_FALSE(prints.empty());
  EXPECT_EQ(prints[0].text, "ZYT-28工作特性曲线图");
  EXPECT_EQ(prints[0].y, 110);
  // The title's centre lies at 155/2 − 25 = 52.5: with a text width of 20, its left edge is 52.5 −
  // 10 = 42.5.
  EXPECT_EQ(prints[0].x, (155 - 20.0) / 2 - 25);  // 6 ASCII and 7 wide characters
}

TEST(Chart, EmptyModelTextTitleCentredOnTheSurface) {
  EngineRig rig;
  FillSampleMotor(rig);
  rig.fields.SetText("TxtType", "");
  rig.engine.DrawWorkingCharacteristics();
  const auto prints = Prints(rig.surface);
  ASSERT_FALSE(prints.empty());
  EXPECT_EQ(prints[0].text, "工作特性曲线图");
  // With an empty model text only the fixed title is printed, and it is centred on the same point
  // of 52.5.
  EXPECT_DOUBLE_EQ(prints[0].x + rig.surface.TextWidth("工作特性曲线图") / 2, 52.5);
}

TEST(Chart, AxisTitlesInTheirColours) {
  ChartRig chart(50);
  std::vector<std::string> titles;
  Rgb pen;
  const RecordingSurface& surface = chart.rig.surface;
  for (const auto& op : surface.Ops()) {
    // Tracks the pen colour that is current when each axis title is printed.
    if (op.kind == K::ForeColor) pen = op.color;
    const std::string text(op.kind == K::Print ? surface.TextOf(op) : "");
    if (text == "η(%)" || text == "(W)" || text == "热负荷" || text == "r/min" || text == "I(A)" ||
        text == "转矩(g.cm)") {
      titles.push_back(text + "@" + std::to_string(pen.r) + "," + std::to_string(pen.g) + "," +
                       std::to_string(pen.b));
    }
  }
  EXPECT_EQ(titles, (std::vector<std::string>{"η(%)@0,0,0", "转矩(g.cm)@0,0,0", "(W)@128,0,0",
                                              "热负荷@255,0,255", "r/min@0,0,255", "I(A)@255,0,0"}));
}

}  // namespace
}  // namespace tessavar::testing
