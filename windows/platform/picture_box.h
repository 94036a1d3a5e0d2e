// PictureBox: the performance window's persistent drawing surface.
//
// Everything is drawn into an image that the widget paints from, so the drawing survives being
// covered or minimised. It keeps the classic picture-box model the engine writes to: a current
// position, a user coordinate system (twips, 15 per pixel, until the chart sets its own), a fore
// colour, a line width and a font. The text lines printed since the last Clear are kept as text, for
// tests and for screen readers.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QStringList>
#include <QWidget>

#include "engine/ports.h"

namespace tessavar {

class PictureBox : public QWidget, public OutputSurface {
  Q_OBJECT

 public:
  static constexpr double kTwipsPerPixel = 15.0;
  static constexpr int kBorder = 2;  // sunken border in pixels; drawing happens inside it

  explicit PictureBox(QWidget* parent = nullptr);

  // OutputSurface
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

  double CurrentX() const { return curX_; }
  double CurrentY() const { return curY_; }
  double ScaleLeft() const { SyncArea(); return scaleLeft_; }
  double ScaleTop() const { SyncArea(); return scaleTop_; }
  double ScaleWidth() const { SyncArea(); return scaleWidth_; }
  double ScaleHeight() const { SyncArea(); return scaleHeight_; }
  bool IsTwips() const { return twips_; }
  int LineWidth() const { return lineWidth_; }
  double FontSize() const { return font_.pointSizeF(); }
  QColor BackColor() const { return back_; }
  double TextHeight() const;  // one text line in user units (negative when y grows upwards)

  // The drawing area (inside the border) and its content.
  QImage Image() const;
  // Pixel of the drawing area for a point in user units.
  QPointF ToPixel(double x, double y) const;
  // Lines printed since the last Clear; a started line without its end comes last.
  QStringList Lines() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QSize AreaSize() const;
  void SyncArea() const;
  void TextChanged();
  double PixelsPerUnitX() const;
  double PixelsPerUnitY() const;
  double PixelSize() const;  // of the font, in image pixels

  // The image and the twips scale follow the widget's size; they are brought up to date lazily,
  // also from const reads, hence mutable.
  mutable QImage image_;
  QColor back_;
  QColor fore_ = Qt::black;
  QFont font_;
  int lineWidth_ = 1;
  bool twips_ = true;
  mutable double scaleLeft_ = 0, scaleTop_ = 0, scaleWidth_ = 1, scaleHeight_ = 1;
  double curX_ = 0, curY_ = 0;
  QStringList lines_;
  QString openLine_;
  bool lineOpen_ = false;
};

}  // namespace tessavar
