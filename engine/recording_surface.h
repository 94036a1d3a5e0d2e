// RecordingSurface: an OutputSurface that draws nothing and remembers everything.
//
// It keeps every operation in the order the engine made it (for the chart tests) and the text lines
// printed since the last Clear with their colours (the picture box as the user would read it; the
// batch command's --summary and --chart come from here).
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ports.h"

namespace tessavar {

// One operation, plain data (a chart records over a thousand of them); a print's text is kept by
// the surface (RecordingSurface::TextOf).
struct SurfaceOp {
  enum class Kind : uint8_t {
    Clear, ForeColor, Print, ScaleTwips, ScaleWidth, ScaleHeight, ScaleTop, ScaleLeft,
    LineWidth, Line, Dot, CurrentX, CurrentY, FontSize,
  };
  Kind kind = Kind::Clear;
  bool endLine = false;  // Print
  Rgb color;             // ForeColor, Dot, and the pen colour of a Line or Print
  uint32_t textAt = 0, textSize = 0;  // Print: where its text is among the surface's printed texts
  double a = 0, b = 0, c = 0, d = 0;  // scale value, width, point(s), position, font size
};

// One printed line: the pieces printed up to the line end, in the colour of its first piece.
struct PrintedLine {
  std::string text;
  Rgb color;
  friend bool operator==(const PrintedLine&, const PrintedLine&) = default;
};

class RecordingSurface : public OutputSurface {
 public:
  void Clear() override;
  Rgb ForeColor() const override { return fore_; }
  void SetForeColor(Rgb c) override;
  void Print(std::string_view text, bool endLine) override;
  void SetScaleTwips() override;
  void SetScaleWidth(double w) override;
  void SetScaleHeight(double h) override;
  void SetScaleTop(double t) override;
  void SetScaleLeft(double l) override;
  void SetLineWidth(int pixels) override;
  void Line(double x1, double y1, double x2, double y2) override;
  void Dot(double x, double y, Rgb c) override;
  void Dots(std::span<const DotAt> dots) override;
  double TextWidth(std::string_view text) const override;
  void SetCurrentX(double x) override;
  void SetCurrentY(double y) override;
  void SetFontSize(double points) override;

  // Lines since the last Clear; a started line without its end is included as the last one.
  std::vector<PrintedLine> Lines() const;
  std::vector<std::string> LineTexts() const;
  // The lines one per LF-ended line, with "[color R,G,B]" before each line whose colour differs
  // from the line before (black before the first).
  std::string SummaryText() const;
  // One line per operation, e.g. "line 0 0 0 -3", "print  35|", "dot 50 100 0,0,0".
  std::string Describe(const SurfaceOp& op) const;

  // Every operation since the surface was made or its operations were last forgotten.
  std::span<const SurfaceOp> Ops() const { return {ops_.data(), count_}; }
  // The text of a Print operation of this surface.
  std::string_view TextOf(const SurfaceOp& op) const {
    return std::string_view(printed_).substr(op.textAt, op.textSize);
  }
  // Forgets the operations (not the lines, which Clear forgets), keeping their room for the next.
  void ForgetOps();
  // Width of one column of text in user units: ASCII counts one column, other characters two.
  double columnWidth = 1.0;

 private:
  // (Inline: a chart records over a thousand operations.)
  SurfaceOp& Record(SurfaceOp::Kind kind, double a = 0, double b = 0, double c = 0, double d = 0) {
    if (count_ == ops_.size()) [[unlikely]] GrowOps();
    SurfaceOp& op = ops_[count_++];
    op = SurfaceOp{kind, false, Rgb{}, 0, 0, a, b, c, d};
    return op;
  }

  void GrowOps(std::size_t more = 1);  // room for at least `more` operations beyond count_

  // The operations are the first count_ of ops_; the rest is room kept from before, so that a
  // recording overwrites it without constructing anything.
  std::vector<SurfaceOp> ops_;
  std::size_t count_ = 0;
  std::string printed_;  // the texts of the Print operations, one after another
  Rgb fore_;
  // A line is the texts of consecutive prints, so it is a stretch of printed_ (kept there until
  // Clear, also when the operations are forgotten).
  struct LineAt {
    std::size_t at = 0, size = 0;
    Rgb color;
  };
  std::vector<LineAt> lines_;
  LineAt open_;
  bool lineOpen_ = false;
  std::size_t linesFrom_ = 0;  // where in printed_ the lines since the last Clear begin
};

}  // namespace tessavar
