/*
 * Loads the chart module on the first call to Charts() and keeps the function table, or nullptr,
 * for every later call.
 */
#include "windows/platform/chart_module.h"
#include "windows/platform/program_modules.h"

namespace tessavar {

const ChartFunctions* Charts() {
  static const ChartFunctions* const functions = [] {
    const auto entry = reinterpret_cast<TessavarChartFunctions>(ModuleFunction("tessavar-charts", "tessavar_chart_functions"));
    return entry ? entry() : nullptr;
  }();
  return functions;
}

QString MissingChartsText() {
  return QStringLiteral("无法显示曲线图：找不到曲线图模块 libtessavar-charts.so，请重新安装本程序。");
}

}  // namespace tessavar
