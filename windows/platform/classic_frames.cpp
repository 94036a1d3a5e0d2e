#include "windows/platform/classic_frames.h"

#include <QApplication>
#include <QGroupBox>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOption>

namespace tessavar {

namespace {

// The application's style, except that a frame with a caption has its border line through the middle
// of the caption (broken where the caption stands) instead of a whole text height below its top, as
// the Fusion style draws it. Other styles draw their frames as they do.
class ClassicFrameStyle : public QProxyStyle {
 public:
  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
    const auto* frame = qobject_cast<const QGroupBox*>(widget);
    const bool fusion = baseStyle()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) == 0;
    if (element != PE_FrameGroupBox || !frame || frame->title().isEmpty() || !fusion) {
      QProxyStyle::drawPrimitive(element, option, painter, widget);
      return;
    }
    // Fusion puts the line max(indicator, text height) + 2 pixels down from the rectangle's top;
    // the rectangle is raised so that the line lands at half the text height.
    const QFontMetrics& metrics = option->fontMetrics;
    const int fusionTop = std::max(pixelMetric(PM_ExclusiveIndicatorHeight, option, widget), metrics.height()) + 2;
    if (const auto* frameOption = qstyleoption_cast<const QStyleOptionFrame*>(option)) {
      QStyleOptionFrame copy(*frameOption);
      copy.rect.setTop(option->rect.top() + metrics.height() / 2 - fusionTop);
      const QRect caption(option->rect.left(), option->rect.top(),
                          metrics.horizontalAdvance(frame->title().remove(QLatin1Char('&'))) + 4, metrics.height());
      painter->save();
      painter->setClipRegion(QRegion(option->rect) - QRegion(caption));
      QProxyStyle::drawPrimitive(element, &copy, painter, widget);
      painter->restore();
      return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
  }
};

QStyle* FrameStyle() {
  // One per application, owned by it; made again should a later application replace it.
  static QPointer<QStyle> style;
  if (!style) {
    style = new ClassicFrameStyle;
    style->setParent(qApp);
  }
  return style;
}

}  // namespace

void UseClassicFrames(QWidget* window) {
  if (!window) return;
  for (QGroupBox* frame : window->findChildren<QGroupBox*>()) frame->setStyle(FrameStyle());
}

}  // namespace tessavar
