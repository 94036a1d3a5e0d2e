/*
 * Draws a fixed picture of one slot shape in a 110 × 110 unit space scaled to the widget: steel
 * with the slot cut out, then dimension lines with arrows and italic labels. paintEvent picks the
 * drawing from the shape given to the constructor; SlotShape::None leaves only the white
 * background and grey frame. All coordinates are constants, so the picture names the dimensions
 * but does not show their values.
 */
#include "windows/design/slot_picture.h"

#include <QPainter>
#include <QPainterPath>

namespace tessavar {

namespace {

// Drawing space: 110 × 110 units, scaled to the widget.
constexpr double kSize = 110;
const QColor kOutline(0, 0, 0);
const QColor kDimension(0, 0, 170);
const QColor kSteel(205, 210, 220);

// Draws two 3.5-unit strokes from the tip, 25° either side of the direction toward from.
void Arrow(QPainter& p, QPointF tip, QPointF from) {
  const QLineF back(tip, from);
  QLineF a = back;
  a.setLength(3.5);
  QLineF l = a, r = a;
  l.setAngle(a.angle() + 25);
  r.setAngle(a.angle() - 25);
  p.drawLine(l);
  p.drawLine(r);
}

// A dimension between two points with arrows at both ends.
void Dim(QPainter& p, QPointF a, QPointF b) {
  p.drawLine(a, b);
  Arrow(p, a, b);
  Arrow(p, b, a);
}

// The 40 × 14 text box is centred on at; AlignLeft puts its left edge at at, AlignRight its right
// edge.
void Label(QPainter& p, QPointF at, const QString& text, Qt::Alignment align = Qt::AlignCenter) {
  const QRectF box(at.x() - 20, at.y() - 7, 40, 14);
  QRectF r = box;
  if (align & Qt::AlignLeft) r.moveLeft(at.x());
  if (align & Qt::AlignRight) r.moveRight(at.x());
  // Only the horizontal flags are kept; text is always centred vertically.
  p.drawText(r, static_cast<int>((align & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter), text);
}

// Lamination steel with the slot cut out of it; the rotor surface is at the top.
void Steel(QPainter& p, const QPainterPath& slot) {
  QPainterPath steel;
  // The steel runs from y = 14 (rotor surface) to y = 108, with 2 units of margin at the sides.
  steel.addRect(2, 14, kSize - 4, kSize - 16);
  p.setPen(Qt::NoPen);
  p.setBrush(kSteel);
  // Subtracting the slot leaves it white inside the steel.
  p.drawPath(steel.subtracted(slot));
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(kOutline, 1.4));
  p.drawPath(slot);
  // The surface line stops at x = 49 and starts again at x = 61, leaving the 12-unit opening that
  // W20 measures.
  p.drawLine(QPointF(2, 14), QPointF(49, 14));
  p.drawLine(QPointF(61, 14), QPointF(kSize - 2, 14));
}

void DrawPear(QPainter& p) {
  // Opening 12 wide and 8 deep, shoulder to W21 (40 wide), sides down to the bottom round r23.
  QPainterPath slot;
  slot.moveTo(49, 14);
  slot.lineTo(49, 22);
  slot.lineTo(35, 30);
  slot.lineTo(45, 86);
  // The circle of radius 10 centred at (55, 87) is swept from its left point through its bottom at
  // y = 97, which is where d24 ends.
  slot.arcTo(QRectF(45, 77, 20, 20), 180, 180);
  slot.lineTo(75, 30);
  slot.lineTo(61, 22);
  slot.lineTo(61, 14);
  slot.closeSubpath();
  Steel(p, slot);
  p.setPen(QPen(kDimension, 0.8));
  Dim(p, {49, 8}, {61, 8});
  Label(p, {64, 7}, "W20", Qt::AlignLeft);
  Dim(p, {36, 34}, {74, 34});
  Label(p, {55, 42}, "W21");
  Dim(p, {55, 87}, {62, 93});
  Label(p, {55, 78}, "r23");
  Dim(p, {42, 14}, {42, 22});
  Label(p, {40, 18}, "d20", Qt::AlignRight);
  Dim(p, {88, 22}, {88, 97});
  p.drawLine(QPointF(64, 97), QPointF(91, 97));
  Label(p, {90, 60}, "d24", Qt::AlignLeft);
}

void DrawFlatBottom(QPainter& p) {
  // Opening, shoulder of depth d21 out to W21, straight sides down to the flat bottom W23.
  QPainterPath slot;
  slot.moveTo(49, 14);
  slot.lineTo(49, 22);
  slot.lineTo(33, 32);
  slot.lineTo(42, 92);
  slot.lineTo(68, 92);
  slot.lineTo(77, 32);
  slot.lineTo(61, 22);
  slot.lineTo(61, 14);
  slot.closeSubpath();
  Steel(p, slot);
  p.setPen(QPen(kDimension, 0.8));
  Dim(p, {49, 8}, {61, 8});
  Label(p, {64, 7}, "W20", Qt::AlignLeft);
  Dim(p, {34, 37}, {76, 37});
  Label(p, {55, 45}, "W21");
  Dim(p, {43, 86}, {67, 86});
  Label(p, {55, 78}, "W23");
  Dim(p, {42, 14}, {42, 22});
  Label(p, {40, 17}, "d20", Qt::AlignRight);
  Dim(p, {24, 22}, {24, 32});
  p.drawLine(QPointF(21, 32), QPointF(33, 32));
  Label(p, {22, 29}, "d21", Qt::AlignRight);
  Dim(p, {88, 32}, {88, 92});
  p.drawLine(QPointF(70, 92), QPointF(91, 92));
  Label(p, {90, 62}, "d24", Qt::AlignLeft);
}

void DrawCircular(QPainter& p) {
  // Opening, then a round slot of radius r21.
  QPainterPath slot;
  slot.moveTo(49, 14);
  slot.lineTo(49, 25.5);
  // The circle centred at (55, 49) has radius 25, matching the r21 line from (55, 49) to (72.7,
  // 66.7), which is about 25.0 long.
  slot.arcTo(QRectF(30, 24, 50, 50), 103.9, -(360 - 2 * 13.9));
  slot.lineTo(61, 14);
  slot.closeSubpath();
  Steel(p, slot);
  p.setPen(QPen(kDimension, 0.8));
  Dim(p, {49, 8}, {61, 8});
  Label(p, {64, 7}, "W20", Qt::AlignLeft);
  Dim(p, {42, 14}, {42, 25});
  Label(p, {40, 19}, "d20", Qt::AlignRight);
  Dim(p, {55, 49}, {72.7, 66.7});
  p.drawEllipse(QPointF(55, 49), 1.2, 1.2);
  Label(p, {55, 58}, "r21", Qt::AlignRight);
}

}  // namespace

SlotPicture::SlotPicture(SlotShape shape, QWidget* parent) : QWidget(parent), shape_(shape) {
  // paintEvent fills every pixel itself, so Qt need not erase the widget first.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void SlotPicture::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::white);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  // The two axes scale separately: a 220 × 165 widget gives factors 2 and 1.5, stretching the
  // picture.
  p.scale(width() / kSize, height() / kSize);
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(9);
  font.setItalic(true);
  p.setFont(font);
  switch (shape_) {
    case SlotShape::Pear: DrawPear(p); break;
    case SlotShape::FlatBottom: DrawFlatBottom(p); break;
    case SlotShape::Circular: DrawCircular(p); break;
    case SlotShape::None: break;
  }
  // The frame is drawn in widget pixels; adjusting by -1 keeps the right and bottom lines inside
  // the widget.
  p.resetTransform();
  p.setPen(QColor(128, 128, 128));
  p.drawRect(rect().adjusted(0, 0, -1, -1));
}

}  // namespace tessavar
