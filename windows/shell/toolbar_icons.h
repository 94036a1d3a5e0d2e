// The sixteen toolbar pictures of the main window, drawn in code (24 × 23 pixels, sharp on high-dpi
// screens).
#pragma once

#include <QIcon>

namespace tessavar {

// Picture n (1 to 16): open, save, font, print, type selection, lamination, end ring, winding,
// calculator, wire gauge, slot fill, data manager, documents, author, help, exit.
QIcon ToolbarIcon(int picture);

}  // namespace tessavar
