#include "windows/platform/accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>

#include "windows/platform/picture_box.h"

namespace tessavar {

namespace {

// The picture box as static text: its lines since the last clear, joined by line feeds.
class PictureBoxAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
 public:
  explicit PictureBoxAccessible(PictureBox* box) : QAccessibleWidget(box, QAccessible::StaticText) {}

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value) return All();
    return QAccessibleWidget::text(t);
  }

  // Read-only text: no selection, the caret at the start.
  void selection(int, int* start, int* end) const override { *start = *end = 0; }
  int selectionCount() const override { return 0; }
  void addSelection(int, int) override {}
  void removeSelection(int) override {}
  void setSelection(int, int, int) override {}
  int cursorPosition() const override { return 0; }
  void setCursorPosition(int) override {}
  QString text(int start, int end) const override {
    const QString all = All();
    if (end < 0 || end > all.size()) end = all.size();
    start = qBound(0, start, end);
    return all.mid(start, end - start);
  }
  int characterCount() const override { return All().size(); }
  QRect characterRect(int) const override { return {}; }
  int offsetAtPoint(const QPoint&) const override { return -1; }
  void scrollToSubstring(int, int) override {}
  QString attributes(int offset, int* start, int* end) const override {
    *start = *end = offset;
    return {};
  }

 private:
  QString All() const { return static_cast<PictureBox*>(widget())->Lines().join(QLatin1Char('\n')); }
};

QAccessibleInterface* Factory(const QString& className, QObject* object) {
  auto* widget = qobject_cast<QWidget*>(object);
  if (!widget) return nullptr;
  if (auto* box = qobject_cast<PictureBox*>(widget)) return new PictureBoxAccessible(box);
  // The program's own top-level windows (FrmInData, FrmVice, FrmShuju, FrmChaXun) are plain widgets,
  // which assistive tools would otherwise not announce as windows.
  if (widget->isWindow() && className.startsWith(QLatin1String("tessavar::Frm"))) {
    return new QAccessibleWidget(widget, QAccessible::Window);
  }
  return nullptr;
}

}  // namespace

void InstallAccessibility() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  QAccessible::installFactory(Factory);
}

}  // namespace tessavar
