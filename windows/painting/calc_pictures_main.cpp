// tessavar-calc-pictures: the batch command with the chart pictures (--png, --svg, --pdf) drawn
// through Qt, as the performance window draws them (and the design store and search, for command
// lines that ask for both). tessavar-calc hands such command lines here.
#include <QGuiApplication>
#include <clocale>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "batch/calc_command.h"
#include "windows/painting/chart_render.h"

namespace {

// The chart pictures of one completed design run. Qt runs without a display: nothing is shown.
std::string WritePictures(const tessavar::ChartDraw& draw, const tessavar::CliArgs& cli) {
  using namespace tessavar;
  static char arg0[] = "tessavar-calc", arg1[] = "-platform", arg2[] = "offscreen";
  static char* qtArgs[] = {arg0, arg1, arg2, nullptr};
  static int qtArgc = 3;
  // Qt's own notices (no runtime folder and the like) are not the batch command's business.
  qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg) {
      std::fprintf(stderr, "tessavar-calc: %s\n", message.toLocal8Bit().constData());
    }
  });
  static QGuiApplication app(qtArgc, qtArgs);
  std::setlocale(LC_NUMERIC, "C");  // Qt took the user's locale; numbers keep their "."

  const struct {
    const std::string& path;
    ChartFileFormat format;
  } files[] = {{cli.png, ChartFileFormat::Png}, {cli.svg, ChartFileFormat::Svg}, {cli.pdf, ChartFileFormat::Pdf}};
  for (const auto& f : files) {
    if (f.path.empty()) continue;
    const std::string error = SaveChart(draw, f.format, QString::fromStdString(f.path), QSize(cli.width, cli.height));
    if (!error.empty()) return error;
  }
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const tessavar::CliParse parsed = tessavar::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (parsed.args && parsed.args->help) {
      std::fputs(tessavar::PicturesHelpText().c_str(), stdout);
      return 0;
    }
    return tessavar::RunCalcCommand(argc, argv, tessavar::FullCalcExtras(WritePictures));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tessavar-calc: %s\n", e.what());
    return 1;
  }
}
