// tessavar-bare-window: the yardstick of the desktop program's start-up. The least a Chinese desktop
// program shows: a main window with a menu and one line of Chinese in the program's CJK face.
// scripts/measure-start.sh times it beside tessavar, at 640 x 480 and, with --maximized, filling the
// screen as tessavar's main window does.
#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QScreen>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QMainWindow window;
  window.setWindowTitle(QStringLiteral("电机设计计算"));
  QMenu* file = window.menuBar()->addMenu(QStringLiteral("文件(&F)"));
  file->addAction(QStringLiteral("退出(&X)"), &app, &QApplication::quit);
  auto* label = new QLabel(QStringLiteral("永磁直流电动机设计计算"));
  label->setFont(QFont(QStringLiteral("Noto Serif CJK SC"), 12));
  window.setCentralWidget(label);
  if (QApplication::arguments().contains(QStringLiteral("--maximized"))) {
    // The whole screen also where no window manager maximizes (Xvfb).
    if (QScreen* screen = QGuiApplication::primaryScreen()) window.setGeometry(screen->availableGeometry());
    window.showMaximized();
  } else {
    window.resize(640, 480);
    window.show();
  }
  return QApplication::exec();
}
