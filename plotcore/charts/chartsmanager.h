// The chart manager of a Qt Charts chart: turns the curves of a graph record into series by
// category, makes the axes from the axis records, and applies settings in place.
// Not the zoom and pan of the chart (ovchart.h) nor the windows that drive it.
#pragma once

#include "charts/axisticks.h"
#include "charts/chartsaxis.h"
#include "charts/iovchart.h"
#include "charts/range.h"

#include <QColor>
#include <QFont>
#include <QMargins>
#include <QPen>
#include <QMap>
#include <QVector>

#include <functional>

class QGraphicsSimpleTextItem;

namespace QtCharts {
class QAbstractSeries;
class QAbstractBarSeries;
class QAreaSeries;
class QBoxPlotSeries;
class QCategoryAxis;
class QChart;
class QLegendMarker;
class QLineSeries;
class QXYSeries;
} // namespace QtCharts

class CategoryLabelItem;
class DenseScatterItem;
class ErrorBarItem;
class ReferenceItem;

class ChartsManager : public IOVChart {
public:
    ChartsManager(QtCharts::QChart* chart, bool polar);
    ~ChartsManager() override;

    QRectF graphArea() const override;
    int graphCount(int n) const override;
    QtCharts::QLegend* graphLegend() const override;
    void loadGraph(const qwtGraph* graph) override;
    void addCurves(const qwtGraph* graph, const QList<const qwtCurve*>& curves) override;
    void applySetting(int field, const QVariant& value, int index) override;
    QPointF dataPointPos(const QPointF& point, const QPoint& axes, const QPoint& coordTypes) const override;
    bool canResetZoom() const override { return zoomed_ || panned_; }
    void resetZoom() override;
    void addChartAxis(int orientation, Qt::Alignment alignment, const plotAxis* record) override;

    // How many of the drawn points (and bar ends) the chart shows inside rect, in chart coordinates.
    int pointsWithin(const QRectF& rect) const;
    // How many segments of the lines of curves drawn with lines (not contour lines, which count
    // as points) cross rect, in chart coordinates.
    int linesWithin(const QRectF& rect) const;
    // The data range computed for the axis at alignment; unset when there is none.
    Range range(Qt::Alignment alignment) const;
    const ChartsAxisManager& axisManager() const { return axes_; }
    void setZoomed() { zoomed_ = true; }
    void setPanned() { panned_ = true; }
    // Sets texts, lines and tick room for a view of this size and gives the scale the view draws
    // the chart at: 1, or less in a small cell, whose chart is laid out larger.
    double fitToSize(const QSizeF& size);
    double layoutScale() const { return layoutScale_; }
    // Breaks the legend's entries into lines of at most width pixels of its font.
    void fitLegendEntries(double width);

    // Told when an axis is added (orientation, alignment, record) and when the background changes.
    std::function<void(int, Qt::Alignment, const plotAxis*)> axisAdded;
    std::function<void(const QColor&)> backgroundChanged;

private:
    struct ReducedLine;
    struct Entry {
        QtCharts::QAbstractSeries* series;
        int graphType;
        bool inLegend;
        bool symbols = false; // the symbols of a curve drawn as its line
    };
    struct Extent {
        double min = 0;
        double max = 0;
        int count = 0;
    };

    void clearChart();
    void addCurve(const qwtGraph& graph, const qwtCurve& curve, int entry);
    void addXYCurve(const qwtCurve& curve, int category, int entry);
    void addBarCurve(const qwtCurve& curve, int entry);
    void addHistogramCurve(const qwtCurve& curve, int entry);
    void addValueBars(const qwtCurve& curve, int entry);
    // Where x of a curve drawn over bar categories falls on the category axis.
    double categoryPosition(double x) const;
    void addErrorBars(const qwtCurve& curve, QtCharts::QXYSeries* series, const QPen& pen);
    void addBoxCurve(const qwtCurve& curve, int entry);
    // How many bars of the series reach inside rect.
    int barsWithin(const QtCharts::QAbstractBarSeries* bars, const QRectF& rect) const;
    // How many segments of line's polyline, placed as the chart places series placed, meet rect.
    int segmentsWithin(const QtCharts::QXYSeries* line, QtCharts::QAbstractSeries* placed, const QRectF& rect) const;
    // How many points of a grid over rect a filled area covers.
    int filledWithin(const QtCharts::QAreaSeries* area, const QRectF& rect) const;
    // The categories of the bars named names (with their numeric x, if any), the graph's by
    // name, new ones added after them.
    QVector<int> placeCategories(const QStringList& names, const double* x);
    void addReferenceCurve(const qwtCurve& curve, int entry);
    void addContourCurve(const qwtGraph& graph, const qwtCurve& curve);
    void addSeries(QtCharts::QAbstractSeries* series, const qwtCurve& curve, const QString& name, bool inLegend);
    void attachSeries(QtCharts::QAbstractSeries* series, const qwtCurve& curve);
    QtCharts::QAbstractAxis* ensureAxis(int orientation, Qt::Alignment alignment, const qwtCurve& curve);
    QtCharts::QAbstractAxis* makeAxis(int orientation, const qwtCurve& curve, const plotAxis* record);
    // The ticks of an axis with round ticks of its own over lo to hi.
    AxisTicks ticksFor(const QtCharts::QAbstractAxis* axis, double lo, double hi, bool widen) const;
    void setTicks(QtCharts::QCategoryAxis* axis, const AxisTicks& ticks);
    void fitTicks();
    // Bar category names where the axis would cut them: drawn by items of their own, with the
    // room they need beyond the plot area.
    void fitNames();
    // Room beyond the plot area for the halves of the labels at the ends of the axes.
    void fitEdgeLabels();
    // Texts the axes do not draw themselves: labels inside the decade of a log axis that spans
    // one decade or less, where its own labels are only the powers at its ends; and the offset
    // of ticks labelled from one, at the end of their axis.
    void fitAxisNotes();
    // The labels and minor ticks of log axes over more decades than they have room for each.
    void fitLogTicks();
    void applyMargins();
    void followZoom();
    void reduceAgain(const ReducedLine& line, double lo, double hi);
    void extend(Qt::Alignment alignment, double value);
    void applyRanges();
    void applyAxisRecord(QtCharts::QAbstractAxis* axis, const plotAxis& record);
    void applyGraphLook(const qwtGraph& graph);
    void updateLegend();
    void applyAxisSetting(int orientation, int offset, const QVariant& value, int index);
    void applyLegendSetting(int field, const QVariant& value);
    double chartX(const qwtCurve& curve, double x) const;
    // A record's font as this chart's size draws it.
    QFont shownFont(const QFont& font) const;
    QFont shownLegendFont(const QFont& font) const;

    QtCharts::QChart* chart_;
    bool polar_;
    ChartsAxisManager axes_;
    QVector<Entry> entries_;
    QMap<int, Extent> extents_;              // by alignment
    QMap<int, const plotAxis*> axisRecords_; // by alignment; the graph's, during a load only
    QMap<int, Range> ranges_;                // by alignment
    QMap<int, Range> shown_;                 // the ranges set on the axes, for resetZoom
    QtCharts::QAbstractBarSeries* bars_ = nullptr;
    QtCharts::QBoxPlotSeries* boxes_ = nullptr;
    QStringList categories_;
    QVector<double> barX_; // the numeric x of the bar categories, where the bars have them
    enum TickKind { ValueTicks, TimeTicks, AngleTicks };
    QMap<const QtCharts::QAbstractAxis*, TickKind> ticked_;     // the axes with round ticks of their own
    QMap<const QtCharts::QAbstractAxis*, QString> tickFormats_; // their records' number formats
    bool settingTicks_ = false;
    QVector<QPair<double, double>> stacks_; // per category: the sums of negative and positive stacked bars
    QList<ErrorBarItem*> errorBars_;
    QMap<const QtCharts::QAbstractAxis*, CategoryLabelItem*> names_; // children of the chart
    QMarginsF nameRoom_; // beyond the chart's margins, for them
    QMarginsF edgeRoom_; // and for the labels at the ends of axes across
    QList<QGraphicsSimpleTextItem*> axisNotes_; // children of the chart
    QMap<const QtCharts::QAbstractAxis*, QString> tickOffsets_; // the offset's text, where ticks have one
    QMap<const QtCharts::QLegendMarker*, QString> legendTexts_; // the entries as typed, where shown in lines
    QList<DenseScatterItem*> denseScatters_; // children of the chart, drawing their series' points
    struct Reference {
        int graphType;
        ReferenceItem* item; // a child of the chart
    };
    QList<Reference> references_;
    // A long line drawn reduced, with the record's data it comes from (the window's record keeps it).
    struct ReducedLine {
        QtCharts::QLineSeries* series;
        const double* x; // null: the index is x
        int64_t nx;
        const double* y;
        int64_t from, to; // the data indices of the line's first and last point
        bool logX, logY;
        int16_t timeUnit;
        bool following = false;
    };
    QVector<ReducedLine> reduced_;
    QColor legendBackground_ = Qt::white;
    int legendOpacity_ = 100;
    double layoutScale_ = 1; // view pixels per chart unit
    double textScale_ = 1;   // chart units per unit of a record's text size
    double lineScale_ = 1;   // chart units per pixel of a record's line width
    QMargins fullMargins_;   // of a chart at full size
    QMarginsF fullLayoutMargins_;
    bool zoomed_ = false;
    bool panned_ = false;
};

// The laid-out size of a legend's entries: its layout's preferred size hint.
QSizeF chartsLegendLayoutSize(const QtCharts::QLegend* legend);
