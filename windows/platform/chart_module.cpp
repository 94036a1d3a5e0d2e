// libtessavar-charts.so: the charts of chart_module.h with Qt Charts.
#include "windows/platform/chart_module.h"

#include <QChart>
#include <QChartView>
#include <QLegendMarker>
#include <QLineSeries>
#include <QValueAxis>

namespace tessavar {

namespace {

// A chart view that knows its axes and series in the order of its plan.
class PlannedChartView : public QChartView {
 public:
  // Axes and series are built in plan order and pushed into the axes and series vectors, so a plan
  // index names the same object in every ChartFunctions call. Each axis and series is created with
  // the chart as its Qt parent.
  PlannedChartView(const ChartPlan& plan, QWidget* parent) : QChartView(parent) {
    auto* chart = new QChart;
    chart->setTitle(plan.title);
    for (const ChartAxisPlan& a : plan.axes) {
      auto* axis = new QValueAxis(chart);
      axis->setTitleText(a.title);
      if (!a.labelFormat.isEmpty()) axis->setLabelFormat(a.labelFormat);
      if (a.lineColour.isValid()) axis->setLinePenColor(a.lineColour);
      chart->addAxis(axis, a.alignment);
      // The range is (min, max) packed into a QPointF as x and y; without it Qt chooses the range.
      if (a.range) axis->setRange(a.range->x(), a.range->y());
      axes.push_back(axis);
    }
    for (const ChartSeriesPlan& s : plan.series) {
      auto* line = new QLineSeries(chart);
      line->setName(s.name);
      line->append(s.points);
      if (s.pen) line->setPen(*s.pen);
      chart->addSeries(line);
      // An axis index outside the plan is skipped, so the series stays unattached on that side
      // instead of failing.
      if (s.xAxis >= 0 && s.xAxis < int(axes.size())) line->attachAxis(axes[std::size_t(s.xAxis)]);
      if (s.yAxis >= 0 && s.yAxis < int(axes.size())) line->attachAxis(axes[std::size_t(s.yAxis)]);
      if (!s.inLegend)
        for (QLegendMarker* marker : chart->legend()->markers(line)) marker->setVisible(false);
      series.push_back(line);
    }
    if (plan.legend) chart->legend()->setAlignment(plan.legendAlignment);
    else chart->legend()->hide();
    setChart(chart);
    setRenderHint(QPainter::Antialiasing);
    if (plan.horizontalZoom) setRubberBand(QChartView::HorizontalRubberBand);
  }

  // Filled once in the constructor in plan order; the index checks below rely on their sizes.
  std::vector<QValueAxis*> axes;
  std::vector<QLineSeries*> series;
};

// The cast is unchecked: only widgets made by createView may be passed to these functions.
PlannedChartView* View(QWidget* view) { return static_cast<PlannedChartView*>(view); }

// Returns nullptr for an out-of-range index, so points gives an empty list and setPoints and
// appendPoint do nothing.
QLineSeries* Series(QWidget* view, int index) {
  const auto& series = View(view)->series;
  return index >= 0 && index < int(series.size()) ? series[std::size_t(index)] : nullptr;
}

QAbstractSeries* First(QWidget* view) { return Series(view, 0); }

// Aggregate initialisation, so the lambdas must stay in the order of ChartFunctions' fields.
const ChartFunctions kFunctions = {
    [](const ChartPlan& plan, QWidget* parent) -> QWidget* { return new PlannedChartView(plan, parent); },
    [](QWidget* view) { View(view)->chart()->zoomReset(); },
    [](QWidget* view) { return View(view)->chart()->plotArea(); },
    [](QWidget* view, const QPointF& value) { return View(view)->chart()->mapToPosition(value, First(view)); },
    [](QWidget* view, const QPointF& position) { return View(view)->chart()->mapToValue(position, First(view)); },
    [](QWidget* view, const QPoint& point) {
      // The viewport point is first mapped to the view's scene and then into the chart item's own
      // coordinates.
      return View(view)->chart()->mapFromScene(View(view)->mapToScene(point));
    },
    [](QWidget* view) -> QGraphicsItem* { return View(view)->chart(); },
    [](QWidget* view, int series) {
      const QLineSeries* line = Series(view, series);
      return line ? line->points() : QList<QPointF>();
    },
    [](QWidget* view, int series, const QList<QPointF>& points) {
      if (QLineSeries* line = Series(view, series)) line->replace(points);
    },
    [](QWidget* view, int series, const QPointF& point) {
      if (QLineSeries* line = Series(view, series)) line->append(point);
    },
    [](QWidget* view, int axis, double min, double max) {
      const auto& axes = View(view)->axes;
      if (axis >= 0 && axis < int(axes.size())) axes[std::size_t(axis)]->setRange(min, max);
    },
};

}  // namespace

}  // namespace tessavar

// Declared extern "C" so the loader finds it by its plain name. It returns a static table that
// stays valid while the module stays loaded.
extern "C" Q_DECL_EXPORT const tessavar::ChartFunctions* tessavar_chart_functions() { return &tessavar::kFunctions; }
