// Outline of an armature slot with the names of its dimensions, as drawn above each column of the
// slot-dimension frame.
#pragma once

#include <QWidget>

#include "engine/motor_design.h"

namespace tessavar {

class SlotPicture : public QWidget {
  Q_OBJECT

 public:
  SlotPicture(SlotShape shape, QWidget* parent = nullptr);
  SlotShape shape() const { return shape_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  SlotShape shape_;
};

}  // namespace tessavar
