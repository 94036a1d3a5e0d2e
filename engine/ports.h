// The engine's view of the outside world. The windows, the batch command and the tests each
// implement these small interfaces; the engine itself touches no window and no file directly.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/motor_design.h"

namespace tessavar {

// What a check hands to a design window when it fails, or a notice that is due.
struct InputReport {
  enum class Kind : uint8_t { Warning, Plain };  // Warning: "错误" with exclamation; Plain: "Tessavar"
  std::string text;
  Kind kind = Kind::Warning;
  std::optional<int16_t> tabIndex;  // tab of the input window to bring to the front
  std::string focusField;           // control name to focus; empty = none
  bool selectText = false;
  bool stops = false;
};

// Texts of the design windows' boxes, by control name (TxtUn, Txtujb …), the three option groups
// and the grade list's shown text. The engine writes only Txtujb, TxtBing, TxtDm and TxtWs. Reading
// is not const: reading a box of a window that is not loaded loads it, as the classic forms did.
class FieldPort {
 public:
  virtual ~FieldPort() = default;
  virtual std::string Text(std::string_view control) = 0;
  virtual void SetText(std::string_view control, const std::string& text) = 0;
  virtual MagnetShape magnetShape() = 0;
  virtual MagnetMaterial magnetMaterial() = 0;
  virtual SlotShape slotShape() = 0;
  virtual std::string GradeText() = 0;  // CmbCL; empty when nothing is selected
  // The box's text without a copy, valid until the next SetText, when the port keeps its texts;
  // nullopt when it forms the text on each call (Text then gives it).
  virtual std::optional<std::string_view> TextView(std::string_view) { return std::nullopt; }
};

// Presents a report and returns when its message box is closed.
class ReportPort {
 public:
  virtual ~ReportPort() = default;
  virtual void Present(const InputReport& report) = 0;
};

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// The performance window's persistent picture box: text output and the chart's drawing operations.
// Coordinates are in the surface's current user coordinate system.
class OutputSurface {
 public:
  virtual ~OutputSurface() = default;
  virtual void Clear() = 0;                       // background colour, current position to the top left
  virtual Rgb ForeColor() const = 0;
  virtual void SetForeColor(Rgb c) = 0;
  virtual void Print(std::string_view text, bool endLine) = 0;  // at the current position
  virtual void SetScaleTwips() = 0;               // coordinate unit back to twips
  virtual void SetScaleWidth(double w) = 0;
  virtual void SetScaleHeight(double h) = 0;      // negative: y grows upwards
  virtual void SetScaleTop(double t) = 0;
  virtual void SetScaleLeft(double l) = 0;
  virtual void SetLineWidth(int pixels) = 0;
  virtual void Line(double x1, double y1, double x2, double y2) = 0;  // in the fore colour
  virtual void Dot(double x, double y, Rgb c) = 0;                     // as wide as the line width
  // Dots drawn in their order, as that many Dot calls draw them (a chart hands over a torque's five
  // at once).
  struct DotAt {
    double x, y;  // (no initial values: a chart fills its five anew for every torque)
    Rgb color;
  };
  virtual void Dots(std::span<const DotAt> dots) {
    for (const DotAt& d : dots) Dot(d.x, d.y, d.color);
  }
  virtual double TextWidth(std::string_view text) const = 0;          // in user units
  virtual void SetCurrentX(double x) = 0;
  virtual void SetCurrentY(double y) = 0;
  virtual void SetFontSize(double points) = 0;
};

// A surface that draws nothing, for an engine run without a performance window. It keeps the pen
// colour only, as the chart reads it back to restore it.
class NullSurface : public OutputSurface {
 public:
  void Clear() override {}
  Rgb ForeColor() const override { return fore_; }
  void SetForeColor(Rgb c) override { fore_ = c; }
  void Print(std::string_view, bool) override {}
  void SetScaleTwips() override {}
  void SetScaleWidth(double) override {}
  void SetScaleHeight(double) override {}
  void SetScaleTop(double) override {}
  void SetScaleLeft(double) override {}
  void SetLineWidth(int) override {}
  void Line(double, double, double, double) override {}
  void Dot(double, double, Rgb) override {}
  double TextWidth(std::string_view) const override { return 0; }
  void SetCurrentX(double) override {}
  void SetCurrentY(double) override {}
  void SetFontSize(double) override {}

 private:
  Rgb fore_;
};

// The two sheet channels on the temporary files and reading them back.
class SheetFilePort {
 public:
  virtual ~SheetFilePort() = default;
  virtual void CloseAll() = 0;
  // Opens file for writing as channel n, replacing its content; false when it cannot be opened.
  virtual bool OpenForWrite(int n, const std::string& file) = 0;
  virtual bool IsOpen(int n) const = 0;
  // Writes UTF-8 text to channel n (stored as GBK); false when the channel is not open.
  virtual bool Write(int n, std::string_view text) = 0;
  // The whole file decoded from GBK; a missing file is created empty and reads as ""; nullopt when
  // it cannot be opened at all.
  virtual std::optional<std::string> ReadAll(const std::string& file) = 0;
};

// The main window's side of showing the sheet.
class SheetViewPort {
 public:
  virtual ~SheetViewPort() = default;
  virtual void SetSheetText(const std::string& text) = 0;  // RTxt
  virtual std::string SheetText() const = 0;
  virtual void ClearSheetHasFile() = 0;
  virtual void MinimisePerformanceWindow() = 0;
  virtual void MaximiseMainWindow() = 0;
};

// The modal input box of the chosen torque: returns the typed text, "" on cancel.
class AskPort {
 public:
  virtual ~AskPort() = default;
  virtual std::string InputBox(const std::string& prompt, const std::string& title) = 0;
};

// Today's date as ten characters MM-DD-YYYY, and the message-loop yield.
class ClockPort {
 public:
  virtual ~ClockPort() = default;
  virtual std::string Today() const = 0;
  virtual void Yield() {}
};

// Every port the engine may use; a null pointer stands for a do-nothing implementation.
struct EnginePorts {
  FieldPort* fields = nullptr;
  ReportPort* reports = nullptr;
  OutputSurface* surface = nullptr;
  SheetFilePort* sheetFiles = nullptr;
  SheetViewPort* sheetView = nullptr;
  AskPort* ask = nullptr;
  ClockPort* clock = nullptr;
};

// Puts a port in one slot of an engine's ports for a scope and gives the slot its previous port
// back when the scope ends, also when the routine in between throws. Only that slot is restored:
// a port another slot gains meanwhile (a window loaded during the run) stays.
//   PortOverride reports(engine.ports().reports, &presenter);
template <class Port>
class PortOverride {
 public:
  PortOverride(Port*& slot, std::type_identity_t<Port>* replacement) : slot_(slot), previous_(slot) {
    slot_ = replacement;
  }
  ~PortOverride() { slot_ = previous_; }
  PortOverride(const PortOverride&) = delete;
  PortOverride& operator=(const PortOverride&) = delete;

 private:
  Port*& slot_;
  Port* previous_;
};

}  // namespace tessavar
