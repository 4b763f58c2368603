// Series, axes, ranges and in-place settings of a Qt Charts chart made from a graph record.
// Not the chart's zoom and pan (ovchart.cpp) nor the reading of curve arrays (curvedata.cpp).
#include "charts/chartsmanager.h"

#include "charts/curvedata.h"
#include "model/graphpreferences.h"
#include "windows/gfxwindow.h"

#include <QtCharts/QAreaSeries>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QBoxPlotSeries>
#include <QtCharts/QBoxSet>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QDateTimeAxis>
#include <QtCharts/QLegendMarker>
#include <QtCharts/QLineSeries>
#include <QtCharts/QPolarChart>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QStackedBarSeries>
#include <QtCharts/QValueAxis>
#include <QDateTime>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QGraphicsView>

#include <algorithm>
#include <cmath>

using namespace QtCharts;

namespace {

// The interpreter's date scalars count days from 0001-01-01; date axes count milliseconds from 1970.
constexpr double DAYS_TO_1970 = 719164.0;
constexpr double MS_PER_DAY = 86400000.0;

const Qt::PenStyle PEN_STYLES[] = {Qt::NoPen, Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine,
                                   Qt::DashDotDotLine}; // by GraphPreferencesData::XY_STYLES

Qt::PenStyle penStyle(int style) {
    return style >= 0 && style < int(std::size(PEN_STYLES)) ? PEN_STYLES[style] : Qt::SolidLine;
}

QColor defaultColor(int entry) {
    const QStringList& colours = GraphPreferencesData::DEFAULT_COLORS;
    return QColor(colours[entry % colours.size()]);
}

QFont recordFont(const plotText& text) {
    QFont font(QString::fromLatin1(text.fontFace, int(strnlen(text.fontFace, sizeof text.fontFace))));
    if (text.fontSize > 0) font.setPointSize(text.fontSize);
    return font;
}

QColor recordColor(const char* field, const QColor& fallback) { return GraphicsUtil::getColor(field, fallback); }

// The ends of an axis in the chart's coordinates.
std::pair<double, double> axisBounds(const QAbstractAxis* axis) {
    if (auto* v = qobject_cast<const QValueAxis*>(axis)) return {v->min(), v->max()};
    if (auto* c = qobject_cast<const QCategoryAxis*>(axis)) return {c->min(), c->max()};
    if (auto* d = qobject_cast<const QDateTimeAxis*>(axis))
        return {double(d->min().toMSecsSinceEpoch()), double(d->max().toMSecsSinceEpoch())};
    if (auto* b = qobject_cast<const QBarCategoryAxis*>(axis)) return {-0.5, b->count() - 0.5};
    return {0, 1};
}

} // namespace

ChartsManager::ChartsManager(QChart* chart, bool polar) : chart_(chart), polar_(polar) {}

QRectF ChartsManager::graphArea() const { return chart_->plotArea(); }

QLegend* ChartsManager::graphLegend() const { return chart_->legend(); }

int ChartsManager::graphCount(int n) const {
    return int(std::count_if(entries_.begin(), entries_.end(), [n](const Entry& e) { return n < 0 || e.graphType == n; }));
}

void ChartsManager::clearChart() {
    chart_->removeAllSeries();
    for (QAbstractAxis* axis : chart_->axes()) {
        chart_->removeAxis(axis);
        delete axis;
    }
    axes_.clear();
    entries_.clear();
    extents_.clear();
    ranges_.clear();
    shown_.clear();
    categories_.clear();
    bars_ = nullptr;
    boxes_ = nullptr;
    zoomed_ = panned_ = false;
}

void ChartsManager::loadGraph(const qwtGraph* graph) {
    clearChart();
    if (!graph) return;
    QList<const qwtCurve*> curves;
    const int count = graph->curves ? graph->curveCount : 0;
    for (int i = 0; i < count; ++i) curves << &graph->curves[i];
    addCurves(graph, curves);
    applyGraphLook(*graph);
}

void ChartsManager::addCurves(const qwtGraph* graph, const QList<const qwtCurve*>& curves) {
    if (!graph || curves.isEmpty()) return;
    for (int i = 0; i < 2; ++i) {
        axisRecords_[int(GraphicsUtil::X_AXIS_ALIGNMENTS[i])] = &graph->xAxis[i];
        axisRecords_[int(GraphicsUtil::Y_AXIS_ALIGNMENTS[i])] = &graph->yAxis[i];
    }
    for (const qwtCurve* curve : curves) {
        addCurve(*graph, *curve, entries_.size());
        if (curve->legText[0] || GraphicsUtil::graphCategory(curve->graphType) == GraphicsUtil::Contour)
            legendEntries = true;
    }
    applyRanges();
    axisRecords_.clear();
    updateLegend();
}

void ChartsManager::addCurve(const qwtGraph& graph, const qwtCurve& curve, int entry) {
    const int category = GraphicsUtil::graphCategory(curve.graphType);
    switch (category) {
    case GraphicsUtil::Bar: addBarCurve(curve, entry); break;
    case GraphicsUtil::Box: addBoxCurve(curve, entry); break;
    case GraphicsUtil::Contour: addContourCurve(graph, curve); break;
    case GraphicsUtil::XY: case GraphicsUtil::Scatter: case GraphicsUtil::Area: case GraphicsUtil::Polar:
        addXYCurve(curve, category, entry);
        break;
    default: break; // surfaces have windows of their own
    }
}

double ChartsManager::chartX(const qwtCurve& curve, double x) const {
    return curve.timeSeriesUnit ? (x - DAYS_TO_1970) * MS_PER_DAY : x;
}

void ChartsManager::addXYCurve(const qwtCurve& curve, int category, int entry) {
    const QColor line = recordColor(curve.lineColor, defaultColor(entry));
    QXYSeries* points = category == GraphicsUtil::Scatter ? static_cast<QXYSeries*>(new QScatterSeries) : new QLineSeries;
    for (QPointF p : curvePoints(curve)) points->append(chartX(curve, p.x()), p.y());
    QPen pen(line, std::max<int>(curve.lineThickness, 1), penStyle(curve.lineStyle));
    points->setPen(pen);
    QAbstractSeries* series = points;
    if (auto* scatter = qobject_cast<QScatterSeries*>(points)) {
        scatter->setColor(recordColor(curve.fillColor, line));
        if (curve.symbolSize > 0) scatter->setMarkerSize(curve.symbolSize);
    } else if (category == GraphicsUtil::Area) {
        auto* area = new QAreaSeries(static_cast<QLineSeries*>(points));
        points->setParent(area); // the area series does not own its boundary
        QColor fill = recordColor(curve.fillColor, line);
        fill.setAlphaF(curve.fillOpacity > 0 ? std::min(curve.fillOpacity, int16_t(100)) / 100.0 : 1.0);
        area->setBrush(fill);
        area->setPen(pen);
        series = area;
    }
    for (const QPointF& p : points->points()) {
        extend(GraphicsUtil::curveAlignmentX(curve.xAxis), p.x());
        extend(GraphicsUtil::curveAlignmentY(curve.yAxis), p.y());
    }
    const QStringList labels = curveLabels(curve, true);
    if (!labels.isEmpty()) categories_ = labels;
    addSeries(series, curve, GraphPreferencesData::fromEncoding(curve.legText), curve.legText[0] != 0);
}

void ChartsManager::addBarCurve(const qwtCurve& curve, int entry) {
    if (!bars_) {
        bars_ = curve.barStacked ? static_cast<QAbstractBarSeries*>(new QStackedBarSeries) : new QBarSeries;
        if (curve.barWidth > 0) bars_->setBarWidth(curve.barWidth);
        addSeries(bars_, curve, QString(), false);
    } else {
        entries_ << Entry{bars_, curve.graphType, false};
    }
    auto* set = new QBarSet(GraphPreferencesData::fromEncoding(curve.legText));
    const QVector<double> values = curveYValues(curve);
    for (double v : values) set->append(v);
    set->setColor(recordColor(curve.fillColor, defaultColor(entry)));
    set->setBorderColor(recordColor(curve.lineColor, set->color()));
    bars_->append(set);
    QStringList labels = curveLabels(curve, true);
    const int64_t nx = curve.stringLabelsX ? 0 : curveDataLength(curve.x.values, curve.xLength);
    for (int i = labels.size(); i < values.size(); ++i)
        labels << (i < nx ? QString::number(curve.x.values[i], 'g', 6) : QString::number(i + 1));
    if (labels.size() > categories_.size()) categories_ = labels;
    for (double v : values) extend(GraphicsUtil::curveAlignmentY(curve.yAxis), v);
    extend(GraphicsUtil::curveAlignmentY(curve.yAxis), 0.0);
}

void ChartsManager::addBoxCurve(const qwtCurve& curve, int entry) {
    if (!boxes_) {
        boxes_ = new QBoxPlotSeries;
        addSeries(boxes_, curve, QString(), false);
    } else {
        entries_ << Entry{boxes_, curve.graphType, false};
    }
    const QVector<double> stats = curveBoxStatistics(curveYValues(curve));
    if (stats.isEmpty()) return;
    const QString name = GraphPreferencesData::fromEncoding(curve.legText);
    auto* box = new QBoxSet(stats[0], stats[1], stats[2], stats[3], stats[4], name);
    box->setBrush(recordColor(curve.fillColor, defaultColor(entry)));
    boxes_->append(box);
    categories_ << (name.isEmpty() ? QString::number(boxes_->count()) : name);
    for (double v : stats) extend(GraphicsUtil::curveAlignmentY(curve.yAxis), v);
}

void ChartsManager::addContourCurve(const qwtGraph& graph, const qwtCurve& curve) {
    const int levels = graph.zLevels ? graph.zLevelCount : 0;
    const QStringList& viridis = GraphPreferencesData::VIRIDIS_COLOR_MAP;
    for (int k = 0; k < levels; ++k) {
        const QColor fallback(viridis[k % viridis.size()]);
        const QColor colour = k < graph.zColorCount && graph.zColors ? recordColor(graph.zColors[k], fallback) : fallback;
        const QString name = QString::number(graph.zLevels[k], graph.contourLabelFormat ? graph.contourLabelFormat : 'g',
                                             graph.contourLabelPrecision > 0 ? graph.contourLabelPrecision : 6);
        bool first = true;
        for (const QVector<QPointF>& line : curveContourLines(curve, graph.zLevels[k])) {
            auto* series = new QLineSeries;
            series->replace(line);
            series->setPen(QPen(colour, std::max<int>(curve.lineThickness, 1)));
            for (const QPointF& p : line) {
                extend(GraphicsUtil::curveAlignmentX(curve.xAxis), p.x());
                extend(GraphicsUtil::curveAlignmentY(curve.yAxis), p.y());
            }
            addSeries(series, curve, name, first);
            first = false;
        }
    }
}

void ChartsManager::addSeries(QAbstractSeries* series, const qwtCurve& curve, const QString& name, bool inLegend) {
    if (!name.isEmpty()) series->setName(name);
    chart_->addSeries(series);
    attachSeries(series, curve);
    entries_ << Entry{series, curve.graphType, inLegend};
}

void ChartsManager::attachSeries(QAbstractSeries* series, const qwtCurve& curve) {
    series->attachAxis(ensureAxis(AbstractChartsAxis::XAxis, GraphicsUtil::curveAlignmentX(curve.xAxis), curve));
    series->attachAxis(ensureAxis(AbstractChartsAxis::YAxis, GraphicsUtil::curveAlignmentY(curve.yAxis), curve));
}

QAbstractAxis* ChartsManager::makeAxis(int orientation, const qwtCurve& curve) const {
    const int category = GraphicsUtil::graphCategory(curve.graphType);
    if (orientation == AbstractChartsAxis::XAxis) {
        if ((category == GraphicsUtil::Bar || category == GraphicsUtil::Box) && !polar_) return new QBarCategoryAxis;
        if (curve.stringLabelsX) return new QCategoryAxis;
        if (curve.timeSeriesUnit && !polar_) return new QDateTimeAxis;
    } else if (curve.stringLabelsY) {
        return new QCategoryAxis;
    }
    return new QValueAxis;
}

QAbstractAxis* ChartsManager::ensureAxis(int orientation, Qt::Alignment alignment, const qwtCurve& curve) {
    if (AbstractChartsAxis* known = axes_.axis(alignment)) return known->axis();
    QAbstractAxis* axis = makeAxis(orientation, curve);
    if (auto* polar = dynamic_cast<QPolarChart*>(chart_))
        polar->addAxis(axis, orientation == AbstractChartsAxis::XAxis ? QPolarChart::PolarOrientationAngular
                                                                      : QPolarChart::PolarOrientationRadial);
    else
        chart_->addAxis(axis, alignment);
    const plotAxis* record = axisRecords_.value(int(alignment));
    const int ticks = record ? record->majorTicks : 0;
    const int minor = record ? record->minorTicks : 0;
    if (orientation == AbstractChartsAxis::XAxis)
        axes_.addAxis(alignment, std::make_unique<ChartsAxisX>(axis, ticks, minor, curve.timeSeriesUnit));
    else
        axes_.addAxis(alignment, std::make_unique<ChartsAxisY>(axis, ticks, minor));
    if (record) applyAxisRecord(axis, *record);
    if (axisAdded) axisAdded(orientation, alignment, record);
    return axis;
}

void ChartsManager::addChartAxis(int orientation, Qt::Alignment alignment, const plotAxis* record) {
    qwtCurve plain{};
    if (record) axisRecords_[int(alignment)] = record;
    ensureAxis(orientation, alignment, plain);
    axisRecords_.remove(int(alignment));
}

void ChartsManager::extend(Qt::Alignment alignment, double value) {
    Extent& e = extents_[int(alignment)];
    if (e.count == 0 || value < e.min) e.min = value;
    if (e.count == 0 || value > e.max) e.max = value;
    ++e.count;
}

void ChartsManager::applyRanges() {
    for (AbstractChartsAxis* entry : axes_.axes()) {
        const int alignment = int(axes_.axisAlignment(entry->axis()));
        const plotAxis* record = axisRecords_.value(alignment);
        QAbstractAxis* axis = entry->axis();
        if (auto* bar = qobject_cast<QBarCategoryAxis*>(axis)) {
            bar->setCategories(categories_);
            continue;
        }
        if (auto* cat = qobject_cast<QCategoryAxis*>(axis)) {
            for (const QString& label : cat->categoriesLabels()) cat->remove(label);
            for (int i = 0; i < categories_.size(); ++i) cat->append(categories_[i], i + 0.5);
            cat->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
        }
        if (!extents_.contains(alignment)) continue;
        const Extent e = extents_[alignment];
        ranges_[alignment] = Range(e.min, e.max, e.count);
        double lo = e.min, hi = e.max;
        if (record && std::isfinite(record->rangeMin) && std::isfinite(record->rangeMax) && record->rangeMin < record->rangeMax) {
            lo = record->rangeMin;
            hi = record->rangeMax;
        } else {
            const double room = (hi > lo ? hi - lo : std::max(std::fabs(hi), 1.0)) * Range::DEFAULT_MARGIN;
            lo -= room;
            hi += room;
        }
        shown_[alignment] = Range(lo, hi, e.count);
        if (auto* dt = qobject_cast<QDateTimeAxis*>(axis))
            dt->setRange(QDateTime::fromMSecsSinceEpoch(qint64(lo)), QDateTime::fromMSecsSinceEpoch(qint64(hi)));
        else
            axis->setRange(lo, hi);
    }
}

void ChartsManager::applyAxisRecord(QAbstractAxis* axis, const plotAxis& r) {
    axis->setVisible(r.show != 0);
    axis->setTitleText(GraphPreferencesData::fromEncoding(r.label.text));
    axis->setTitleFont(recordFont(r.label));
    axis->setTitleBrush(recordColor(r.label.color, Qt::black));
    axis->setLabelsFont(recordFont(r.numbers));
    axis->setLabelsColor(recordColor(r.numbers.color, Qt::black));
    axis->setLabelsAngle(r.tickLabelAngle);
    axis->setLinePen(QPen(recordColor(r.axisLine.color, Qt::black), std::max(r.axisLine.width, 1.0), penStyle(r.axisLine.style)));
    axis->setGridLineVisible(r.gridLine.style != 0);
    axis->setGridLineColor(recordColor(r.gridLine.color, Qt::lightGray));
    axis->setMinorGridLineVisible(r.minorGridLine.style != 0);
    const QString format = QString::fromLatin1(r.tickLabelFormat, int(strnlen(r.tickLabelFormat, sizeof r.tickLabelFormat)));
    if (auto* value = qobject_cast<QValueAxis*>(axis)) {
        if (r.majorTicks >= 2) value->setTickCount(r.majorTicks);
        if (r.minorTicks >= 0) value->setMinorTickCount(r.minorTicks);
        if (!format.isEmpty()) value->setLabelFormat(format);
    } else if (auto* dt = qobject_cast<QDateTimeAxis*>(axis)) {
        if (r.majorTicks >= 2) dt->setTickCount(r.majorTicks);
        if (!format.isEmpty()) dt->setFormat(format);
    }
}

void ChartsManager::applyGraphLook(const qwtGraph& g) {
    chart_->setTitle(GraphPreferencesData::fromEncoding(g.title.text));
    chart_->setTitleFont(recordFont(g.title));
    chart_->setTitleBrush(recordColor(g.title.color, Qt::black));
    const QColor background = recordColor(g.bgColor, Qt::white);
    chart_->setBackgroundBrush(background);
    if (backgroundChanged) backgroundChanged(background);
    QLegend* legend = chart_->legend();
    legend->setFont(recordFont(g.legendItems));
    legend->setLabelColor(recordColor(g.legendItems.color, Qt::black));
    legendBackground_ = recordColor(g.legendBgColor, Qt::white);
    legendOpacity_ = g.legendOpacity;
    applyLegendSetting(GfxWindow::LegendOpacity, g.legendOpacity);
    legend->setPen(QPen(recordColor(g.legendBorder.color, Qt::black), g.legendBorder.width, penStyle(g.legendBorder.style)));
    legend->setVisible(g.legendEnabled != 0 && legendEntries);
}

void ChartsManager::updateLegend() {
    for (const Entry& e : entries_)
        for (QLegendMarker* m : chart_->legend()->markers(e.series)) {
            const bool perSet = qobject_cast<QAbstractBarSeries*>(e.series) || qobject_cast<QBoxPlotSeries*>(e.series);
            m->setVisible(perSet ? !m->label().isEmpty() : e.inLegend);
        }
}

Range ChartsManager::range(Qt::Alignment alignment) const { return ranges_.value(int(alignment)); }

void ChartsManager::resetZoom() {
    chart_->zoomReset();
    if (panned_)
        for (AbstractChartsAxis* entry : axes_.axes()) {
            const Range r = shown_.value(int(axes_.axisAlignment(entry->axis())));
            if (r.isUnset()) continue;
            if (auto* dt = qobject_cast<QDateTimeAxis*>(entry->axis()))
                dt->setRange(QDateTime::fromMSecsSinceEpoch(qint64(r.min.value)), QDateTime::fromMSecsSinceEpoch(qint64(r.max.value)));
            else
                entry->axis()->setRange(r.min.value, r.max.value);
        }
    zoomed_ = panned_ = false;
}

QPointF ChartsManager::dataPointPos(const QPointF& point, const QPoint& axes, const QPoint& coordTypes) const {
    const AbstractChartsAxis* ax = axes_.axis(GraphicsUtil::curveAlignmentX(axes.x()));
    const AbstractChartsAxis* ay = axes_.axis(GraphicsUtil::curveAlignmentY(axes.y()));
    if (!ax || !ay) return {};
    auto read = [](const QAbstractAxis* axis, double v, int type) {
        return qobject_cast<const QDateTimeAxis*>(axis) && type != 0 ? (v - DAYS_TO_1970) * MS_PER_DAY : v;
    };
    const double vx = read(ax->axis(), point.x(), coordTypes.x());
    const double vy = read(ay->axis(), point.y(), coordTypes.y());
    QPointF at;
    if (polar_ && !entries_.isEmpty()) {
        at = chart_->mapToPosition(QPointF(vx, vy), entries_.first().series);
    } else {
        const auto [x0, x1] = axisBounds(ax->axis());
        const auto [y0, y1] = axisBounds(ay->axis());
        const QRectF area = chart_->plotArea();
        at = QPointF(area.left() + (x1 > x0 ? (vx - x0) / (x1 - x0) : 0) * area.width(),
                     area.bottom() - (y1 > y0 ? (vy - y0) / (y1 - y0) : 0) * area.height());
    }
    at = chart_->mapToScene(at);
    const QList<QGraphicsView*> views = chart_->scene() ? chart_->scene()->views() : QList<QGraphicsView*>();
    if (views.isEmpty()) return at;
    return views.first()->mapTo(views.first()->window(), views.first()->mapFromScene(at));
}

void ChartsManager::applySetting(int field, const QVariant& value, int index) {
    QLegend* legend = chart_->legend();
    switch (field) {
    case GfxWindow::TitleCaption: chart_->setTitle(value.toString()); return;
    case GfxWindow::TitleFont: chart_->setTitleFont(GraphicsUtil::fontFromVariant(value)); return;
    case GfxWindow::TitleColor: chart_->setTitleBrush(QColor(value.toString())); return;
    case GfxWindow::GeneralBGColor: {
        const QColor c = GraphicsUtil::getColor(value.toString().toLatin1().constData(), Qt::white);
        chart_->setBackgroundBrush(c);
        if (backgroundChanged) backgroundChanged(c);
        return;
    }
    case GfxWindow::LegendEnabled: legend->setVisible(value.toInt() != 0 && legendEntries); return;
    case GfxWindow::LegendFont: legend->setFont(GraphicsUtil::fontFromVariant(value)); return;
    case GfxWindow::LegendColor: legend->setLabelColor(QColor(value.toString())); return;
    default: break;
    }
    if (field >= GfxWindow::LegendBGColor && field <= GfxWindow::LegendBorderWidth) applyLegendSetting(field, value);
    else if (field >= GfxWindow::XAxisLabel && field <= GfxWindow::XAxisMinorGridLineColor)
        applyAxisSetting(AbstractChartsAxis::XAxis, field - GfxWindow::XAxisLabel, value, index);
    else if (field >= GfxWindow::YAxisLabel && field <= GfxWindow::YAxisMinorGridLineColor)
        applyAxisSetting(AbstractChartsAxis::YAxis, field - GfxWindow::YAxisLabel, value, index);
}

void ChartsManager::applyLegendSetting(int field, const QVariant& value) {
    QLegend* legend = chart_->legend();
    if (field == GfxWindow::LegendBGColor) legendBackground_ = QColor(value.toString());
    if (field == GfxWindow::LegendOpacity) legendOpacity_ = value.toInt();
    if (field == GfxWindow::LegendBGColor || field == GfxWindow::LegendOpacity) {
        QColor c = legendBackground_.isValid() ? legendBackground_ : QColor(Qt::white);
        c.setAlphaF(std::clamp(legendOpacity_, 0, 100) / 100.0);
        legend->setBrush(c);
        return;
    }
    QPen pen = legend->pen();
    if (field == GfxWindow::LegendBorderStyle) pen.setStyle(penStyle(value.toInt()));
    if (field == GfxWindow::LegendBorderColor) pen.setColor(QColor(value.toString()));
    if (field == GfxWindow::LegendBorderWidth) pen.setWidthF(value.toDouble());
    legend->setPen(pen);
}

void ChartsManager::applyAxisSetting(int orientation, int offset, const QVariant& value, int index) {
    const auto& list = orientation == AbstractChartsAxis::XAxis ? GraphicsUtil::X_AXIS_ALIGNMENTS : GraphicsUtil::Y_AXIS_ALIGNMENTS;
    if (index < 0 || index >= list.size()) return;
    const AbstractChartsAxis* entry = axes_.axis(list[index]);
    if (!entry) return;
    QAbstractAxis* axis = entry->axis();
    // Offsets from an axis group's label, in the order of the settings fields.
    switch (offset) {
    case 0: axis->setTitleText(value.toString()); break;
    case 1: axis->setVisible(value.toInt() != 0); break;
    case 2: axis->setTitleFont(GraphicsUtil::fontFromVariant(value)); break;
    case 3: axis->setTitleBrush(QColor(value.toString())); break;
    case 5: axis->setLabelsFont(GraphicsUtil::fontFromVariant(value)); break;
    case 6: axis->setLabelsColor(QColor(value.toString())); break;
    case 7: { QPen p = axis->linePen(); p.setStyle(penStyle(value.toInt())); axis->setLinePen(p); break; }
    case 8: { QPen p = axis->linePen(); p.setWidthF(value.toDouble()); axis->setLinePen(p); break; }
    case 9: axis->setLinePenColor(QColor(value.toString())); break;
    case 11: axis->setGridLineVisible(value.toInt() != 0); break;
    case 13: axis->setGridLineColor(QColor(value.toString())); break;
    case 14: axis->setMinorGridLineVisible(value.toInt() != 0); break;
    case 16: axis->setMinorGridLineColor(QColor(value.toString())); break;
    default: break; // interpreters, tick placement and widths that Qt Charts does not draw
    }
}

QSizeF chartsLegendLayoutSize(const QLegend* legend) {
    if (!legend) return {};
    const QGraphicsLayout* layout = legend->layout();
    return layout ? layout->effectiveSizeHint(Qt::PreferredSize) : legend->effectiveSizeHint(Qt::PreferredSize);
}
