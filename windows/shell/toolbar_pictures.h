// The sixteen toolbar pictures of the main window as drawn in code. The build draws them once into
// PNG files (tessavar-toolbar-pictures) that the program carries as resources, so that the program
// does not paint them at each start; ToolbarIcon (toolbar_icons.h) gives them to the toolbar.
#pragma once

#include <QImage>
#include <QSize>

namespace tessavar {

inline constexpr int kToolbarPictures = 16;
// A picture as the toolbar shows it, pixels; it is drawn at kToolbarPictureScale times that size, so
// that it stays sharp on high-dpi screens.
inline constexpr QSize kToolbarPictureSize(24, 23);
inline constexpr int kToolbarPictureScale = 2;

// Picture n (1 to kToolbarPictures): open, save, font, print, type selection, lamination, end ring,
// winding, calculator, wire gauge, slot fill, data manager, documents, author, help, exit. Its device
// pixel ratio is kToolbarPictureScale. A null image for other n.
QImage DrawToolbarPicture(int picture);

}  // namespace tessavar
