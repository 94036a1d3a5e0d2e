// Test program of the windows: one QApplication for every widget test. Runs offscreen unless a
// platform is chosen from outside.
#include <gtest/gtest.h>

#include <QApplication>

#include "windows/platform/accessibility.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QApplication::setApplicationName("Tessavar");
  tessavar::InstallAccessibility();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
