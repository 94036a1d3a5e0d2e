/*
 * Shows the help pages from the help folder in one shared window. OpenHelpFile reuses that window
 * while it is open and loads the requested page into it. Once the window is closed it is deleted,
 * and the next call builds a new one.
 */
#include "windows/platform/help_viewer.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "windows/platform/program_folder.h"

namespace tessavar {

HelpViewer::HelpViewer(QWidget* parent) : QWidget(parent, Qt::Window), browser_(new QTextBrowser(this)) {
  setObjectName(QStringLiteral("HelpViewer"));
  setWindowTitle(QStringLiteral("Tessavar 帮助"));
  setAttribute(Qt::WA_DeleteOnClose);
  browser_->setObjectName(QStringLiteral("HelpText"));
  browser_->setOpenExternalLinks(true);
  // Relative links and images inside a page resolve against the help folder.
  browser_->setSearchPaths({HelpFolder()});
  browser_->setFont(ChineseFont(11));
  browser_->setAccessibleName(QStringLiteral("帮助内容"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(browser_);
  resize(760, 640);
}

void HelpViewer::ShowPage(const QString& page) {
  const QString path = QDir(HelpFolder()).filePath(page);
  if (QFileInfo::exists(path)) {
    browser_->setSource(QUrl::fromLocalFile(path));
  } else {
    // A missing page is reported inside the window, with its path in native separators.
    browser_->setPlainText(QStringLiteral("找不到帮助文件：%1").arg(QDir::toNativeSeparators(path)));
  }
}

HelpViewer* OpenHelpFile(QWidget*, const QString& page) {
  // The QPointer becomes null when WA_DeleteOnClose deletes the window. The parent argument is
  // unused, so the viewer is a top-level window with no owner.
  static QPointer<HelpViewer> viewer;
  if (!viewer) viewer = new HelpViewer;
  viewer->ShowPage(page);
  viewer->show();
  viewer->raise();
  viewer->activateWindow();
  return viewer;
}

}  // namespace tessavar
