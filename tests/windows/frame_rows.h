// Whether the rows of controls in a window's frames stand clear of the frames' top border lines, as
// the window actually draws them.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLineEdit>

namespace tessavar::fixtures {

// The frame's top border in the window's picture, from the frame's top: the first pixel row that
// differs from the frame's top row, in a column just inside its right border (away from the caption).
inline int FrameTopLine(const QImage& window, QWidget* windowWidget, QGroupBox* frame) {
  const QPoint origin = frame->mapTo(windowWidget, QPoint(0, 0));
  const int x = origin.x() + frame->width() - 4;
  const QColor back = window.pixelColor(x, origin.y());
  for (int y = 1; y < frame->height(); ++y)
    if (window.pixelColor(x, origin.y() + y) != back) return y;
  return frame->height();
}

// Every box, list and option directly in one of the window's shown frames starts below the top line.
inline void ExpectRowsClearOfFrameBorders(QWidget* window) {
  const QImage picture = window->grab().toImage();
  int frames = 0;
  for (QGroupBox* frame : window->findChildren<QGroupBox*>()) {
    if (!frame->isVisibleTo(window)) continue;  // on a tab page not in front
    const int line = FrameTopLine(picture, window, frame);
    for (QWidget* child : frame->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      if (!qobject_cast<QLineEdit*>(child) && !qobject_cast<QComboBox*>(child) && !qobject_cast<QAbstractButton*>(child))
        continue;
      EXPECT_GT(child->y(), line + 1) << frame->objectName().toStdString() << " / " << child->objectName().toStdString();
    }
    ++frames;
  }
  EXPECT_GT(frames, 0);
}

}  // namespace tessavar::fixtures
