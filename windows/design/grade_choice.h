// The materials library's grades in the input window: a magnet-grade list and a brush-grade list in
// a row at the top of the first tab. Choosing a magnet grade fills Br, ur and um and chooses the
// grade's magnet class; the brush grade is read when the design runs (the default brush drop and
// the brush current-density limits). The first entry of each list is "（无）", no grade: the
// design runs as it would without the library.
#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <string>

#include "engine/materials.h"

class QComboBox;
class QLabel;
class QWidget;

namespace tessavar {

class GradeChoice : public QObject {
  Q_OBJECT
 public:
  // fill(box, text) writes a box's text; choose(option) checks a magnet-class option (OptTieYang …).
  GradeChoice(QWidget* page, std::function<void(const char*, const QString&)> fill,
              std::function<void(const char*)> choose);

  // The lists offer the library's grades; the chosen names are kept (a name the library does not
  // hold stays chosen, marked, so that the design run can name it).
  void SetLibrary(std::shared_ptr<const MaterialLibrary> library);
  std::string MagnetGrade() const;
  std::string BrushGrade() const;
  // Chooses the grades by name without filling any box (a design file or a stored record puts its
  // boxes back itself); "" chooses none.
  void SetGrades(const std::string& magnet, const std::string& brush);

  QComboBox* MagnetList() const { return magnet_; }
  QComboBox* BrushList() const { return brush_; }

 private:
  void Refill(QComboBox* list, MaterialKind kind, const std::string& chosen);
  void MagnetChosen();

  std::shared_ptr<const MaterialLibrary> library_;
  std::function<void(const char*, const QString&)> fill_;
  std::function<void(const char*)> choose_;
  QComboBox* magnet_ = nullptr;
  QComboBox* brush_ = nullptr;
};

}  // namespace tessavar
