// The sixteen toolbar pictures of the main window (24 × 23 pixels, sharp on high-dpi screens), drawn
// by the build (toolbar_pictures.h) and carried as resources.
#pragma once

#include <QIcon>

namespace tessavar {

// Picture n (1 to 16): open, save, font, print, type selection, lamination, end ring, winding,
// calculator, wire gauge, slot fill, data manager, documents, author, help, exit. A null icon for
// other n.
QIcon ToolbarIcon(int picture);

}  // namespace tessavar
