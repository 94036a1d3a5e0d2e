// PainterSurface: the picture box's drawing model on any paint device (an image, an SVG or PDF
// generator): the performance window's picture box draws through it onto its image, and the chart
// files are drawn through it as the window draws the chart.
//
// The rules are the picture box's: a drawing area of a given size in pixels, twips (15 a pixel) until
// a user scale is set (and following the area's size while they hold), a current position that Print,
// Line and Dot move, a dot as wide as the line width (one pixel at width 1), refused zero or
// non-finite scales, positions, line widths and font sizes, points far off the surface not drawn, the
// 9-point font counted at 96 dots per inch.
//
// It paints with the painter it is given, which the caller opens on the device and closes when the
// drawing is done; without a painter it only keeps the position and the scale.
#pragma once

#include <cmath>

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPaintDevice>
#include <QSize>

#include "engine/ports.h"

namespace tessavar {

class PainterSurface : public OutputSurface {
 public:
  static constexpr double kTwipsPerPixel = 15.0;

  // How the surface clears and sets its text.
  struct Style {
    QColor back = Qt::white;
    // Zero: a text line advances the font's own height and the text stands on its ascent. Otherwise
    // a line advances lineEm ems and the text stands on a baseline baselineEm ems below its top.
    double lineEm = 0;
    double baselineEm = 0;
    // Null: the font is set in whole pixels (96 dots per inch whatever the device counts), so that it
    // takes the same room on every device. Otherwise it is set in points and measured on this device.
    const QPaintDevice* fontDevice = nullptr;
  };

  // Draws into the area (0, 0, size) of the painter's device, in device pixels.
  PainterSurface(QPainter& painter, QSize size);
  // Draws only while a painter is set (SetPainter).
  PainterSurface(QSize size, const Style& style);

  void SetPainter(QPainter* painter) { painter_ = painter; }
  // A new size of the drawing area; the twips scale follows it.
  void SetSize(QSize size);

  void Clear() override;
  Rgb ForeColor() const override;
  void SetForeColor(Rgb c) override;
  void Print(std::string_view text, bool endLine) override;
  void SetScaleTwips() override;
  void SetScaleWidth(double w) override;
  void SetScaleHeight(double h) override;
  void SetScaleTop(double t) override;
  void SetScaleLeft(double l) override;
  void SetLineWidth(int pixels) override;
  void Line(double x1, double y1, double x2, double y2) override;
  void Dot(double x, double y, Rgb c) override;
  double TextWidth(std::string_view text) const override;
  void SetCurrentX(double x) override;
  void SetCurrentY(double y) override;
  void SetFontSize(double points) override;

  QPointF ToPixel(double x, double y) const;
  double TextHeight() const;  // one text line in user units (negative when y grows upwards)

  double CurrentX() const { return curX_; }
  double CurrentY() const { return curY_; }
  double ScaleLeft() const { return scaleLeft_; }
  double ScaleTop() const { return scaleTop_; }
  double ScaleWidth() const { return scaleWidth_; }
  double ScaleHeight() const { return scaleHeight_; }
  bool IsTwips() const { return twips_; }
  int LineWidth() const { return lineWidth_; }
  double FontSize() const { return fontPoints_; }
  // Every font size is multiplied by this: a picture drawn larger or smaller than the picture box
  // keeps its texts in proportion to its columns.
  void SetFontScale(double scale) {
    if (std::isfinite(scale) && scale > 0) fontScale_ = scale;
  }
  QColor BackColor() const { return style_.back; }

 private:
  double PixelsPerUnitX() const { return size_.width() / scaleWidth_; }
  double PixelsPerUnitY() const { return size_.height() / scaleHeight_; }
  QFont DeviceFont() const;
  QFontMetricsF Metrics() const;
  double EmPixels() const;  // the font's size in pixels at 96 dots per inch

  QPainter* painter_ = nullptr;
  QSize size_;
  Style style_;
  QColor fore_ = Qt::black;
  double fontPoints_ = 9;
  double fontScale_ = 1;
  int lineWidth_ = 1;
  bool twips_ = true;
  double scaleLeft_ = 0, scaleTop_ = 0, scaleWidth_ = 1, scaleHeight_ = 1;
  double curX_ = 0, curY_ = 0;
};

}  // namespace tessavar
