// Test program of the windows: one QApplication for every widget test. Runs offscreen unless a
// platform is chosen from outside. After every test no top-level window may be left open.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include "windows/platform/accessibility.h"
#include "windows/platform/program_folder.h"

namespace {

// Fails the test that leaves a top-level window behind, naming the windows, and closes them so
// that the next test starts from none. Windows deleted later (deleteLater, close with
// WA_DeleteOnClose) are gone once the deferred deletions have run.
class NoWindowLeftOpen : public ::testing::EmptyTestEventListener {
  void OnTestEnd(const ::testing::TestInfo&) override {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const QWidgetList windows = QApplication::topLevelWidgets();
    if (windows.isEmpty()) return;
    QStringList names;
    for (QWidget* w : windows) {
      names << QStringLiteral("%1 \"%2\"%3")
                   .arg(QString::fromUtf8(w->metaObject()->className()), w->objectName(),
                        w->isVisible() ? QStringLiteral(" (shown)") : QString());
    }
    ADD_FAILURE() << "top-level windows left open: " << names.join(QStringLiteral(", ")).toStdString();
    QList<QPointer<QWidget>> left;
    for (QWidget* w : windows) left << w;
    for (const QPointer<QWidget>& w : left) {
      if (w && !w->parentWidget()) delete w.data();  // a child window goes with its parent
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QApplication::setApplicationName("Tessavar");
  tessavar::UseChineseFontThroughout();  // as the program does
  tessavar::InstallAccessibility();
  ::testing::InitGoogleTest(&argc, argv);
  // Appended after the result printer, so it runs before the printer reports the test's end.
  ::testing::UnitTest::GetInstance()->listeners().Append(new NoWindowLeftOpen);
  return RUN_ALL_TESTS();
}
