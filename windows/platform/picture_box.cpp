#include "windows/platform/picture_box.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QPalette>
#include <cmath>
#include <qdrawutil.h>

namespace tessavar {

namespace {

// The image counts 96 dots per inch whatever the screen says, so that 9 points are 12 pixels and a
// pixel is 15 twips, as the layout assumes.
constexpr int kDotsPerMeter96 = 3780;
// Points further out than this (in pixels) are not drawn: far off the surface, and beyond what the
// painter's integer rasteriser handles.
constexpr double kFarAway = 1e7;
// The classic 9-point face advanced one em (12 pixels) a line. The CJK face here is much taller
// (ascent plus descent nearly 1.45 em), which would push the design summary off the bottom, so lines
// advance 1.15 em and the text stands on a baseline 0.92 em below its top; CJK ink and Latin
// descenders still fit between the lines.
constexpr double kLineEm = 1.15;
constexpr double kBaselineEm = 0.92;

QColor ToColor(Rgb c) { return QColor(c.r, c.g, c.b); }

bool Drawable(QPointF p) {
  return std::isfinite(p.x()) && std::isfinite(p.y()) && std::fabs(p.x()) < kFarAway &&
         std::fabs(p.y()) < kFarAway;
}

}  // namespace

PictureBox::PictureBox(QWidget* parent) : QWidget(parent) {
  back_ = QApplication::palette().color(QPalette::Active, QPalette::HighlightedText);
  if (!back_.isValid()) back_ = Qt::white;
  font_ = QFont(QStringLiteral("Noto Sans CJK SC"));
  font_.setStyleHint(QFont::SansSerif);
  font_.setPointSizeF(9);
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
    grown.fill(back_);
    if (!image_.isNull()) {
      QPainter p(&grown);
      p.drawImage(0, 0, image_);
    }
    image_ = grown;
  }
  if (twips_) {
    scaleLeft_ = 0;
    scaleTop_ = 0;
    scaleWidth_ = area.width() * kTwipsPerPixel;
    scaleHeight_ = area.height() * kTwipsPerPixel;
  }
}

double PictureBox::PixelsPerUnitX() const {
  SyncArea();
  return AreaSize().width() / scaleWidth_;
}

double PictureBox::PixelsPerUnitY() const {
  SyncArea();
  return AreaSize().height() / scaleHeight_;
}

QImage PictureBox::Image() const {
  SyncArea();
  return image_;
}

QPointF PictureBox::ToPixel(double x, double y) const {
  return QPointF((x - scaleLeft_) * PixelsPerUnitX(), (y - scaleTop_) * PixelsPerUnitY());
}

void PictureBox::Clear() {
  SyncArea();
  image_.fill(back_);
  curX_ = scaleLeft_;
  curY_ = scaleTop_;
  lines_.clear();
  openLine_.clear();
  lineOpen_ = false;
  TextChanged();
  update();
}

Rgb PictureBox::ForeColor() const {
  return Rgb{static_cast<uint8_t>(fore_.red()), static_cast<uint8_t>(fore_.green()),
             static_cast<uint8_t>(fore_.blue())};
}

void PictureBox::SetForeColor(Rgb c) { fore_ = ToColor(c); }

void PictureBox::Print(std::string_view text, bool endLine) {
  SyncArea();
  const QString piece = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  const QPointF at = ToPixel(curX_, curY_);
  if (!piece.isEmpty() && Drawable(at)) {
    QPainter p(&image_);
    p.setFont(font_);
    p.setPen(fore_);
    p.drawText(QPointF(at.x(), at.y() + kBaselineEm * PixelSize()), piece);
    update();
  }
  openLine_ += piece;
  lineOpen_ = true;
  if (endLine) {
    lines_.append(openLine_);
    openLine_.clear();
    lineOpen_ = false;
    curX_ = scaleLeft_;
    curY_ += TextHeight();
  } else {
    curX_ += TextWidth(text);
  }
  TextChanged();
}

void PictureBox::SetScaleTwips() {
  twips_ = true;
  SyncArea();
}

// A zero or non-finite extent is refused, as the classic surface refused it; the scale stays.
void PictureBox::SetScaleWidth(double w) {
  SyncArea();
  if (w == 0 || !std::isfinite(w)) return;
  twips_ = false;
  scaleWidth_ = w;
}

void PictureBox::SetScaleHeight(double h) {
  SyncArea();
  if (h == 0 || !std::isfinite(h)) return;
  twips_ = false;
  scaleHeight_ = h;
}

void PictureBox::SetScaleTop(double t) {
  SyncArea();
  if (!std::isfinite(t)) return;
  twips_ = false;
  scaleTop_ = t;
}

void PictureBox::SetScaleLeft(double l) {
  SyncArea();
  if (!std::isfinite(l)) return;
  twips_ = false;
  scaleLeft_ = l;
}

void PictureBox::SetLineWidth(int pixels) {
  if (pixels >= 1 && pixels <= 1000) lineWidth_ = pixels;
}

void PictureBox::Line(double x1, double y1, double x2, double y2) {
  SyncArea();
  const QPointF a = ToPixel(x1, y1);
  const QPointF b = ToPixel(x2, y2);
  if (Drawable(a) && Drawable(b)) {
    QPainter p(&image_);
    p.setPen(QPen(fore_, lineWidth_, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(a, b);
    update();
  }
  if (std::isfinite(x2) && std::isfinite(y2)) {
    curX_ = x2;
    curY_ = y2;
  }
}

void PictureBox::Dot(double x, double y, Rgb c) {
  SyncArea();
  const QPointF at = ToPixel(x, y);
  if (Drawable(at)) {
    if (lineWidth_ <= 1) {
      // One pixel: the one that holds the point.
      const QPoint px(static_cast<int>(std::floor(at.x())), static_cast<int>(std::floor(at.y())));
      if (image_.rect().contains(px)) image_.setPixelColor(px, ToColor(c));
    } else {
      QPainter p(&image_);
      p.setPen(Qt::NoPen);
      p.setBrush(ToColor(c));
      const double r = lineWidth_ / 2.0;
      p.drawEllipse(at, r, r);
    }
    update();
  }
  if (std::isfinite(x) && std::isfinite(y)) {
    curX_ = x;
    curY_ = y;
  }
}

double PictureBox::TextWidth(std::string_view text) const {
  const QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  const QFontMetricsF fm(font_, &image_);
  return fm.horizontalAdvance(s) / PixelsPerUnitX();
}

double PictureBox::TextHeight() const { return kLineEm * PixelSize() / PixelsPerUnitY(); }

// The image counts 96 dots per inch.
double PictureBox::PixelSize() const { return font_.pointSizeF() * 96.0 / 72.0; }

void PictureBox::SetCurrentX(double x) {
  if (std::isfinite(x)) curX_ = x;
}

void PictureBox::SetCurrentY(double y) {
  if (std::isfinite(y)) curY_ = y;
}

void PictureBox::SetFontSize(double points) {
  if (std::isfinite(points) && points >= 1 && points <= 500) font_.setPointSizeF(points);
}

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
