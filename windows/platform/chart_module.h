// The charts of the design search and the compare window, drawn with Qt Charts in the chart module
// (libtessavar-charts.so), which the program loads when the first chart is made: Qt Charts and the
// OpenGL libraries it brings do not load at each start. A window describes its chart (ChartPlan)
// and then works on it through Charts(); the view is a QChartView.
#pragma once

#include <QColor>
#include <QList>
#include <QPen>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <optional>
#include <vector>

class QGraphicsItem;
class QWidget;

namespace tessavar {

// A value axis.
struct ChartAxisPlan {
  QString title;
  Qt::Alignment alignment = Qt::AlignBottom;  // the side of the plot it stands on
  std::optional<QPointF> range;               // (min, max) in the axis's unit; none = Qt's own
  QString labelFormat;                        // printf-like label format; "" = Qt's default
  QColor lineColour;                          // the axis line's colour; invalid = the theme's
};

// A line series over two of the chart's axes.
struct ChartSeriesPlan {
  QString name;
  QList<QPointF> points;    // (x, y) in the axes' units
  std::optional<QPen> pen;  // none = the theme's
  int xAxis = 0;            // indexes into ChartPlan::axes
  int yAxis = 1;
  bool inLegend = true;     // false: no legend entry of its own
};

struct ChartPlan {
  QString title;
  std::vector<ChartAxisPlan> axes;
  std::vector<ChartSeriesPlan> series;
  bool legend = true;
  Qt::Alignment legendAlignment = Qt::AlignTop;
  bool horizontalZoom = false;  // drag to zoom into an x range, right click zooms out
};

// What a window does with its chart. Series and axes are named by their index in the plan.
struct ChartFunctions {
  // A new chart view (antialiased) showing plan, child of parent.
  QWidget* (*createView)(const ChartPlan& plan, QWidget* parent);
  void (*zoomReset)(QWidget* view);
  // The plot area, in chart coordinates.
  QRectF (*plotArea)(QWidget* view);
  // Chart coordinates of a value of the first series, and back.
  QPointF (*mapToPosition)(QWidget* view, const QPointF& value);
  QPointF (*mapToValue)(QWidget* view, const QPointF& position);
  // Chart coordinates of a point of the view's viewport.
  QPointF (*viewportToChart)(QWidget* view, const QPoint& point);
  // The chart as the parent of items drawn over it (in chart coordinates).
  QGraphicsItem* (*chartItem)(QWidget* view);
  QList<QPointF> (*points)(QWidget* view, int series);
  void (*setPoints)(QWidget* view, int series, const QList<QPointF>& points);
  void (*appendPoint)(QWidget* view, int series, const QPointF& point);
  void (*setAxisRange)(QWidget* view, int axis, double min, double max);
};

// The chart module's functions, loaded on the first call; nullptr when the module cannot be loaded.
const ChartFunctions* Charts();

// What a window shows instead of its chart when the module cannot be loaded.
QString MissingChartsText();

}  // namespace tessavar

extern "C" {
// The module's one entry point.
using TessavarChartFunctions = const tessavar::ChartFunctions* (*)();
}
