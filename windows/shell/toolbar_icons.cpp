/*
 * Loads the numbered toolbar PNG resources as icons. Each is tagged with the picture scale so it
 * shows at its logical size.
 */
#include "windows/shell/toolbar_icons.h"

#include <QPixmap>

#include "windows/shell/toolbar_pictures.h"

namespace tessavar {

QIcon ToolbarIcon(int picture) {
  if (picture < 1 || picture > kToolbarPictures) return QIcon();
  QPixmap pixmap(QStringLiteral(":/toolbar/%1.png").arg(picture));
  if (pixmap.isNull()) return QIcon();
  pixmap.setDevicePixelRatio(kToolbarPictureScale);
  return QIcon(pixmap);
}

}  // namespace tessavar
