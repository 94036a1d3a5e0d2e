// PainterSurface: the picture box's drawing model on any paint device (an image, an SVG or PDF
// generator), so that the chart can be written to a file exactly as the performance window draws it.
//
// The rules are the picture box's: a drawing area of a given size in pixels, twips (15 a pixel) until
// a user scale is set, a current position that Print, Line and Dot move, a dot as wide as the line
// width (one pixel at width 1), refused zero or non-finite scales, the 9-point font counted at 96
// dots per inch. The caller opens the painter on the device and closes it when the drawing is done.
#pragma once

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QSize>

#include "engine/ports.h"

namespace tessavar {

class PainterSurface : public OutputSurface {
 public:
  static constexpr double kTwipsPerPixel = 15.0;

  // Draws into the area (0, 0, size) of the painter's device, in device pixels.
  PainterSurface(QPainter& painter, QSize size);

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
  double TextHeight() const;  // one text line in user units

 private:
  double PixelsPerUnitX() const { return size_.width() / scaleWidth_; }
  double PixelsPerUnitY() const { return size_.height() / scaleHeight_; }
  QFont DeviceFont() const;  // the font at the surface's 96 dots per inch

  QPainter& painter_;
  QSize size_;
  QColor back_ = Qt::white;
  QColor fore_ = Qt::black;
  double fontPoints_ = 9;
  int lineWidth_ = 1;
  bool twips_ = true;
  double scaleLeft_ = 0, scaleTop_ = 0, scaleWidth_ = 1, scaleHeight_ = 1;
  double curX_ = 0, curY_ = 0;
};

}  // namespace tessavar
