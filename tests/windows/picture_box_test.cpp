// The persistent picture box: text lines and position, clearing, user coordinates, pixels drawn,
// and the drawing surviving hide and show.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTest>
#include <cmath>
#include <limits>

#include "windows/platform/picture_box.h"

namespace tessavar {
namespace {

// Colours as plain red, green and blue values, compared with drawn pixels through Color.
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kDarkRed{128, 0, 0};
constexpr Rgb kLightBlue{0, 0, 255};
constexpr Rgb kBrightRed{255, 0, 0};

// Picture1's size: 7695 x 4215 twips, a drawing area of 509 x 277 pixels inside the border.
class PictureBoxTest : public ::testing::Test {
 protected:
  // The widget is 4 pixels wider and taller than the 509 x 277 drawing area, which leaves room for
  // the border.
  PictureBoxTest() { box.resize(513, 281); }

  // Reads from Image, whose coordinates start inside the border, not from the widget.
  QColor Pixel(int x, int y) const { return box.Image().pixelColor(x, y); }
  static QColor Color(Rgb c) { return QColor(c.r, c.g, c.b); }
  // Counts every pixel of the drawing area that differs from the background colour; 0 means
  // nothing is drawn.
  int NonBackgroundPixels() const {
    const QImage img = box.Image();
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) n += img.pixelColor(x, y) != box.BackColor();
    return n;
  }

  PictureBox box;
};

TEST_F(PictureBoxTest, StartsBlankInTwipsWithTheDrawingAreaSize) {
  EXPECT_EQ(box.Image().size(), QSize(509, 277));
  EXPECT_TRUE(box.IsTwips());
  // In twips, each pixel is 15 units, so 509 pixels give 7635 units across and 277 give 4155 down.
  EXPECT_DOUBLE_EQ(box.ScaleWidth(), 509 * 15.0);
  EXPECT_DOUBLE_EQ(box.ScaleHeight(), 277 * 15.0);
  EXPECT_EQ(box.BackColor(), QColor(Qt::white));
  EXPECT_EQ(box.ForeColor(), kBlack);
  EXPECT_DOUBLE_EQ(box.FontSize(), 9.0);
  EXPECT_EQ(NonBackgroundPixels(), 0);
}

TEST_F(PictureBoxTest, PrintedPiecesJoinIntoLinesUntilTheLineEnd) {
  // Pieces join until a call passes true. An empty piece with true makes an empty line, and the
  // unfinished last piece still counts as a line.
  box.Print("额定电压", false);
  box.Print(" 12 V", true);
  box.Print("", true);
  box.Print("转速", true);
  box.Print("未完", false);
  EXPECT_EQ(box.Lines(), QStringList({"额定电压 12 V", "", "转速", "未完"}));
  EXPECT_EQ(box.accessibleDescription(), QString("额定电压 12 V\n\n转速\n未完"));
  EXPECT_GT(NonBackgroundPixels(), 0);
}

TEST_F(PictureBoxTest, PositionMovesRightByTheTextOrDownToTheLeftEdge) {
  // This user scale runs x from -50 to 105 and y from 110 down to -20, because the height is
  // negative.
  box.SetScaleLeft(-50);
  box.SetScaleTop(110);
  box.SetScaleWidth(155);
  box.SetScaleHeight(-130);
  box.SetCurrentX(10);
  box.SetCurrentY(40);
  const double width = box.TextWidth("η(%)");
  box.Print("η(%)", false);
  EXPECT_NEAR(box.CurrentX(), 10 + width, 1e-9);
  EXPECT_DOUBLE_EQ(box.CurrentY(), 40);
  box.Print("x", true);
  EXPECT_DOUBLE_EQ(box.CurrentX(), -50);  // the scale's left edge
  EXPECT_LT(box.TextHeight(), 0);         // y grows upwards: one line down is a smaller y
  EXPECT_NEAR(box.CurrentY(), 40 + box.TextHeight(), 1e-9);
}

TEST_F(PictureBoxTest, TextWidthIsCountedInUserUnits) {
  const double twips = box.TextWidth("工作特性曲线图");
  EXPECT_GT(twips, 0);
  // Doubling the text doubles its width to within one unit.
  EXPECT_NEAR(box.TextWidth("工作特性曲线图工作特性曲线图"), 2 * twips, 1.0);
  box.SetScaleWidth(509 * 15.0 / 2);  // half as many units across: half the width in units
  // Halving ScaleWidth makes each unit two pixels wide, so the same text measures half as many
  // units.
  EXPECT_NEAR(box.TextWidth("工作特性曲线图"), twips / 2, 1e-6);
  box.SetFontSize(18);
  // At 18 points on the half scale, the text is about twice as many pixels wide and each unit is
  // twice as wide, so the measure stays near the twips width.
  EXPECT_GT(box.TextWidth("工作特性曲线图"), twips * 0.9);
}

TEST_F(PictureBoxTest, ClearBlanksTheSurfaceAndReturnsToTheTopLeftOfTheCurrentScale) {
  box.Print("第一行", true);
  box.SetLineWidth(3);
  box.Line(0, 0, 3000, 3000);
  box.SetScaleLeft(-50);
  box.SetScaleTop(110);
  box.SetScaleWidth(155);
  box.SetScaleHeight(-130);
  box.SetCurrentX(70);
  box.SetCurrentY(20);
  box.Clear();
  EXPECT_EQ(NonBackgroundPixels(), 0);
  EXPECT_TRUE(box.Lines().isEmpty());
  EXPECT_TRUE(box.accessibleDescription().isEmpty());
  // Clear sends the position back to ScaleLeft and ScaleTop, here (-50, 110), and keeps the user
  // scale.
  EXPECT_DOUBLE_EQ(box.CurrentX(), -50);
  EXPECT_DOUBLE_EQ(box.CurrentY(), 110);
  EXPECT_DOUBLE_EQ(box.ScaleWidth(), 155);  // the scale itself stays
}

TEST_F(PictureBoxTest, SetScaleTwipsRestoresTwipsFromAnyUserScale) {
  box.SetScaleLeft(-50);
  box.SetScaleTop(110);
  box.SetScaleWidth(155);
  box.SetScaleHeight(-130);
  EXPECT_FALSE(box.IsTwips());
  box.SetScaleTwips();
  EXPECT_TRUE(box.IsTwips());
  EXPECT_DOUBLE_EQ(box.ScaleLeft(), 0);
  EXPECT_DOUBLE_EQ(box.ScaleTop(), 0);
  EXPECT_DOUBLE_EQ(box.ScaleWidth(), 509 * 15.0);
  EXPECT_DOUBLE_EQ(box.ScaleHeight(), 277 * 15.0);
  // The chart's final scale: 7995 x 3315 units from the top left.
  box.SetScaleWidth(7995);
  box.SetScaleHeight(3315);
  box.SetScaleTop(0);
  box.SetScaleLeft(0);
  // x maps as (7995 - 0) / 7995 * 509 = 509, and y as 3315 / 3315 * 277 = 277, which is the far
  // corner of the drawing area.
  EXPECT_NEAR(box.ToPixel(7995, 3315).x(), 509, 1e-9);
  EXPECT_NEAR(box.ToPixel(7995, 3315).y(), 277, 1e-9);
}

// Dots land on the pixel the scale maps them to, in their own colour; pixels beyond the dot's
// radius stay background.
struct DotCase {
  const char* what;
  double left, top, width, height;  // 0 width: stay in twips
  double x, y;
  int lineWidth;
  Rgb color;
  int px, py;  // expected pixel of the drawing area
};

TEST_F(PictureBoxTest, DotsHitTheExpectedPixels) {
  // Worked pixels: in twips, 150 / 15 = 10 and 300 / 15 = 20. On the chart scale, the centre gives
  // (27.5 + 50) / 155 * 509 = 254.5 and (45 - 110) / -130 * 277 = 138.5, taken as 254 and 138. The
  // origin gives 164.2 and 234.4. Point (100, 100) gives 492.6 and 21.3.
  const DotCase cases[] = {
      {"twips", 0, 0, 0, 0, 150, 300, 1, kDarkRed, 10, 20},
      {"one unit per pixel, y upwards", 0, 277, 509, -277, 100.5, 20.5, 1, kLightBlue, 100, 256},
      {"chart scale, centre", -50, 110, 155, -130, 27.5, 45, 3, kBrightRed, 254, 138},
      {"chart scale, origin", -50, 110, 155, -130, 0, 0, 3, kBlack, 164, 234},
      {"chart scale, top right of the plot", -50, 110, 155, -130, 100, 100, 5, kDarkRed, 492, 21},
  };
  for (const DotCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case first returns to twips, then sets its own scale if it has one, and Clear blanks
    // the dots of earlier cases.
    box.SetScaleTwips();
    if (c.width != 0) {
      box.SetScaleLeft(c.left);
      box.SetScaleTop(c.top);
      box.SetScaleWidth(c.width);
      box.SetScaleHeight(c.height);
    }
    box.Clear();
    box.SetLineWidth(c.lineWidth);
    box.Dot(c.x, c.y, c.color);
    EXPECT_EQ(Pixel(c.px, c.py), Color(c.color));
    // Pixels lineWidth + 1 away to the right and below must stay background, so the dot is no
    // wider than its radius.
    EXPECT_EQ(Pixel(c.px + c.lineWidth + 1, c.py), box.BackColor());
    EXPECT_EQ(Pixel(c.px, c.py + c.lineWidth + 1), box.BackColor());
    EXPECT_DOUBLE_EQ(box.CurrentX(), c.x);  // a dot moves the position, as a line does
    EXPECT_DOUBLE_EQ(box.CurrentY(), c.y);
  }
}

TEST_F(PictureBoxTest, LinesAreDrawnInTheForeColourAndLineWidth) {
  // The chart's scale: x from -50 to 105 over 509 pixels, y from 110 down to -20 over 277.
  box.SetScaleLeft(-50);
  box.SetScaleTop(110);
  box.SetScaleWidth(155);
  box.SetScaleHeight(-130);
  box.SetForeColor(kLightBlue);
  box.SetLineWidth(1);
  // (-30 + 50) / 155 * 509 = 65.7, so column 65 must be blue; column 68, more than a pixel away,
  // must stay background.
  box.Line(-30, 0, -30, 100);  // the speed axis: pixel column 65.7
  for (int py : {30, 100, 200}) EXPECT_EQ(Pixel(65, py), Color(kLightBlue)) << py;
  EXPECT_EQ(Pixel(68, 100), box.BackColor());
  box.SetForeColor(kBlack);
  box.SetLineWidth(3);
  // (50 - 110) / -130 * 277 = 127.8, so a 3-pixel line covers rows 126 to 128, and rows 124 and
  // 130 stay background.
  box.Line(0, 50, 100, 50);  // pixel row 127.8
  for (int dy : {-1, 0, 1}) EXPECT_EQ(Pixel(300, 127 + dy), Color(kBlack)) << dy;
  EXPECT_EQ(Pixel(300, 124), box.BackColor());
  EXPECT_EQ(Pixel(300, 130), box.BackColor());
  EXPECT_EQ(box.ForeColor(), kBlack);
}

TEST_F(PictureBoxTest, PrintedTextTakesTheForeColour) {
  box.SetForeColor(kBrightRed);
  box.Print("热负荷", true);
  const QImage img = box.Image();
  int red = 0, other = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 60; ++x) {
      const QColor c = img.pixelColor(x, y);
      if (c == box.BackColor()) continue;
      (c.red() == 255 && c.green() == c.blue() ? red : other)++;  // red blended into white
    }
  EXPECT_GT(red, 10);
  EXPECT_EQ(other, 0);
}

TEST_F(PictureBoxTest, NonsenseValuesAreRefusedWithoutHarm) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // A zero width, a NaN height and an infinite left are each refused, so the box stays in twips
  // with its full width.
  box.SetScaleWidth(0);
  box.SetScaleHeight(nan);
  box.SetScaleLeft(inf);
  EXPECT_TRUE(box.IsTwips());
  EXPECT_DOUBLE_EQ(box.ScaleWidth(), 509 * 15.0);
  // Line widths of 0 or below leave the width at 1; sizes of 0 or NaN leave the font at 9, and a
  // NaN position leaves x at 0.
  box.SetLineWidth(0);
  box.SetLineWidth(-4);
  EXPECT_EQ(box.LineWidth(), 1);
  box.SetFontSize(0);
  box.SetFontSize(nan);
  EXPECT_DOUBLE_EQ(box.FontSize(), 9.0);
  box.SetCurrentX(nan);
  EXPECT_DOUBLE_EQ(box.CurrentX(), 0);
  // Lines and dots with NaN, infinite or huge coordinates, and text made only of control
  // characters, must draw nothing at all.
  box.Line(nan, 0, 100, inf);
  box.Line(-1e300, -1e300, 1e300, 1e300);
  box.Dot(inf, 0, kBlack);
  box.Dot(1e250, -1e250, kBlack);
  box.Print("\r\n\t", true);
  EXPECT_EQ(NonBackgroundPixels(), 0);
  // A widget smaller than its border still keeps a 1 x 1 image, and drawing on it must not fail.
  box.resize(2, 2);  // smaller than its border
  box.Line(0, 0, 100, 100);
  box.Print("字", true);
  EXPECT_EQ(box.Image().size(), QSize(1, 1));
}

TEST_F(PictureBoxTest, DrawingSurvivesHideAndShowAndIsPaintedInsideTheBorder) {
  box.SetLineWidth(3);
  // At line width 3, the dot at (150, 150) twips lands on pixel (10, 10), and it is drawn before
  // the widget is ever shown.
  box.Dot(150, 150, kDarkRed);  // drawn while never shown
  box.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
  box.hide();
  QApplication::processEvents();
  box.showMinimized();
  QApplication::processEvents();
  box.showNormal();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
  // grab captures the whole widget, border included, so the dot is found kBorder pixels further in
  // than in Image.
  const QImage shown = box.grab().toImage();
  EXPECT_EQ(shown.pixelColor(10 + PictureBox::kBorder, 10 + PictureBox::kBorder), Color(kDarkRed));
  EXPECT_EQ(shown.pixelColor(100, 100), box.BackColor());
  EXPECT_EQ(box.Image().pixelColor(10, 10), Color(kDarkRed));
}

}  // namespace
}  // namespace tessavar
