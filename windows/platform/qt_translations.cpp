#include "windows/platform/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>

namespace tessavar {

namespace {

// Texts Qt's Chinese file does not hold (Qt 6.4 moved them to a context it has no entries for yet).
class MissingQtTexts : public QTranslator {
 public:
  bool isEmpty() const override { return false; }
  QString translate(const char* context, const char* source, const char* disambiguation, int n) const override {
    Q_UNUSED(disambiguation);
    Q_UNUSED(n);
    if (qstrcmp(context, "QAbstractFileIconProvider") != 0 || !source) return {};
    // The type column of the file dialogs.
    static const struct {
      const char* source;
      const char* chinese;
    } kTexts[] = {
        {"Folder", "文件夹"}, {"Drive", "驱动器"}, {"File", "文件"}, {"Shortcut", "快捷方式"}, {"%1 File", "%1 文件"},
    };
    for (const auto& text : kTexts)
      if (qstrcmp(source, text.source) == 0) return QString::fromUtf8(text.chinese);
    return {};
  }
};

}  // namespace

ChineseQtTexts::ChineseQtTexts() {
  auto qt = std::make_unique<QTranslator>();
  loaded_ = qt->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
  if (loaded_) translators_.push_back(std::move(qt));
  translators_.push_back(std::make_unique<MissingQtTexts>());
  for (const auto& translator : translators_) QCoreApplication::installTranslator(translator.get());
}

ChineseQtTexts::~ChineseQtTexts() {
  for (const auto& translator : translators_) QCoreApplication::removeTranslator(translator.get());
}

}  // namespace tessavar
