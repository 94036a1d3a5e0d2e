// The help viewer: one window of HTML help pages, opened at the page of the window that asks.
#pragma once

#include <QString>
#include <QWidget>

class QTextBrowser;

namespace tessavar {

class HelpViewer : public QWidget {
  Q_OBJECT

 public:
  explicit HelpViewer(QWidget* parent = nullptr);
  void ShowPage(const QString& page);
  QTextBrowser* Browser() const { return browser_; }

 private:
  QTextBrowser* browser_;
};

// Opens the help page (e.g. "input.html") for a window; returns the viewer it shows. A missing page
// is reported inside the viewer.
HelpViewer* OpenHelpFile(QWidget* window, const QString& page);

}  // namespace tessavar
