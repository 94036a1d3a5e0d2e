// InputFrames: the frames of the design input window, shared with the data manager.
//
// FraEding, Frame2 (with its warning label) and FraD1 (with the magnet shape and material frames)
// go on the first tab page; FraImport(0), FraImport(1) and the slot frame FrmZhuanzipan (with the
// three slot pictures) on the second. Every caption, unit text, box, option, initial text, key
// filter and tool tip comes from one set of tables here. The frames only build and enable; what an
// option means to its window is up to the window, which connects to the options itself.
#pragma once

#include <QFont>
#include <QString>
#include <QStringList>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "windows/design/key_filters.h"
#include "windows/platform/twips.h"

class QComboBox;
class QRect;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QWidget;

namespace tessavar {

struct FrameLayout;

// The status-bar hint over the tabbed control of the input window and the data manager.
extern const QString kInputTabHint;

// A plain label on a frame or page that lets mouse moves reach the window behind it.
QLabel* MakeFrameLabel(const QString& text, QWidget* parent, const QRect& geometry, const QString& name = {});

class InputFrames {
 public:
  // The tab pages begin below the tab strip; twip positions on a page count from the tabbed control's top.
  static constexpr int kTabStrip = 22;

  // Builds the frames onto the two pages; font is the window's font (caption widths follow it).
  // fraD1Left is the left edge of FraD1 in twips.
  InputFrames(QWidget* page0, QWidget* page1, const QFont& font, int fraD1Left = 6360);

  // The 42 boxes by control name (TxtUn …); nullptr for any other name.
  QLineEdit* Box(std::string_view name) const;
  // OptCiWa … OptZhuanyx; nullptr for any other name.
  QRadioButton* Option(std::string_view name) const;
  QComboBox* GradeList() const { return grade_; }
  QLabel* WarningLabel() const { return warning_; }
  // FraEding … FrmZhuanzipan, FraCiGang, FraCaiLiao; nullptr for any other name.
  QGroupBox* Frame(std::string_view name) const;

  // The control names of the boxes, frame by frame, then the slot boxes column by column.
  static const std::vector<std::string_view>& BoxNames();
  // The key filter a box of the frames gets.
  static KeyFilterKind KeysOf(std::string_view box);
  // The slot boxes that belong to OptZhuanlx, OptZhuanpd or OptZhuanyx.
  static const std::vector<std::string_view>& SlotBoxes(std::string_view option);
  // The 18 grade names in the order they are added.
  static const std::vector<std::string_view>& Grades();

  // Empties the grade list, adds the 18 grades in ascending order and selects position 16.
  void FillGradeList();
  // Enabled boxes on the window background, disabled ones on the button face; the text stays.
  void SetBoxEnabled(std::string_view name, bool enabled);
  // The boxes an option enables and disables when it is selected (TxtWaDu, the slot boxes).
  void EnableForOption(std::string_view option);

 private:
  QGroupBox* BuildFrame(const FrameLayout& item, QWidget* page, int left);
  void BuildOptions(QWidget* shapeFrame, QWidget* materialFrame);
  void BuildSlotFrame(QWidget* page);

  QFont font_;
  QComboBox* grade_ = nullptr;
  QLabel* warning_ = nullptr;
  std::map<std::string, QLineEdit*, std::less<>> boxes_;
  std::map<std::string, QRadioButton*, std::less<>> options_;
  std::map<std::string, QGroupBox*, std::less<>> frames_;
};

}  // namespace tessavar
