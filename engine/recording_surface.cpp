/*
 * Records each drawing call as a SurfaceOp in a reusable array and appends all printed text to one
 * buffer, so Print ops and printed lines point at stretches of that buffer by offset. Record and
 * GrowOps fill the array, and Print also builds lines, closing one at each line end. Clear starts
 * a new set of lines but keeps the ops, while ForgetOps drops the ops and the buffer before the
 * current lines, then shifts the lines' offsets. Lines, SummaryText and Describe read this state
 * back as text.
 */
#include "engine/recording_surface.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "common/numeric_text.h"

namespace tessavar {

namespace {

std::string Number(double v) { return GeneralNumber(v, 17); }

std::string ColorText(Rgb c) {
  return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
}

}  // namespace

void RecordingSurface::GrowOps(std::size_t more) {
  // Takes the largest of 256, twice the current size, and what is needed, so growth is amortised;
  // for example, 300 slots with count_ 300 and more 1 become 600.
  ops_.resize(std::max<std::size_t>({256, 2 * ops_.size(), count_ + more}));
}

void RecordingSurface::Clear() {
  lines_.clear();
  lineOpen_ = false;
  // Text before this offset belongs to no current line, so ForgetOps may drop it; it stays until
  // then because earlier Print ops still point into it.
  linesFrom_ = printed_.size();
  Record(SurfaceOp::Kind::Clear);
}

void RecordingSurface::ForgetOps() {
  count_ = 0;
  // The lines' texts stay, at the front.
  printed_.erase(0, linesFrom_);
  // Offsets are shifted to index the shortened buffer: with linesFrom_ 40, a line at 52 moves to
  // 12.
  for (LineAt& line : lines_) line.at -= linesFrom_;
  // open_ is adjusted only while a line is open; otherwise Print resets it before it is used.
  if (lineOpen_) open_.at -= linesFrom_;
  linesFrom_ = 0;
}

void RecordingSurface::SetForeColor(Rgb c) {
  fore_ = c;
  Record(SurfaceOp::Kind::ForeColor).color = c;
}

void RecordingSurface::Print(std::string_view text, bool endLine) {
  const std::size_t at = printed_.size();
  printed_ += text;
  if (!lineOpen_) {  // a line takes the colour of its first piece (set field by field: an
    open_.at = at;   // aggregate built on the stack and copied over stalls on the copy)
    open_.size = 0;
    open_.color = fore_;
  }
  // Pieces are appended back to back in printed_, so a line's text is one stretch starting at its
  // first piece.
  open_.size += text.size();
  lineOpen_ = !endLine;
  // A copy of the finished line is stored; the next Print starts a fresh open_ because lineOpen_
  // is now false.
  if (endLine) lines_.push_back(open_);
  SurfaceOp& op = Record(SurfaceOp::Kind::Print);
  // The 32-bit offset and size are what TextOf uses to read this piece back from printed_.
  op.textAt = static_cast<uint32_t>(at);
  op.textSize = static_cast<uint32_t>(text.size());
  op.endLine = endLine;
  op.color = fore_;
}

void RecordingSurface::SetScaleTwips() { Record(SurfaceOp::Kind::ScaleTwips); }

void RecordingSurface::SetScaleWidth(double w) { Record(SurfaceOp::Kind::ScaleWidth, w); }

void RecordingSurface::SetScaleHeight(double h) { Record(SurfaceOp::Kind::ScaleHeight, h); }

void RecordingSurface::SetScaleTop(double t) { Record(SurfaceOp::Kind::ScaleTop, t); }

void RecordingSurface::SetScaleLeft(double l) { Record(SurfaceOp::Kind::ScaleLeft, l); }

void RecordingSurface::SetLineWidth(int pixels) { Record(SurfaceOp::Kind::LineWidth, pixels); }

void RecordingSurface::Line(double x1, double y1, double x2, double y2) {
  Record(SurfaceOp::Kind::Line, x1, y1, x2, y2).color = fore_;
}

void RecordingSurface::Dot(double x, double y, Rgb c) {
  const DotAt dot{x, y, c};
  // The qualified call goes straight to this class's Dots, bypassing virtual dispatch.
  RecordingSurface::Dots(std::span(&dot, 1));
}

void RecordingSurface::Dots(std::span<const DotAt> dots) {
  // Room for all first, then written one after another and counted once: no virtual call and no
  // update of the count a dot.
  if (ops_.size() - count_ < dots.size()) GrowOps(dots.size());
  SurfaceOp* op = ops_.data() + count_;
  // Ops past count_ are written directly, bypassing Record, with endLine false and the text fields
  // and c, d left at zero.
  for (const DotAt& d : dots) *op++ = SurfaceOp{SurfaceOp::Kind::Dot, false, d.color, 0, 0, d.x, d.y, 0, 0};
  count_ += dots.size();
}

double RecordingSurface::TextWidth(std::string_view text) const {
  double columns = 0;
  for (unsigned char ch : text) {
    // Bytes 0x80–0xBF are continuation bytes and add nothing, so "aé" counts 1 + 2 = 3 columns.
    if (ch < 0x80) columns += 1;
    else if (ch >= 0xC0) columns += 2;  // lead byte of a multi-byte character
  }
  return columns * columnWidth;
}

void RecordingSurface::SetCurrentX(double x) { Record(SurfaceOp::Kind::CurrentX, x); }

void RecordingSurface::SetCurrentY(double y) { Record(SurfaceOp::Kind::CurrentY, y); }

void RecordingSurface::SetFontSize(double points) { Record(SurfaceOp::Kind::FontSize, points); }

std::vector<PrintedLine> RecordingSurface::Lines() const {
  std::vector<PrintedLine> all;
  // The extra slot is for a line that is still open.
  all.reserve(lines_.size() + 1);
  for (const LineAt& line : lines_) all.push_back({printed_.substr(line.at, line.size), line.color});
  if (lineOpen_) all.push_back({printed_.substr(open_.at, open_.size), open_.color});
  return all;
}

std::vector<std::string> RecordingSurface::LineTexts() const {
  std::vector<std::string> texts;
  for (const auto& line : Lines()) texts.push_back(line.text);
  return texts;
}

std::string RecordingSurface::SummaryText() const {
  std::string out;
  // Starts from a default Rgb, so a first line in that colour gets no colour tag.
  Rgb last{};
  for (const auto& line : Lines()) {
    if (!(line.color == last)) out += "[color " + ColorText(line.color) + "]\n";
    last = line.color;
    out += line.text;
    out += '\n';
  }
  return out;
}

std::string RecordingSurface::Describe(const SurfaceOp& op) const {
  using K = SurfaceOp::Kind;
  switch (op.kind) {
    case K::Clear: return "clear";
    case K::ForeColor: return "color " + ColorText(op.color);
    // A trailing "|" marks a Print that ended its line.
    case K::Print: return "print " + std::string(TextOf(op)) + (op.endLine ? "|" : "");
    case K::ScaleTwips: return "scale twips";
    case K::ScaleWidth: return "scale width " + Number(op.a);
    case K::ScaleHeight: return "scale height " + Number(op.a);
    case K::ScaleTop: return "scale top " + Number(op.a);
    case K::ScaleLeft: return "scale left " + Number(op.a);
    case K::LineWidth: return "line width " + Number(op.a);
    case K::Line:
      return "line " + Number(op.a) + " " + Number(op.b) + " " + Number(op.c) + " " + Number(op.d);
    case K::Dot: return "dot " + Number(op.a) + " " + Number(op.b) + " " + ColorText(op.color);
    case K::CurrentX: return "x " + Number(op.a);
    case K::CurrentY: return "y " + Number(op.a);
    case K::FontSize: return "font size " + Number(op.a);
  }
  // Reached only for a kind value outside the listed enumerators.
  return "?";
}

}  // namespace tessavar
