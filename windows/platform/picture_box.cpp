#include "windows/platform/picture_box.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>
#include <qdrawutil.h>

namespace tessavar {

namespace {

// The image counts 96 dots per inch whatever the screen says, so that 9 points are 12 pixels and a
// pixel is 15 twips, as the layout assumes.
constexpr int kDotsPerMeter96 = 3780;
// The classic 9-point face advanced one em (12 pixels) a line. The CJK face here is much taller
// (ascent plus descent nearly 1.45 em), which would push the design summary off the bottom, so lines
// advance 1.15 em and the text stands on a baseline 0.92 em below its top; CJK ink and Latin
// descenders still fit between the lines.
constexpr double kLineEm = 1.15;
constexpr double kBaselineEm = 0.92;

}  // namespace

// The background is the palette's highlighted-text colour (white by default); the font is set in
// points and measured on the image.
PainterSurface::Style PictureBox::SurfaceStyle(const QImage* image) {
  PainterSurface::Style style;
  style.back = QApplication::palette().color(QPalette::Active, QPalette::HighlightedText);
  if (!style.back.isValid()) style.back = Qt::white;
  style.lineEm = kLineEm;
  style.baselineEm = kBaselineEm;
  style.fontDevice = image;
  return style;
}

PictureBox::PictureBox(QWidget* parent) : QWidget(parent), surface_(QSize(1, 1), SurfaceStyle(&image_)) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::StrongFocus);
  SyncArea();
  Clear();
}

QSize PictureBox::AreaSize() const {
  return QSize(std::max(1, width() - 2 * kBorder), std::max(1, height() - 2 * kBorder));
}

// Keeps the image as large as the drawing area. A hidden widget gets its resize event only when it
// is shown, and the engine may draw before that, so every operation checks the size itself.
void PictureBox::SyncArea() const {
  const QSize area = AreaSize();
  if (image_.size() != area) {
    QImage grown(area, QImage::Format_RGB32);
    grown.setDotsPerMeterX(kDotsPerMeter96);
    grown.setDotsPerMeterY(kDotsPerMeter96);
    grown.fill(surface_.BackColor());
    if (!image_.isNull()) {
      QPainter p(&grown);
      p.drawImage(0, 0, image_);
    }
    image_ = grown;
  }
  surface_.SetSize(area);
}

template <typename Draw>
void PictureBox::Paint(Draw draw) {
  SyncArea();
  QPainter painter(&image_);
  surface_.SetPainter(&painter);
  draw();
  surface_.SetPainter(nullptr);
  update();
}

QImage PictureBox::Image() const {
  SyncArea();
  return image_;
}

QPointF PictureBox::ToPixel(double x, double y) const {
  SyncArea();
  return surface_.ToPixel(x, y);
}

void PictureBox::Clear() {
  SyncArea();
  image_.fill(surface_.BackColor());
  surface_.Clear();
  lines_.clear();
  openLine_.clear();
  lineOpen_ = false;
  TextChanged();
  update();
}

Rgb PictureBox::ForeColor() const { return surface_.ForeColor(); }

void PictureBox::SetForeColor(Rgb c) { surface_.SetForeColor(c); }

void PictureBox::Print(std::string_view text, bool endLine) {
  Paint([&] { surface_.Print(text, endLine); });
  openLine_ += QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  lineOpen_ = true;
  if (endLine) {
    lines_.append(openLine_);
    openLine_.clear();
    lineOpen_ = false;
  }
  TextChanged();
}

void PictureBox::SetScaleTwips() {
  SyncArea();
  surface_.SetScaleTwips();
}

void PictureBox::SetScaleWidth(double w) {
  SyncArea();
  surface_.SetScaleWidth(w);
}

void PictureBox::SetScaleHeight(double h) {
  SyncArea();
  surface_.SetScaleHeight(h);
}

void PictureBox::SetScaleTop(double t) {
  SyncArea();
  surface_.SetScaleTop(t);
}

void PictureBox::SetScaleLeft(double l) {
  SyncArea();
  surface_.SetScaleLeft(l);
}

void PictureBox::SetLineWidth(int pixels) { surface_.SetLineWidth(pixels); }

void PictureBox::Line(double x1, double y1, double x2, double y2) {
  Paint([&] { surface_.Line(x1, y1, x2, y2); });
}

void PictureBox::Dot(double x, double y, Rgb c) {
  Paint([&] { surface_.Dot(x, y, c); });
}

double PictureBox::TextWidth(std::string_view text) const {
  SyncArea();
  return surface_.TextWidth(text);
}

double PictureBox::TextHeight() const {
  SyncArea();
  return surface_.TextHeight();
}

void PictureBox::SetCurrentX(double x) { surface_.SetCurrentX(x); }

void PictureBox::SetCurrentY(double y) { surface_.SetCurrentY(y); }

void PictureBox::SetFontSize(double points) { surface_.SetFontSize(points); }

QStringList PictureBox::Lines() const {
  QStringList all = lines_;
  if (lineOpen_) all.append(openLine_);
  return all;
}

void PictureBox::TextChanged() { setAccessibleDescription(Lines().join(QLatin1Char('\n'))); }

void PictureBox::paintEvent(QPaintEvent*) {
  SyncArea();
  QPainter p(this);
  qDrawShadePanel(&p, rect(), palette(), true, kBorder);
  p.drawImage(kBorder, kBorder, image_);
}

void PictureBox::resizeEvent(QResizeEvent*) { SyncArea(); }

}  // namespace tessavar
