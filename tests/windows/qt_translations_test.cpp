// Qt's own texts in Chinese: the standard dialogs' words come from Qt's Chinese file, and the type
// column of the file dialogs, which that file lacks, from the program.
#include <gtest/gtest.h>

#include <QAbstractFileIconProvider>
#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include "windows/platform/qt_translations.h"

namespace tessavar {
namespace {

TEST(QtTranslations, StandardDialogsSpeakChinese) {
  QTemporaryDir folder;
  const QAbstractFileIconProvider icons;
  ASSERT_EQ(icons.type(QFileInfo(folder.path())), QStringLiteral("Folder")) << "English before";
  {
    const ChineseQtTexts chinese;
    ASSERT_TRUE(chinese.loaded()) << "qtbase_zh_CN.qm missing: install qt6-translations-l10n";
    const struct {
      const char* context;
      const char* source;
      const char* chinese;
    } cases[] = {
        {"QFileDialog", "Look in:", "查找范围："},
        {"QFileDialog", "&Open", "打开(&O)"},
        {"QAbstractFileIconProvider", "Folder", "文件夹"},
        {"QAbstractFileIconProvider", "%1 File", "%1 文件"},
    };
    for (const auto& c : cases)
      EXPECT_EQ(QCoreApplication::translate(c.context, c.source), QString::fromUtf8(c.chinese)) << c.source;
    EXPECT_EQ(icons.type(QFileInfo(folder.path())), QStringLiteral("文件夹"));
  }
  EXPECT_EQ(icons.type(QFileInfo(folder.path())), QStringLiteral("Folder")) << "removed again";
}

}  // namespace
}  // namespace tessavar
