// Qt's own texts (the file dialogs, the standard buttons) in Chinese, like the rest of the program.
#pragma once

#include <QTranslator>
#include <memory>
#include <vector>

namespace tessavar {

// Qt's Chinese translation (qtbase_zh_CN.qm from Qt's translations folder, Debian package
// qt6-translations-l10n) and the few texts it lacks (the type column of the file dialogs).
// Installed on construction, removed on destruction; loaded() says whether Qt's file was found.
class ChineseQtTexts {
 public:
  ChineseQtTexts();
  ~ChineseQtTexts();
  ChineseQtTexts(const ChineseQtTexts&) = delete;
  ChineseQtTexts& operator=(const ChineseQtTexts&) = delete;

  bool loaded() const { return loaded_; }

 private:
  std::vector<std::unique_ptr<QTranslator>> translators_;
  bool loaded_ = false;
};

}  // namespace tessavar
