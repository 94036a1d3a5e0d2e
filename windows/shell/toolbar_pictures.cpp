/*
 * Paints the toolbar pictures in code, with one small drawing function per picture number. Each
 * function draws in a 24 × 23 logical grid using the shared colour constants. DrawToolbarPicture
 * creates a transparent image enlarged by kToolbarPictureScale and scales its painter to match. It
 * sets a thin ink pen and calls the chosen function, which sets its own brushes and any other pen.
 */
#include "windows/shell/toolbar_pictures.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace tessavar {

namespace {

// The second shades come from these colours through darker() and lighter(). For example, the open
// folder's back is kYellow.darker(115).
const QColor kInk(40, 40, 40);
const QColor kBlue(40, 90, 170);
const QColor kCopper(190, 110, 40);
const QColor kSteel(150, 160, 175);
const QColor kPaper(250, 250, 245);
const QColor kYellow(235, 190, 60);
const QColor kGreen(50, 140, 70);
const QColor kRed(190, 40, 40);

void Open(QPainter& p) {
  p.setBrush(kYellow.darker(115));
  p.drawRect(QRectF(2, 5, 17, 13));
  p.setBrush(kYellow);
  p.drawPolygon(QPolygonF({{2, 18}, {6, 9}, {22, 9}, {19, 18}}));
}

void Save(QPainter& p) {
  p.setBrush(kBlue);
  p.drawRoundedRect(QRectF(3, 2, 18, 19), 1.5, 1.5);
  p.setBrush(kPaper);
  p.drawRect(QRectF(6, 2, 12, 7));
  p.setBrush(kSteel);
  p.drawRect(QRectF(7, 13, 10, 8));
}

void Font(QPainter& p) {
  QFont font(QStringLiteral("DejaVu Serif"));
  font.setPixelSize(19);
  font.setBold(true);
  p.setFont(font);
  p.setPen(kBlue);
  p.drawText(QRectF(0, 0, 24, 23), Qt::AlignCenter, QStringLiteral("A"));
  // Text is painted with the pen colour, not the brush, so the red underline needs its own 2-unit
  // pen.
  p.setPen(QPen(kRed, 2));
  p.drawLine(QPointF(4, 21), QPointF(20, 21));
}

void Print(QPainter& p) {
  p.setBrush(kPaper);
  p.drawRect(QRectF(6, 2, 12, 7));
  p.setBrush(kSteel);
  p.drawRoundedRect(QRectF(2, 8, 20, 9), 1.5, 1.5);
  p.setBrush(kPaper);
  p.drawRect(QRectF(6, 14, 12, 7));
  p.drawLine(QPointF(8, 17), QPointF(16, 17));
}

void Motor(QPainter& p) {
  p.setBrush(kSteel);
  p.drawRoundedRect(QRectF(2, 6, 14, 12), 2, 2);
  p.drawRect(QRectF(16, 11, 5, 2));
}

void Selection(QPainter& p) {
  Motor(p);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(kBlue, 2));
  p.drawEllipse(QPointF(14, 10), 5, 5);
  p.drawLine(QPointF(18, 14), QPointF(22, 19));
}

void Lamination(QPainter& p) {
  QPainterPath disc;
  disc.addEllipse(QPointF(12, 11.5), 10, 10);
  // Eight slot holes are cut at 45° steps, 7 units from the centre. For example, i = 2 gives a =
  // π/2 and a hole at (12, 18.5). A y of 11.5 is the middle of the 23-unit height.
  for (int i = 0; i < 8; ++i) {
    const double a = i * M_PI / 4;
    QPainterPath slot;
    slot.addEllipse(QPointF(12 + 7 * std::cos(a), 11.5 + 7 * std::sin(a)), 1.8, 1.8);
    disc = disc.subtracted(slot);
  }
  QPainterPath hole;
  hole.addEllipse(QPointF(12, 11.5), 2.5, 2.5);
  p.setBrush(kSteel);
  p.drawPath(disc.subtracted(hole));
}

void EndRing(QPainter& p) {
  QPainterPath ring;
  ring.addEllipse(QPointF(12, 11.5), 10, 10);
  QPainterPath inner;
  inner.addEllipse(QPointF(12, 11.5), 6, 6);
  p.setBrush(kCopper);
  p.drawPath(ring.subtracted(inner));
}

void Winding(QPainter& p) {
  p.setBrush(kSteel);
  p.drawRect(QRectF(9, 2, 6, 19));
  p.setPen(QPen(kCopper, 2.2));
  // drawArc angles are in sixteenths of a degree, so a 180° start with a 180° span gives the lower
  // half of each ellipse. The five turns sit at y = 3, 6.6, 10.2, 13.8 and 17.4.
  for (int i = 0; i < 5; ++i) p.drawArc(QRectF(5, 3 + i * 3.6, 14, 4), 180 * 16, 180 * 16);
  p.drawLine(QPointF(5, 4), QPointF(2, 2));
  p.drawLine(QPointF(19, 20), QPointF(22, 22));
}

void Calculator(QPainter& p) {
  p.setBrush(kSteel.darker(120));
  p.drawRoundedRect(QRectF(4, 1, 16, 21), 2, 2);
  p.setBrush(QColor(200, 230, 200));
  p.drawRect(QRectF(6, 3, 12, 5));
  p.setBrush(kPaper);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) p.drawRect(QRectF(6 + c * 4.2, 10 + r * 3.9, 3, 2.6));
}

void WireGauge(QPainter& p) {
  p.setBrush(kCopper);
  p.drawEllipse(QPointF(12, 11.5), 6, 6);
  p.setPen(QPen(kInk, 1.3));
  p.drawLine(QPointF(1, 11.5), QPointF(5, 11.5));
  p.drawLine(QPointF(19, 11.5), QPointF(23, 11.5));
  p.drawLine(QPointF(5, 11.5), QPointF(3, 9.5));
  p.drawLine(QPointF(5, 11.5), QPointF(3, 13.5));
  p.drawLine(QPointF(19, 11.5), QPointF(21, 9.5));
  p.drawLine(QPointF(19, 11.5), QPointF(21, 13.5));
}

void SlotFill(QPainter& p) {
  p.setBrush(kSteel);
  p.drawRect(QRectF(2, 2, 20, 19));
  p.setBrush(kPaper);
  // The slot outline is painted in paper colour over the steel. Six copper wires, two across and
  // three down, then fill it.
  p.drawPolygon(QPolygonF({{10, 2}, {14, 2}, {14, 4}, {18, 7}, {15, 20}, {9, 20}, {6, 7}, {10, 4}}));
  p.setBrush(kCopper);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 2; ++c) p.drawEllipse(QPointF(10.5 + c * 3, 10 + r * 3.3), 1.4, 1.4);
}

void Database(QPainter& p) {
  p.setBrush(kGreen);
  p.drawRect(QRectF(4, 5, 16, 14));
  p.setBrush(kGreen.lighter(140));
  p.drawEllipse(QRectF(4, 2, 16, 6));
  p.setBrush(Qt::NoBrush);
  // The two lower-half arcs mark the cylinder's bands, and NoBrush keeps them from filling.
  p.drawArc(QRectF(4, 8, 16, 6), 180 * 16, 180 * 16);
  p.drawArc(QRectF(4, 13, 16, 6), 180 * 16, 180 * 16);
}

void Documents(QPainter& p) {
  p.setBrush(kRed);
  p.drawRect(QRectF(4, 2, 15, 19));
  p.setBrush(kPaper);
  p.drawRect(QRectF(7, 5, 9, 4));
}

void Author(QPainter& p) {
  p.setBrush(kYellow);
  p.drawEllipse(QPointF(12, 7), 4.5, 4.5);
  p.setBrush(kBlue);
  // The chord is the top half of an ellipse that reaches below the 23-unit image, so only the
  // shoulders show.
  p.drawChord(QRectF(3, 13, 18, 16), 0, 180 * 16);
}

void Help(QPainter& p) {
  p.setBrush(kBlue);
  p.drawEllipse(QPointF(12, 11.5), 10, 10);
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(15);
  font.setBold(true);
  p.setFont(font);
  p.setPen(Qt::white);
  p.drawText(QRectF(2, 1.5, 20, 20), Qt::AlignCenter, QStringLiteral("?"));
}

void Exit(QPainter& p) {
  p.setBrush(kCopper.darker(130));
  p.drawRect(QRectF(4, 2, 11, 19));
  p.setPen(QPen(kRed, 2.2));
  p.drawLine(QPointF(11, 11.5), QPointF(22, 11.5));
  p.drawLine(QPointF(22, 11.5), QPointF(18, 8));
  p.drawLine(QPointF(22, 11.5), QPointF(18, 15));
}

}  // namespace

QImage DrawToolbarPicture(int picture) {
  using Draw = void (*)(QPainter&);
  // The entries follow picture numbers 1 to 16 from the icon header, so picture n calls draws[n -
  // 1].
  static const Draw draws[kToolbarPictures] = {Open,      Save,   Font,      Print,      Selection, Lamination,
                                               EndRing,   Winding, Calculator, WireGauge, SlotFill,  Database,
                                               Documents, Author, Help,      Exit};
  if (picture < 1 || picture > kToolbarPictures) return QImage();
  QImage image(kToolbarPictureSize * kToolbarPictureScale, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Scaling lets every drawing use logical units. The device pixel ratio then shows the larger
    // image at logical size.
    p.scale(kToolbarPictureScale, kToolbarPictureScale);
    p.setPen(QPen(kInk, 1));
    draws[picture - 1](p);
  }
  image.setDevicePixelRatio(kToolbarPictureScale);
  return image;
}

}  // namespace tessavar
