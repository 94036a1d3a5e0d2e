// PictureBox: the performance window's persistent drawing surface.
//
// Everything is drawn into an image that the widget paints from, so the drawing survives being
// covered or minimised. The classic picture-box model the engine writes to (a current position, a
// user coordinate system in twips, 15 per pixel, until the chart sets its own, a fore colour, a line
// width and a font) is a PainterSurface over that image; the box adds the image growing with the
// widget, its own text lines (1.15 em apart) and background, and keeps the text lines printed since
// the last Clear as text, for tests and for screen readers.
#pragma once

#include <QColor>
#include <QImage>
#include <QStringList>
#include <QWidget>

#include "engine/ports.h"
#include "windows/painting/painter_surface.h"

namespace tessavar {

class PictureBox : public QWidget, public OutputSurface {
  Q_OBJECT

 public:
  static constexpr double kTwipsPerPixel = PainterSurface::kTwipsPerPixel;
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

  double CurrentX() const { return surface_.CurrentX(); }
  double CurrentY() const { return surface_.CurrentY(); }
  double ScaleLeft() const { SyncArea(); return surface_.ScaleLeft(); }
  double ScaleTop() const { SyncArea(); return surface_.ScaleTop(); }
  double ScaleWidth() const { SyncArea(); return surface_.ScaleWidth(); }
  double ScaleHeight() const { SyncArea(); return surface_.ScaleHeight(); }
  bool IsTwips() const { return surface_.IsTwips(); }
  int LineWidth() const { return surface_.LineWidth(); }
  double FontSize() const { return surface_.FontSize(); }
  QColor BackColor() const { return surface_.BackColor(); }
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
  static PainterSurface::Style SurfaceStyle(const QImage* image);
  QSize AreaSize() const;
  void SyncArea() const;
  // Runs a drawing operation of the surface with a painter open on the image.
  template <typename Draw>
  void Paint(Draw draw);
  void TextChanged();

  // The image and the surface's area follow the widget's size; they are brought up to date lazily,
  // also from const reads, hence mutable.
  mutable QImage image_;
  mutable PainterSurface surface_;
  QStringList lines_;
  QString openLine_;
  bool lineOpen_ = false;
};

}  // namespace tessavar
