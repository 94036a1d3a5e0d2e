// The chart pictures tessavar-calc writes (through tessavar-calc-pictures), decoded and looked at.
#include <gtest/gtest.h>

#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <unistd.h>

#include "batch/chart_export.h"
#include "tests/batch/run_command.h"
#include "windows/painting/chart_render.h"
#include "tests/batch/examples.h"

namespace tessavar {
namespace {

using fixtures::Example;
using fixtures::ExamplePath;

namespace fs = std::filesystem;

using fixtures::Calc;
using fixtures::Outcome;
using fixtures::Shell;
using fixtures::Slurp;

class TempDir {
 public:
  TempDir() : path_(fs::temp_directory_path() / ("tessavar-chart-" + std::to_string(::getpid()))) {
    fs::create_directories(path_);
  }
  ~TempDir() { fs::remove_all(path_); }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }

 private:
  fs::path path_;
};

// Every point line of --chart ("k T2 eta P2 AJ n I") is one CSV record, the efficiency in percent.

// Where the chart puts a point (x, y) of its user scale on a picture w × h: x runs from −50 over 155
// units, y from 110 down over 130 units.
QPoint ChartPixel(double x, double y, int w, int h) {
  return QPoint(static_cast<int>(std::floor((x + 50) * w / 155.0)),
                static_cast<int>(std::floor((y - 110) * h / -130.0)));
}

// Whether the colour is found within one pixel of p (a one-pixel line may fall on either side).
bool ColorNear(const QImage& image, QPoint p, QColor color) {
  for (int dx = -1; dx <= 1; ++dx) {
    for (int dy = -1; dy <= 1; ++dy) {
      const QPoint q = p + QPoint(dx, dy);
      if (image.rect().contains(q) && image.pixelColor(q) == color) return true;
    }
  }
  return false;
}

int CountColor(const QImage& image, QColor color) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) n += image.pixelColor(x, y) == color;
  }
  return n;
}

TEST(ChartPictures, PngShowsAxesAndCurves) {
  const TempDir dir;
  const struct {
    std::string size;
    int w, h;
  } cases[] = {{"", 513, 281}, {" --size 1026x562", 1026, 562}, {" --size 300x200", 300, 200}};
  for (const auto& c : cases) {
    const std::string png = dir / "chart.png";
    const Outcome o = Calc(ExamplePath("ferrite-arc-pear") + " --png " + png + c.size);
    ASSERT_EQ(o.code, 0) << o.err;
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, "");
    QImage image;
    ASSERT_TRUE(image.load(QString::fromStdString(png), "PNG")) << c.size;
    ASSERT_EQ(image.size(), QSize(c.w, c.h));
    EXPECT_TRUE(ColorNear(image, ChartPixel(50, 0, c.w, c.h), Qt::black)) << "torque axis" << c.size;
    EXPECT_TRUE(ColorNear(image, ChartPixel(0, 50, c.w, c.h), Qt::black)) << "efficiency axis" << c.size;
    EXPECT_TRUE(ColorNear(image, ChartPixel(-40, 50, c.w, c.h), QColor(255, 0, 0))) << "current axis" << c.size;
    EXPECT_TRUE(ColorNear(image, ChartPixel(-30, 50, c.w, c.h), QColor(0, 0, 255))) << "speed axis" << c.size;
    EXPECT_EQ(image.pixelColor(ChartPixel(-45, -15, c.w, c.h)), QColor(Qt::white)) << "below the axes" << c.size;
    // The grid in light cyan and the five curves drawn as dots in their colours.
    for (const QColor color : {QColor(0, 255, 255), QColor(128, 0, 0), QColor(255, 0, 255)}) {
      EXPECT_GT(CountColor(image, color), 50) << color.name().toStdString() << c.size;
    }
    EXPECT_LT(CountColor(image, Qt::white), c.w * c.h * 99 / 100) << "nearly all white" << c.size;
  }
}

// Passes every drawing call on to the picture's surface and keeps where each text piece starts and
// how wide it is in the font it is printed in, in the chart's user units.
class LabelExtents : public OutputSurface {
 public:
  struct Piece {
    std::string text;
    double x, width;
  };
  explicit LabelExtents(OutputSurface& inner) : inner_(inner) {}
  void Clear() override { inner_.Clear(); }
  Rgb ForeColor() const override { return inner_.ForeColor(); }
  void SetForeColor(Rgb c) override { inner_.SetForeColor(c); }
  void Print(std::string_view text, bool endLine) override {
    pieces.push_back({std::string(text), x_, inner_.TextWidth(text)});
    inner_.Print(text, endLine);
  }
  void SetScaleTwips() override { inner_.SetScaleTwips(); }
  void SetScaleWidth(double w) override { inner_.SetScaleWidth(w); }
  void SetScaleHeight(double h) override { inner_.SetScaleHeight(h); }
  void SetScaleTop(double t) override { inner_.SetScaleTop(t); }
  void SetScaleLeft(double l) override { inner_.SetScaleLeft(l); }
  void SetLineWidth(int pixels) override { inner_.SetLineWidth(pixels); }
  void Line(double x1, double y1, double x2, double y2) override { inner_.Line(x1, y1, x2, y2); }
  void Dot(double x, double y, Rgb c) override { inner_.Dot(x, y, c); }
  double TextWidth(std::string_view text) const override { return inner_.TextWidth(text); }
  void SetCurrentX(double x) override {
    x_ = x;
    inner_.SetCurrentX(x);
  }
  void SetCurrentY(double y) override { inner_.SetCurrentY(y); }
  void SetFontSize(double points) override { inner_.SetFontSize(points); }

  std::vector<Piece> pieces;

 private:
  OutputSurface& inner_;
  double x_ = 0;
};

// The value labels stand in columns 10 units apart (current at −51, speed −39, heat load −29, output
// −19, efficiency −9, the plot from 0): at the picture box's size and at other picture sizes, no label
// runs into the next column, five-digit heat loads included.
TEST(ChartPictures, ValueLabelsStayInTheirColumns) {
  if (!QGuiApplication::instance()) {  // fonts need the GUI application; no display is used
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "batch_tests";
    static char* argv[] = {name, nullptr};
    new QGuiApplication(argc, argv);
  }
  const std::map<double, double> nextColumn = {{-51, -39}, {-39, -29}, {-29, -19}, {-19, -9}, {-9, 0.5}};
  for (const char* example : {"ring-magnet", "ferrite-arc-pear", "flat-bottom-slot"}) {
    for (const QSize size : {QSize(513, 281), QSize(1000, 550), QSize(300, 164)}) {
      std::vector<LabelExtents::Piece> pieces;
      RunOptions options;
      options.pictures = [&](const ChartDraw& draw) {
        SurfaceImage(size, [&](OutputSurface& surface) {
          LabelExtents extents(surface);
          draw(extents);
          pieces = extents.pieces;
        });
      };
      ASSERT_TRUE(RunDesign(Example(example), options).completed()) << example;
      int labels = 0;
      for (const auto& piece : pieces) {
        const auto next = nextColumn.find(piece.x);
        if (next == nextColumn.end()) continue;
        ++labels;
        EXPECT_LE(piece.x + piece.width, next->second)
            << example << " " << size.width() << "x" << size.height() << " label \"" << piece.text << "\" at "
            << piece.x;
      }
      EXPECT_EQ(labels, 55) << example;
    }
  }
}

TEST(ChartPictures, SvgAndPdf) {
  const TempDir dir;
  const std::string svg = dir / "chart.svg", pdf = dir / "chart.pdf";
  const Outcome o = Calc(ExamplePath("ferrite-arc-pear") + " --svg " + svg + " --pdf " + pdf);
  ASSERT_EQ(o.code, 0) << o.err;
  const std::string svgText = Slurp(svg);
  EXPECT_NE(svgText.find("<svg"), std::string::npos);
  EXPECT_NE(svgText.find("width=\"513"), std::string::npos);
  EXPECT_NE(svgText.find("工作特性曲线图"), std::string::npos);
  EXPECT_EQ(Slurp(pdf).substr(0, 5), "%PDF-");
  if (std::system("command -v pdfinfo >/dev/null 2>&1 && command -v pdftotext >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "poppler-utils (pdfinfo, pdftotext) not installed";
  }
  const Outcome info = Shell("pdfinfo " + pdf);
  EXPECT_NE(info.out.find("Pages:           1\n"), std::string::npos) << info.out;
  const Outcome text = Shell("pdftotext " + pdf + " -");
  // The title comes out in pieces (the digits with the axis labels, 工 as its radical form), so only
  // its unbroken parts are looked for.
  for (const char* piece : {"ZYT-", "作特性曲线图", "转矩(g.cm)", "η(%)", "r/min", "热负荷"}) {
    EXPECT_NE(text.out.find(piece), std::string::npos) << piece << "\n" << text.out;
  }
}

TEST(ChartPictures, OutputModesAndFailures) {
  const TempDir dir;
  const std::string png = dir / "c.png";
  // With an output mode, that output comes as without the picture, and the picture is written.
  const Outcome plain = Calc(ExamplePath("ring-magnet") + " --date 01-02-2024 --chart");
  const Outcome both = Calc(ExamplePath("ring-magnet") + " --date 01-02-2024 --chart --png " + png);
  EXPECT_EQ(both.code, 0) << both.err;
  EXPECT_EQ(both.out, plain.out);
  EXPECT_TRUE(fs::exists(png));

  // A picture that cannot be saved; an existing file is replaced whole.
  const Outcome missing = Calc(ExamplePath("ring-magnet") + " --png " + (dir / "none/c.png"));
  EXPECT_EQ(missing.code, 1);
  EXPECT_EQ(missing.err.rfind("tessavar-calc: " + (dir / "none/c.png") + ": ", 0), 0u) << missing.err;
  std::ofstream(dir / "old.png") << "old";
  EXPECT_EQ(Calc(ExamplePath("ring-magnet") + " --png " + (dir / "old.png")).code, 0);
  QImage image;
  EXPECT_TRUE(image.load(QString::fromStdString(dir / "old.png"), "PNG"));

  // A design that stops draws nothing.
  std::ofstream(dir / "bad.design") << "TxtUn=12\n";
  const Outcome stopped = Calc((dir / "bad.design") + " --png " + (dir / "bad.png"));
  EXPECT_EQ(stopped.code, 2);
  EXPECT_EQ(stopped.err.rfind("report: Warning", 0), 0u) << stopped.err;
  EXPECT_FALSE(fs::exists(dir / "bad.png"));
}

}  // namespace
}  // namespace tessavar
