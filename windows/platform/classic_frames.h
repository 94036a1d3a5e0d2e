// Frames (group boxes) drawn as the classic windows drew them: the border line runs through the
// middle of the caption, so that the first row of controls, placed a row's height below the frame's
// top, stands clear of the border whatever the caption font's height.
#pragma once

class QWidget;

namespace tessavar {

// Gives every frame inside window the classic caption placement.
void UseClassicFrames(QWidget* window);

}  // namespace tessavar
