#include "windows/painting/painter_surface.h"

#include <QString>
#include <algorithm>
#include <cmath>

namespace tessavar {

namespace {

// Points further out than this (in pixels) are not drawn: far off the surface, and beyond what the
// painter's integer rasteriser handles.
constexpr double kFarAway = 1e7;
// The layout assumes 96 dots per inch (9 points are 12 pixels) on every device.
constexpr double kPixelsPerPoint = 96.0 / 72.0;

QColor ToColor(Rgb c) { return QColor(c.r, c.g, c.b); }

bool Drawable(QPointF p) {
  return std::isfinite(p.x()) && std::isfinite(p.y()) && std::fabs(p.x()) < kFarAway &&
         std::fabs(p.y()) < kFarAway;
}

QString FromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

PainterSurface::PainterSurface(QPainter& painter, QSize size) : PainterSurface(size, Style{}) {
  painter_ = &painter;
}

PainterSurface::PainterSurface(QSize size, const Style& style)
    : size_(size.expandedTo(QSize(1, 1))), style_(style) {
  SetScaleTwips();
}

void PainterSurface::SetSize(QSize size) {
  size_ = size.expandedTo(QSize(1, 1));
  if (twips_) SetScaleTwips();
}

// Without a font device, a pixel size rather than a point size: a PDF or SVG device counts other
// dots per inch than an image, and the text must take the same room on all of them.
QFont PainterSurface::DeviceFont() const {
  // The serif CJK face that stands in for 宋体, as in the windows around the picture.
  QFont font(QStringLiteral("Noto Serif CJK SC"));
  font.setStyleHint(QFont::Serif);
  if (style_.fontDevice) {
    font.setPointSizeF(fontPoints_ * fontScale_);
  } else {
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(EmPixels()))));
  }
  return font;
}

QFontMetricsF PainterSurface::Metrics() const {
  return style_.fontDevice ? QFontMetricsF(DeviceFont(), style_.fontDevice) : QFontMetricsF(DeviceFont());
}

double PainterSurface::EmPixels() const { return fontPoints_ * kPixelsPerPoint * fontScale_; }

QPointF PainterSurface::ToPixel(double x, double y) const {
  return QPointF((x - scaleLeft_) * PixelsPerUnitX(), (y - scaleTop_) * PixelsPerUnitY());
}

void PainterSurface::Clear() {
  if (painter_) painter_->fillRect(QRect(QPoint(0, 0), size_), style_.back);
  curX_ = scaleLeft_;
  curY_ = scaleTop_;
}

Rgb PainterSurface::ForeColor() const {
  return Rgb{static_cast<uint8_t>(fore_.red()), static_cast<uint8_t>(fore_.green()),
             static_cast<uint8_t>(fore_.blue())};
}

void PainterSurface::SetForeColor(Rgb c) { fore_ = ToColor(c); }

void PainterSurface::Print(std::string_view text, bool endLine) {
  const QString piece = FromUtf8(text);
  const QPointF at = ToPixel(curX_, curY_);
  if (painter_ && !piece.isEmpty() && Drawable(at)) {
    const QFont font = DeviceFont();
    const double baseline = style_.lineEm > 0 ? style_.baselineEm * EmPixels() : Metrics().ascent();
    painter_->setFont(font);
    painter_->setPen(fore_);
    painter_->drawText(QPointF(at.x(), at.y() + baseline), piece);
  }
  if (endLine) {
    curX_ = scaleLeft_;
    curY_ += TextHeight();
  } else {
    curX_ += TextWidth(text);
  }
}

void PainterSurface::SetScaleTwips() {
  twips_ = true;
  scaleLeft_ = 0;
  scaleTop_ = 0;
  scaleWidth_ = size_.width() * kTwipsPerPixel;
  scaleHeight_ = size_.height() * kTwipsPerPixel;
}

// A zero or non-finite extent is refused and the scale stays, as on the classic picture box.
void PainterSurface::SetScaleWidth(double w) {
  if (w == 0 || !std::isfinite(w)) return;
  twips_ = false;
  scaleWidth_ = w;
}

void PainterSurface::SetScaleHeight(double h) {
  if (h == 0 || !std::isfinite(h)) return;
  twips_ = false;
  scaleHeight_ = h;
}

void PainterSurface::SetScaleTop(double t) {
  if (!std::isfinite(t)) return;
  twips_ = false;
  scaleTop_ = t;
}

void PainterSurface::SetScaleLeft(double l) {
  if (!std::isfinite(l)) return;
  twips_ = false;
  scaleLeft_ = l;
}

void PainterSurface::SetLineWidth(int pixels) {
  if (pixels >= 1 && pixels <= 1000) lineWidth_ = pixels;
}

void PainterSurface::Line(double x1, double y1, double x2, double y2) {
  const QPointF a = ToPixel(x1, y1);
  const QPointF b = ToPixel(x2, y2);
  if (painter_ && Drawable(a) && Drawable(b)) {
    painter_->setPen(QPen(fore_, lineWidth_, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter_->drawLine(a, b);
  }
  if (std::isfinite(x2) && std::isfinite(y2)) {
    curX_ = x2;
    curY_ = y2;
  }
}

void PainterSurface::Dot(double x, double y, Rgb c) {
  const QPointF at = ToPixel(x, y);
  if (painter_ && Drawable(at)) {
    if (lineWidth_ <= 1) {
      // One pixel: the one that holds the point.
      const QRect px(static_cast<int>(std::floor(at.x())), static_cast<int>(std::floor(at.y())), 1, 1);
      if (QRect(QPoint(0, 0), size_).contains(px)) painter_->fillRect(px, ToColor(c));
    } else {
      painter_->setPen(Qt::NoPen);
      painter_->setBrush(ToColor(c));
      const double r = lineWidth_ / 2.0;
      painter_->drawEllipse(at, r, r);
      painter_->setBrush(Qt::NoBrush);
    }
  }
  if (std::isfinite(x) && std::isfinite(y)) {
    curX_ = x;
    curY_ = y;
  }
}

double PainterSurface::TextWidth(std::string_view text) const {
  return Metrics().horizontalAdvance(FromUtf8(text)) / PixelsPerUnitX();
}

double PainterSurface::TextHeight() const {
  const double pixels = style_.lineEm > 0 ? style_.lineEm * EmPixels() : Metrics().height();
  return pixels / PixelsPerUnitY();
}

void PainterSurface::SetCurrentX(double x) {
  if (std::isfinite(x)) curX_ = x;
}

void PainterSurface::SetCurrentY(double y) {
  if (std::isfinite(y)) curY_ = y;
}

void PainterSurface::SetFontSize(double points) {
  if (std::isfinite(points) && points >= 1 && points <= 500) fontPoints_ = points;
}

}  // namespace tessavar
