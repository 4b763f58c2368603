// Series, axes, ranges and in-place settings of a Qt Charts chart made from a graph record.
// Not the chart's zoom and pan (ovchart.cpp) nor the reading of curve arrays (curvedata.cpp).
#include "charts/chartsmanager.h"

#include "charts/axisticks.h"
#include "charts/curvedata.h"
#include "charts/plotoverlays.h"
#include "model/graphsettings.h"
#include "properties/graphpreferences.h"

#include <QtCharts/QAreaSeries>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QBoxPlotSeries>
#include <QtCharts/QBoxSet>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QDateTimeAxis>
#include <QtCharts/QHorizontalBarSeries>
#include <QtCharts/QHorizontalStackedBarSeries>
#include <QtCharts/QLegendMarker>
#include <QtCharts/QLineSeries>
#include <QtCharts/QLogValueAxis>
#include <QtCharts/QPolarChart>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QStackedBarSeries>
#include <QtCharts/QValueAxis>
#include <QDateTime>
#include <QFontMetricsF>
#include <QLineF>
#include <QTextDocumentFragment>
#include <QHash>
#include <QSet>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsView>

#include <algorithm>
#include <cmath>

using namespace QtCharts;

namespace {

// The interpreter's date scalars count days from 0001-01-01; date axes count milliseconds from 1970.
constexpr double DAYS_TO_1970 = 719164.0;
constexpr double MS_PER_DAY = 86400000.0;
constexpr double LOG_BASE = 10;
constexpr double FULL_TURN = 2 * M_PI;
constexpr double FULL_TURN_DEGREES = 360;
constexpr double ON_TURN = 1e-9; // angles this share of a turn past 2 pi still read as radians
// Long lines are reduced to this many x columns: more than a picture's pixel columns.
constexpr int REDUCED_COLUMNS = 8192;
// Scatter series of more points are drawn as marks merged per pixel, not a scene item per point.
constexpr int DENSE_SCATTER_POINTS = 5000;
constexpr int FILL_SAMPLES = 4; // a legend's place is tested at this many steps across a filled band
constexpr int ANGLE_TICKS = 8; // eighths of a turn on the angle axis
constexpr double OVERLAID_SHARE = 0.5; // of its opacity, for a histogram drawn over another
constexpr double DEFAULT_BAR_SHARE = 0.5; // of the closest x spacing, as Qt Charts gives a bar of its category
constexpr int CONTOUR_KEY_PRECISION = 3; // digits of the level values in the key, where the record gives none
// Pixels an automatic axis gives each tick label: numbers across, dates across, numbers up.
constexpr double VALUE_LABEL_ROOM = 60;
constexpr double TIME_LABEL_ROOM = 75;
constexpr double VERTICAL_LABEL_ROOM = 40;
constexpr double LABEL_GAP = 4; // pixels at least between neighbouring tick labels across
// Qt Charts gives each label of an axis an equal share of its length, less this padding either
// side, and measures a label with this margin of its rich text either side
constexpr double QT_LABEL_PADDING = 4;
constexpr double QT_TEXT_MARGIN = 4;
constexpr double LOG_TICK_ROOM = 5; // Qt Charts' tick length, out from the plot area
// A view smaller than this (a cell of a large layout) lays its chart out at this size and draws
// it scaled down, with Qt's fixed paddings and tick lengths; texts are laid out larger so that
// they are drawn at the view's share of their size, but no smaller than the smallest readable
// share; lines and symbols are laid out larger so that they are drawn at their own width, and
// the margins around the plot area smaller, so that they are drawn at the view's share squared.
constexpr double FULL_SIZE_WIDTH = 320;
constexpr double FULL_SIZE_HEIGHT = 240;
constexpr double SMALLEST_TEXT_SCALE = 0.4;
constexpr double SCALE_STEP = 0.02; // smaller changes of size leave the texts as they are

using GU = GraphicsUtil;

const Qt::PenStyle PEN_STYLES[] = {Qt::NoPen, Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine,
                                   Qt::DashDotDotLine}; // by GraphPreferencesData::XY_STYLES

Qt::PenStyle penStyle(int style) {
    return style >= 0 && style < int(std::size(PEN_STYLES)) ? PEN_STYLES[style] : Qt::SolidLine;
}

QColor defaultColor(int entry) {
    const QStringList& colours = GraphPreferencesData::DEFAULT_COLORS;
    return QColor(colours[entry % colours.size()]);
}

// Qt Charts lays every title, label and legend entry out as rich text: escaped, a text is drawn as typed.
// Rich text that shows typed as it stands: markup characters escaped, a line break where it breaks.
QString shownText(const QString& typed) { return typed.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>")); }

QString shownText(const char* encoded) { return shownText(GraphPreferencesData::fromEncoding(encoded)); }

// Qt's category axes key their labels by text and drop one that comes again (a bar axis a null
// one too): each such label told apart by a comment of its rich text, which draws nothing.
QStringList distinctLabels(QStringList labels) {
    QHash<QString, int> times;
    for (QString& label : labels) {
        if (const int n = times[label]++; n > 0) label += QStringLiteral("<!--%1-->").arg(n);
        else if (label.isNull()) label = QStringLiteral("");
    }
    return labels;
}

// Whether any of the segment from a to b lies in rect; a segment wholly to one side of it is
// told at once.
bool segmentMeets(const QPointF& a, const QPointF& b, const QRectF& rect) {
    if ((a.x() < rect.left() && b.x() < rect.left()) || (a.x() > rect.right() && b.x() > rect.right()) ||
        (a.y() < rect.top() && b.y() < rect.top()) || (a.y() > rect.bottom() && b.y() > rect.bottom()))
        return false;
    if (rect.contains(a) || rect.contains(b)) return true;
    const QLineF segment(a, b);
    const QLineF edges[] = {{rect.topLeft(), rect.topRight()}, {rect.topRight(), rect.bottomRight()},
                            {rect.bottomRight(), rect.bottomLeft()}, {rect.bottomLeft(), rect.topLeft()}};
    return std::any_of(std::begin(edges), std::end(edges),
                       [&](const QLineF& edge) { return segment.intersects(edge, nullptr) == QLineF::BoundedIntersection; });
}

constexpr int LEGEND_MOST_LINES = 3;          // of one entry; the last cut with "..." beyond
constexpr int LEGEND_FEWEST_CHARACTERS = 12; // a line has room for about this many at least

// typed in lines of at most width in metrics, broken at spaces where it can (within a word where
// one word is wider), as rich text: each line escaped, a line break between them.
QString shownLegendText(const QString& typed, const QFontMetricsF& metrics, double width) {
    QStringList lines;
    for (const QString& paragraph : typed.split(QLatin1Char('\n'))) {
        QString line;
        for (const QString& word : paragraph.split(QLatin1Char(' '))) {
            const QString joined = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
            if (metrics.horizontalAdvance(joined) <= width) {
                line = joined;
                continue;
            }
            if (!line.isEmpty()) lines << line;
            line = word;
            while (metrics.horizontalAdvance(line) > width && line.size() > 1) {
                int fit = 1;
                while (fit < line.size() && metrics.horizontalAdvance(line.left(fit + 1)) <= width) ++fit;
                lines << line.left(fit);
                line = line.mid(fit);
            }
        }
        lines << line;
    }
    if (lines.size() > LEGEND_MOST_LINES) {
        const QString rest = QStringList(lines.mid(LEGEND_MOST_LINES - 1)).join(QLatin1Char(' '));
        lines = lines.mid(0, LEGEND_MOST_LINES - 1);
        lines << metrics.elidedText(rest, Qt::ElideRight, width);
    }
    for (QString& line : lines) line = line.toHtmlEscaped();
    return lines.join(QStringLiteral("<br>"));
}

QFont recordFont(const plotText& text) { return GraphicsUtil::recordFont(text); }

QPen penScaled(QPen pen, double factor) {
    pen.setWidthF(pen.widthF() * factor);
    return pen;
}

void axisScaleLines(QAbstractAxis* axis, double factor) {
    axis->setLinePen(penScaled(axis->linePen(), factor));
    axis->setGridLinePen(penScaled(axis->gridLinePen(), factor));
    axis->setMinorGridLinePen(penScaled(axis->minorGridLinePen(), factor));
}

void seriesScaleLines(QAbstractSeries* series, double factor) {
    if (auto* xy = qobject_cast<QXYSeries*>(series)) xy->setPen(penScaled(xy->pen(), factor));
    if (auto* scatter = qobject_cast<QScatterSeries*>(series)) scatter->setMarkerSize(scatter->markerSize() * factor);
    if (auto* area = qobject_cast<QAreaSeries*>(series)) area->setPen(penScaled(area->pen(), factor));
}

QFont fontScaled(QFont font, double factor) {
    if (font.pointSizeF() > 0) font.setPointSizeF(font.pointSizeF() * factor);
    else if (font.pixelSize() > 0) font.setPixelSize(std::max(1, int(std::lround(font.pixelSize() * factor))));
    return font;
}

QColor recordColor(const char* field, const QColor& fallback) { return GraphicsUtil::getColor(field, fallback); }

bool isReference(int graphType) { return graphType >= GU::ReferenceXBandType && graphType <= GU::ReferenceYLineType; }

bool isHistogram(const qwtCurve& curve) {
    return (curve.graphType == GU::HistogramType || curve.graphType == GU::HistogramPercentType) && curve.v &&
           curve.vLength == curve.yLength + 1 && curve.yLength > 0 && !curve.stringLabelsX && !curve.stringLabelsY;
}

// Whether the curve's graph type draws the axis of orientation on a logarithmic scale.
bool logAxis(const qwtCurve& curve, int orientation) {
    switch (curve.graphType) {
    case GU::LogLogType: return true;
    case GU::LogXType: return orientation == AbstractChartsAxis::XAxis;
    case GU::LogYType: case GU::TimeSeriesLogType: return orientation == AbstractChartsAxis::YAxis;
    default: return false;
    }
}

// Whether the record sets the ticks itself: a tick count or a tick interval.
bool recordTicks(const plotAxis* record) { return record && (record->majorTicks >= 2 || record->tickInterval > 0); }

bool recordRange(const plotAxis* record) {
    return record && std::isfinite(record->rangeMin) && std::isfinite(record->rangeMax) && record->rangeMin < record->rangeMax;
}

// The angle axis: eighths of a turn in radians (as multiples of pi) or degrees; the full turn is
// where 0 is, so it has no label of its own.
AxisTicks angleTicks(double turn) {
    AxisTicks t;
    t.min = 0;
    t.max = turn;
    const bool degrees = turn == FULL_TURN_DEGREES;
    const QString pi = QString(QChar(0x03C0));
    for (int k = 0; k < ANGLE_TICKS; ++k) {
        t.values << turn * k / ANGLE_TICKS;
        if (degrees) t.labels << QString::number(45 * k) + QChar(0x00B0);
        else if (k == 0) t.labels << QStringLiteral("0");
        else {
            const int g = std::gcd(k, 4); // k/4 pi in lowest terms
            const int num = k / g, den = 4 / g;
            t.labels << (num == 1 ? QString() : QString::number(num)) + pi + (den == 1 ? QString() : QStringLiteral("/%1").arg(den));
        }
    }
    return t;
}

// Qt's log axis keeps a range within its fuzzy compare of the new one (the data's
// 9999.999999999995 would stay), and counts its decades through ln(x) / ln(10), which puts 1e-4
// at -3.999999999999999: either loses the tick of an end decade. Set apart first, and where the
// count still falls short, widened by a share no picture shows.
constexpr double LOG_EDGE = 1e-10;
constexpr double DECADE_SNAP = 1e-9; // data this close to a decade (relatively, in log10) end there

// An end Qt's axes would keep: within the fuzzy compare (1e-12 of the values) of the new one.
bool staleEnd(double was, double now) { return was != now && qFuzzyCompare(was, now); }

// A value axis' range exactly: set apart first where Qt would keep an end (a near-flat curve's
// range would stay the data's, its points off the ticks that the widened range places).
void setValueRange(QValueAxis* axis, double lo, double hi) {
    if (staleEnd(axis->min(), lo) || staleEnd(axis->max(), hi)) axis->setRange(lo - 1 - std::fabs(lo), hi + 1 + std::fabs(hi));
    axis->setRange(lo, hi);
}

void setLogRange(QLogValueAxis* axis, double lo, double hi) {
    const auto set = [&](double from, double to) {
        if (staleEnd(axis->min(), from) || staleEnd(axis->max(), to)) axis->setRange(from / LOG_BASE, to * LOG_BASE);
        axis->setRange(from, to);
    };
    set(lo, hi);
    // the axis' ticks are the powers of its base: of ten, or of a power of ten where they are thinned
    const double each = std::log10(axis->base());
    const int powers = int(std::floor(std::log10(hi) / each + DECADE_SNAP) - std::ceil(std::log10(lo) / each - DECADE_SNAP)) + 1;
    if (axis->tickCount() != powers) set(lo * (1 - LOG_EDGE), hi * (1 + LOG_EDGE));
}

// Decades between two labels of a log axis, the fewest of these that leaves each label its room.
constexpr int LOG_LABEL_STEPS[] = {1, 2, 3, 4, 5, 10, 20, 30, 50, 100};
constexpr double MINOR_DECADE_ROOM = 40; // pixels of a decade at least for its eight minor ticks

} // namespace

ChartsManager::ChartsManager(QChart* chart, bool polar) : chart_(chart), polar_(polar), fullMargins_(chart->margins()) {
    // the ticks that a new plot size has room for, within the ranges shown
    QObject::connect(chart, &QChart::plotAreaChanged, chart, [this] { fitTicks(); });
    if (const QGraphicsLayout* layout = chart->layout()) {
        qreal left = 0, top = 0, right = 0, bottom = 0;
        layout->getContentsMargins(&left, &top, &right, &bottom);
        fullLayoutMargins_ = QMarginsF(left, top, right, bottom);
    }
}

// The chart outlives its manager: its axes stop telling the manager of range changes.
ChartsManager::~ChartsManager() {
    QObject::disconnect(chart_, &QChart::plotAreaChanged, chart_, nullptr);
    for (const ReducedLine& r : reduced_)
        for (QAbstractAxis* axis : r.series->attachedAxes()) QObject::disconnect(axis, nullptr, r.series, nullptr);
    for (const QAbstractAxis* axis : ticked_.keys()) QObject::disconnect(axis, nullptr, axis, nullptr);
}

QRectF ChartsManager::graphArea() const {
    const QRectF area = chart_->plotArea();
    return QRectF(area.topLeft() * layoutScale_, area.size() * layoutScale_);
}

QFont ChartsManager::shownFont(const QFont& font) const { return fontScaled(font, textScale_); }

// The legend is drawn in a view of its own, unscaled, and measured where it is placed: it keeps
// the text size of the chart's size then.
QFont ChartsManager::shownLegendFont(const QFont& font) const { return fontScaled(font, textScale_ * layoutScale_); }

double ChartsManager::fitToSize(const QSizeF& size) {
    if (size.isEmpty()) return layoutScale_;
    const double share = std::min({size.width() / FULL_SIZE_WIDTH, size.height() / FULL_SIZE_HEIGHT, 1.0});
    if (std::fabs(share - layoutScale_) < SCALE_STEP && (share < 1 || layoutScale_ == 1)) return layoutScale_;
    const double text = std::max(share, SMALLEST_TEXT_SCALE) / share, lines = 1 / share;
    const double textFactor = text / textScale_, lineFactor = lines / lineScale_;
    layoutScale_ = share;
    textScale_ = text;
    lineScale_ = lines;
    chart_->setTitleFont(fontScaled(chart_->titleFont(), textFactor));
    for (QAbstractAxis* axis : chart_->axes()) {
        axis->setTitleFont(fontScaled(axis->titleFont(), textFactor));
        axis->setLabelsFont(fontScaled(axis->labelsFont(), textFactor));
        axisScaleLines(axis, lineFactor);
    }
    for (QAbstractSeries* series : chart_->series()) seriesScaleLines(series, lineFactor);
    applyMargins();
    if (QGraphicsLayout* layout = chart_->layout()) {
        const QMarginsF m = fullLayoutMargins_ * share;
        layout->setContentsMargins(m.left(), m.top(), m.right(), m.bottom());
    }
    fitTicks(); // the labels' room in the new text size, where the plot area stays as it was
    return layoutScale_;
}

QLegend* ChartsManager::graphLegend() const { return chart_->legend(); }

int ChartsManager::graphCount(int n) const {
    return int(std::count_if(entries_.begin(), entries_.end(), [n](const Entry& e) { return !e.symbols && (n < 0 || e.graphType == n); })) +
           int(std::count_if(references_.begin(), references_.end(), [n](const Reference& r) { return n < 0 || r.graphType == n; }));
}

void ChartsManager::applyMargins() {
    const QMargins m = (QMarginsF(fullMargins_) * layoutScale_ + nameRoom_ + edgeRoom_).toMargins();
    if (chart_->margins() != m) chart_->setMargins(m);
}

void ChartsManager::fitNames() {
    QMarginsF room;
    for (AbstractChartsAxis* entry : axes_.axes()) {
        auto* bar = qobject_cast<QBarCategoryAxis*>(entry->axis());
        if (!bar) continue;
        const Qt::Alignment alignment = axes_.axisAlignment(bar);
        CategoryLabelItem*& item = names_[bar];
        if (!item) item = new CategoryLabelItem(chart_, bar, alignment);
        double need = 0;
        if (!item->fit(need)) continue;
        // beyond what the axis keeps for its hidden labels: the space between the plot area and
        // the chart's margins on that side
        const QRectF area = chart_->plotArea(), whole = chart_->rect();
        const QMargins m = chart_->margins();
        qreal left = 0, top = 0, right = 0, bottom = 0;
        if (const QGraphicsLayout* layout = chart_->layout()) layout->getContentsMargins(&left, &top, &right, &bottom);
        const auto more = [&](double kept) { return std::max(0.0, need - kept); };
        if (alignment & Qt::AlignBottom)
            room.setBottom(std::max(room.bottom(), more(whole.bottom() - area.bottom() - m.bottom() - bottom)));
        else if (alignment & Qt::AlignTop)
            room.setTop(std::max(room.top(), more(area.top() - whole.top() - m.top() - top)));
        else if (alignment & Qt::AlignLeft)
            room.setLeft(std::max(room.left(), more(area.left() - whole.left() - m.left() - left)));
        else
            room.setRight(std::max(room.right(), more(whole.right() - area.right() - m.right() - right)));
    }
    if (room == nameRoom_) return;
    nameRoom_ = room;
    applyMargins();
}

void ChartsManager::clearChart() {
    legendTexts_.clear();
    qDeleteAll(names_);
    names_.clear();
    qDeleteAll(axisNotes_);
    axisNotes_.clear();
    nameRoom_ = edgeRoom_ = QMarginsF();
    applyMargins();
    qDeleteAll(errorBars_);
    errorBars_.clear();
    qDeleteAll(denseScatters_);
    denseScatters_.clear();
    for (const Reference& r : references_) delete r.item;
    references_.clear();
    reduced_.clear();
    chart_->removeAllSeries();
    ticked_.clear();
    tickFormats_.clear();
    tickOffsets_.clear();
    stacks_.clear();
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
    barX_.clear();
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
        if ((curve->legText[0] && !isReference(curve->graphType)) || GraphicsUtil::graphCategory(curve->graphType) == GraphicsUtil::Contour)
            legendEntries = true;
    }
    applyRanges();
    axisRecords_.clear();
    updateLegend();
    followZoom();
}

void ChartsManager::addCurve(const qwtGraph& graph, const qwtCurve& curve, int entry) {
    if (isReference(curve.graphType)) {
        addReferenceCurve(curve, entry);
        return;
    }
    const int category = GraphicsUtil::graphCategory(curve.graphType);
    // a polar chart takes lines, points and areas only (Qt refuses, and leaves unowned, any other
    // series): its bars and boxes are left out, as its reference lines are
    if (polar_ && (category == GraphicsUtil::Box || (category == GraphicsUtil::Bar && !isHistogram(curve)))) return;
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
    const QPen pen(line, std::max<int>(curve.lineThickness, 1), penStyle(curve.lineStyle));
    const QString name = shownText(curve.legText);
    const Qt::Alignment ax = GraphicsUtil::curveAlignmentX(curve.xAxis), ay = GraphicsUtil::curveAlignmentY(curve.yAxis);
    const QStringList labels = curveLabels(curve, true);
    if (!labels.isEmpty()) categories_ = labels;
    const AbstractChartsAxis* known = polar_ ? nullptr : axes_.axis(ax);
    const bool overBars = known && qobject_cast<QBarCategoryAxis*>(known->axis());
    auto take = [&](QVector<QPointF>& points) {
        for (QPointF& p : points) {
            p.setX(overBars ? categoryPosition(p.x()) : chartX(curve, p.x()));
            extend(ax, p.x());
            extend(ay, p.y());
        }
    };
    if (category == GraphicsUtil::Scatter) {
        auto* scatter = new QScatterSeries;
        QVector<QPointF> points; // every point of every run: marks have no lines to break
        for (const QVector<QPointF>& run : curveLines(curve, logAxis(curve, AbstractChartsAxis::XAxis), logAxis(curve, AbstractChartsAxis::YAxis)))
            points += run;
        take(points);
        // the series' own markers are circles and squares; other kinds, and many points, are
        // drawn by an item
        const int symbol = curve.symbol >= 0 && curve.symbol < SYMBOL_KINDS ? curve.symbol : 0;
        const bool own = symbol <= 1 && !(!polar_ && points.size() > DENSE_SCATTER_POINTS);
        if (symbol == 1) scatter->setMarkerShape(QScatterSeries::MarkerShapeRectangle);
        if (own) scatter->replace(points);
        scatter->setPen(pen);
        scatter->setColor(recordColor(curve.fillColor, line));
        if (curve.symbolSize > 0) scatter->setMarkerSize(curve.symbolSize);
        addSeries(scatter, curve, name, curve.legText[0] != 0);
        if (!own) denseScatters_ << new DenseScatterItem(chart_, scatter, std::move(points), symbol > 1 ? symbol : -1, polar_);
        return;
    }
    QColor fill = recordColor(curve.fillColor, line);
    fill.setAlphaF(curve.fillOpacity > 0 ? std::min(curve.fillOpacity, int16_t(100)) / 100.0 : 1.0);
    if (category == GraphicsUtil::Area && curveDataLength(curve.z, curve.zLength) > 0) {
        // a band between the curve's lower bound (y) and upper bound (z), in pieces between its gaps
        bool firstPiece = true;
        for (CurveBand& band : curveBands(curve)) {
            take(band.upper);
            take(band.lower);
            auto* area = new QAreaSeries(new QLineSeries, new QLineSeries);
            area->upperSeries()->setParent(area); // the area series does not own its boundaries
            area->lowerSeries()->setParent(area);
            area->upperSeries()->replace(band.upper);
            area->lowerSeries()->replace(band.lower);
            area->setBrush(fill);
            area->setPen(pen);
            addSeries(area, curve, name, curve.legText[0] != 0 && firstPiece);
            firstPiece = false;
        }
        return;
    }
    const bool logX = logAxis(curve, AbstractChartsAxis::XAxis), logY = logAxis(curve, AbstractChartsAxis::YAxis);
    QVector<QPair<int64_t, int64_t>> spans;
    QVector<QVector<QPointF>> lines = curveLines(curve, logX, logY, &spans);
    double x0 = INFINITY, x1 = -INFINITY;
    for (QVector<QPointF>& points : lines) {
        take(points);
        for (const QPointF& p : points) x0 = std::min(x0, p.x()), x1 = std::max(x1, p.x());
    }
    QXYSeries* first = nullptr;
    for (int k = 0; k < lines.size(); ++k) {
        auto* series = new QLineSeries;
        const QVector<QPointF> shown = curveReduceColumns(lines[k], x0, x1, REDUCED_COLUMNS);
        series->replace(shown);
        series->setPen(pen);
        if (shown.size() < lines[k].size()) // drawn again from the record's data when a zoom narrows x
            reduced_ << ReducedLine{series, curve.stringLabelsX ? nullptr : curve.x.values,
                                    curve.stringLabelsX ? 0 : curveDataLength(curve.x.values, curve.xLength), curve.y.values,
                                    spans[k].first, spans[k].second, logX, logY, curve.timeSeriesUnit};
        if (!first) first = series;
        if (category == GraphicsUtil::Area) {
            auto* area = new QAreaSeries(series);
            series->setParent(area);
            area->setBrush(fill);
            area->setPen(pen);
            addSeries(area, curve, name, curve.legText[0] != 0 && series == first);
        } else {
            addSeries(series, curve, name, curve.legText[0] != 0 && series == first);
        }
    }
    if (curve.graphType == GU::ErrorBarType && first) addErrorBars(curve, first, pen);
    if (category != GraphicsUtil::Area && curve.symbol >= 0 && curve.symbol < SYMBOL_KINDS && first) {
        // the curve's symbols at its points, over its line: a series without points of its own for
        // their look, out of the legend, and the item that draws them
        QVector<QPointF> points;
        for (const QVector<QPointF>& run : lines) points += run;
        auto* marks = new QScatterSeries;
        const QColor colour = curve.symbolLineColor[0] ? recordColor(curve.symbolLineColor, line) : line;
        marks->setPen(QPen(colour, std::max<int>(curve.symbolThickness, 1)));
        marks->setColor(recordColor(curve.fillColor, colour));
        marks->setMarkerSize(curve.symbolSize > 0 ? curve.symbolSize : marks->markerSize());
        addSeries(marks, curve, QString(), false);
        entries_.last().symbols = true;
        denseScatters_ << new DenseScatterItem(chart_, marks, std::move(points), curve.symbol, polar_);
    }
}

void ChartsManager::addErrorBars(const qwtCurve& curve, QXYSeries* series, const QPen& pen) {
    const int64_t n = std::min({curve.stringLabelsY ? 0 : curveDataLength(curve.y.values, curve.yLength),
                                curveDataLength(curve.z, curve.zLength), curveDataLength(curve.v, curve.vLength)});
    const int64_t nx = curve.stringLabelsX ? 0 : curveDataLength(curve.x.values, curve.xLength);
    const bool logY = logAxis(curve, AbstractChartsAxis::YAxis);
    QVector<ErrorBarItem::Bar> bars;
    for (int64_t i = 0; i < n; ++i) {
        const double x = i < nx ? curve.x.values[i] : double(i), y = curve.y.values[i];
        const double low = y - curve.z[i], high = y + curve.v[i];
        if (!std::isfinite(x) || !std::isfinite(low) || !std::isfinite(high) || (logY && low <= 0)) continue;
        bars.push_back({chartX(curve, x), low, high});
        extend(GraphicsUtil::curveAlignmentY(curve.yAxis), low);
        extend(GraphicsUtil::curveAlignmentY(curve.yAxis), high);
    }
    if (!bars.isEmpty()) errorBars_ << new ErrorBarItem(chart_, series, std::move(bars), pen);
}

void ChartsManager::addHistogramCurve(const qwtCurve& curve, int entry) {
    // bins side by side as one stepped band from zero, over the bin edges in v
    QVector<QPointF> steps;
    const Qt::Alignment ax = GraphicsUtil::curveAlignmentX(curve.xAxis), ay = GraphicsUtil::curveAlignmentY(curve.yAxis);
    for (int64_t i = 0; i < curve.yLength; ++i) {
        const double lo = curve.v[i], hi = curve.v[i + 1], count = std::isfinite(curve.y.values[i]) ? curve.y.values[i] : 0;
        if (!std::isfinite(lo) || !std::isfinite(hi)) continue;
        steps << QPointF(lo, count) << QPointF(hi, count);
        extend(ax, lo);
        extend(ax, hi);
        extend(ay, count);
    }
    extend(ay, 0.0);
    auto* upper = new QLineSeries;
    upper->replace(steps);
    auto* area = new QAreaSeries(upper);
    upper->setParent(area);
    const QColor colour = recordColor(curve.fillColor, defaultColor(entry));
    QColor fill = colour;
    // a histogram over an earlier one lets it show through
    const bool over = std::any_of(entries_.begin(), entries_.end(), [](const Entry& e) {
        return e.graphType == GU::HistogramType || e.graphType == GU::HistogramPercentType;
    });
    fill.setAlphaF((curve.fillOpacity > 0 ? std::min(curve.fillOpacity, int16_t(100)) / 100.0 : 1.0) * (over ? OVERLAID_SHARE : 1));
    area->setBrush(fill);
    area->setPen(QPen(recordColor(curve.lineColor, colour), std::max<int>(curve.lineThickness, 1)));
    addSeries(area, curve, shownText(curve.legText), curve.legText[0] != 0);
}

void ChartsManager::addBarCurve(const qwtCurve& curve, int entry) {
    if (isHistogram(curve)) {
        addHistogramCurve(curve, entry);
        return;
    }
    const bool horizontal = curve.graphType == GU::HorizontalBarType;
    const AbstractChartsAxis* known = polar_ || horizontal ? nullptr : axes_.axis(GraphicsUtil::curveAlignmentX(curve.xAxis));
    if (known && !qobject_cast<QBarCategoryAxis*>(known->axis())) {
        addValueBars(curve, entry);
        return;
    }
    if (!bars_) {
        if (horizontal)
            bars_ = curve.barStacked ? static_cast<QAbstractBarSeries*>(new QHorizontalStackedBarSeries) : new QHorizontalBarSeries;
        else
            bars_ = curve.barStacked ? static_cast<QAbstractBarSeries*>(new QStackedBarSeries) : new QBarSeries;
        if (curve.barWidth > 0) bars_->setBarWidth(curve.barWidth);
        addSeries(bars_, curve, QString(), false);
    } else {
        entries_ << Entry{bars_, curve.graphType, false};
    }
    auto* set = new QBarSet(shownText(curve.legText));
    const int64_t ny = curve.stringLabelsY ? 0 : curveDataLength(curve.y.values, curve.yLength);
    QStringList labels = curveLabels(curve, true);
    const int64_t nx = curve.stringLabelsX ? 0 : curveDataLength(curve.x.values, curve.xLength);
    const bool numbered = !horizontal && labels.isEmpty() && nx >= ny;
    for (int i = labels.size(); i < ny; ++i)
        labels << (i < nx ? QString::number(curve.x.values[i], 'g', 6) : QString::number(i + 1));
    const QVector<int> places = placeCategories(labels, numbered ? curve.x.values : nullptr);
    // every value under its own category; a missing one has no bar there
    const Qt::Alignment values = horizontal ? GraphicsUtil::curveAlignmentX(curve.xAxis) : GraphicsUtil::curveAlignmentY(curve.yAxis);
    const bool stacked = qobject_cast<QStackedBarSeries*>(bars_) || qobject_cast<QHorizontalStackedBarSeries*>(bars_);
    QList<qreal> heights;
    for (int64_t i = 0; i < ny; ++i) {
        const double v = curve.y.values[i];
        const int at = places[int(i)];
        while (heights.size() <= at) heights << 0;
        if (!std::isfinite(v)) continue;
        heights[at] = v;
        if (stacked) {
            if (stacks_.size() <= at) stacks_.resize(at + 1);
            double& end = v < 0 ? stacks_[at].first : stacks_[at].second;
            end += v;
            extend(values, end);
        } else {
            extend(values, v);
        }
    }
    set->append(heights);
    set->setColor(recordColor(curve.fillColor, defaultColor(entry)));
    set->setBorderColor(recordColor(curve.lineColor, set->color()));
    bars_->append(set);
    extend(values, 0.0);
}

QVector<int> ChartsManager::placeCategories(const QStringList& names, const double* x) {
    // the k-th of a repeated name goes under the graph's k-th category of that name; a name the
    // graph lacks becomes a category after the others
    QHash<QString, QVector<int>> known;
    for (int j = 0; j < categories_.size(); ++j) known[categories_[j]] << j;
    QHash<QString, int> used;
    QVector<int> places;
    places.reserve(names.size());
    for (int i = 0; i < names.size(); ++i) {
        const QVector<int>& same = known[names[i]];
        const int k = used[names[i]]++;
        if (k < same.size()) {
            places << same[k];
            continue;
        }
        places << int(categories_.size());
        if (x && barX_.size() == categories_.size()) barX_ << x[i];
        categories_ << names[i];
    }
    return places;
}

void ChartsManager::addValueBars(const qwtCurve& curve, int entry) {
    // bars under a curve drawn before them: boxes centred on their x over the curve's value axis
    const int64_t ny = curve.stringLabelsY ? 0 : curveDataLength(curve.y.values, curve.yLength);
    const int64_t nx = curve.stringLabelsX ? 0 : curveDataLength(curve.x.values, curve.xLength);
    QVector<double> xs;
    for (int64_t i = 0; i < ny; ++i) xs << (i < nx ? chartX(curve, curve.x.values[i]) : double(i + 1));
    QVector<double> sorted = xs;
    std::sort(sorted.begin(), sorted.end());
    double gap = INFINITY;
    for (int i = 1; i < sorted.size(); ++i)
        if (sorted[i] > sorted[i - 1]) gap = std::min(gap, sorted[i] - sorted[i - 1]);
    if (!std::isfinite(gap)) gap = curve.timeSeriesUnit ? MS_PER_DAY : 1;
    const double half = gap * (curve.barWidth > 0 ? std::min(curve.barWidth, 1.0) : DEFAULT_BAR_SHARE) / 2;
    const Qt::Alignment ax = GraphicsUtil::curveAlignmentX(curve.xAxis), ay = GraphicsUtil::curveAlignmentY(curve.yAxis);
    QVector<QPointF> upper, lower;
    for (int64_t i = 0; i < ny; ++i) {
        const double v = curve.y.values[i], x = xs[int(i)];
        if (!std::isfinite(v) || !std::isfinite(x)) continue;
        double base = 0;
        if (curve.barStacked) {
            if (stacks_.size() <= i) stacks_.resize(int(i) + 1);
            double& end = v < 0 ? stacks_[int(i)].first : stacks_[int(i)].second;
            base = end;
            end += v;
        }
        upper << QPointF(x - half, base) << QPointF(x - half, base + v) << QPointF(x + half, base + v) << QPointF(x + half, base);
        lower << QPointF(x - half, base) << QPointF(x - half, base) << QPointF(x + half, base) << QPointF(x + half, base);
        extend(ax, x - half);
        extend(ax, x + half);
        extend(ay, base + v);
    }
    extend(ay, 0.0);
    auto* area = new QAreaSeries(new QLineSeries, new QLineSeries);
    area->upperSeries()->setParent(area);
    area->lowerSeries()->setParent(area);
    area->upperSeries()->replace(upper);
    area->lowerSeries()->replace(lower);
    const QColor colour = recordColor(curve.fillColor, defaultColor(entry));
    area->setBrush(colour);
    area->setPen(QPen(recordColor(curve.lineColor, colour), 1));
    addSeries(area, curve, shownText(curve.legText), curve.legText[0] != 0);
}

double ChartsManager::categoryPosition(double x) const {
    // the bars' own x values name their categories; between two, the place in proportion
    if (barX_.isEmpty()) return x - 1; // categories numbered from 1
    if (barX_.size() == 1) return x - barX_[0];
    const bool rising = std::is_sorted(barX_.begin(), barX_.end()) && barX_.front() < barX_.back();
    if (!rising) return x - 1;
    int k = int(std::upper_bound(barX_.begin(), barX_.end(), x) - barX_.begin()) - 1;
    k = std::clamp(k, 0, int(barX_.size()) - 2);
    const double span = barX_[k + 1] - barX_[k];
    return span > 0 ? k + (x - barX_[k]) / span : k;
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
    const QString name = shownText(curve.legText);
    auto* box = new QBoxSet(stats[0], stats[1], stats[2], stats[3], stats[4], name);
    box->setBrush(recordColor(curve.fillColor, defaultColor(entry)));
    boxes_->append(box);
    // the box's own label names its category; a legend text only where it has none
    const QStringList labels = curveLabels(curve, true);
    const QString label = !labels.isEmpty() && !labels.first().isEmpty() ? labels.first() : name;
    categories_ << (label.isEmpty() ? QString::number(boxes_->count()) : label);
    for (double v : stats) extend(GraphicsUtil::curveAlignmentY(curve.yAxis), v);
}

void ChartsManager::addContourCurve(const qwtGraph& graph, const qwtCurve& curve) {
    // the record's levels, or round ones where it gives only their number
    const QVector<double> values = graph.zLevels ? QVector<double>(graph.zLevels, graph.zLevels + std::max(graph.zLevelCount, 0))
                                                 : curveContourLevels(curve, graph.zLevelCount);
    const int levels = values.size();
    for (int k = 0; k < levels; ++k) {
        const QColor fallback = GraphicsUtil::paletteColour(GraphPreferencesData::VIRIDIS_COLOR_MAP, levels > 1 ? double(k) / (levels - 1) : 0);
        const QColor colour = k < graph.zColorCount && graph.zColors ? recordColor(graph.zColors[k], fallback) : fallback;
        const QString name = QString::number(values[k], graph.contourLabelFormat ? graph.contourLabelFormat : 'g',
                                             graph.contourLabelPrecision > 0 ? graph.contourLabelPrecision : CONTOUR_KEY_PRECISION);
        bool first = true;
        for (const QVector<QPointF>& line : curveContourLines(curve, values[k])) {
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

void ChartsManager::addReferenceCurve(const qwtCurve& curve, int entry) {
    // lines or bands across the whole plot area at values of one axis: x for the vertical kinds
    if (polar_) return;
    const bool atX = curve.graphType == GU::ReferenceXBandType || curve.graphType == GU::ReferenceXLineType;
    const bool band = curve.graphType == GU::ReferenceXBandType || curve.graphType == GU::ReferenceYBandType;
    const Qt::Alignment ax = GraphicsUtil::curveAlignmentX(curve.xAxis), ay = GraphicsUtil::curveAlignmentY(curve.yAxis);
    QAbstractAxis* xAxis = ensureAxis(AbstractChartsAxis::XAxis, ax, curve);
    QAbstractAxis* yAxis = ensureAxis(AbstractChartsAxis::YAxis, ay, curve);
    QAbstractAxis* axis = atX ? xAxis : yAxis;
    const Qt::Alignment alignment = atX ? ax : ay;
    const double* values = atX ? (curve.stringLabelsX ? nullptr : curve.x.values) : (curve.stringLabelsY ? nullptr : curve.y.values);
    const int64_t n = curveDataLength(values, atX ? curve.xLength : curve.yLength);
    const bool log = qobject_cast<QLogValueAxis*>(axis) != nullptr;
    const bool dates = qobject_cast<QDateTimeAxis*>(axis) || ticked_.value(axis, ValueTicks) == TimeTicks;
    const bool categories = qobject_cast<QBarCategoryAxis*>(axis) != nullptr;
    const double half = band && curve.barWidth > 0 ? curve.barWidth / 2 : 0;
    QVector<ReferenceItem::Mark> marks;
    for (int64_t i = 0; i < n; ++i) {
        // in the units of the axis' data: date scalars on a date axis, category numbers from 1
        double from = values[i] - half, to = values[i] + half;
        if (!std::isfinite(from) || !std::isfinite(to) || (log && from <= 0)) continue;
        if (dates) from = (from - DAYS_TO_1970) * MS_PER_DAY, to = (to - DAYS_TO_1970) * MS_PER_DAY;
        if (categories) from -= 1, to -= 1;
        extend(alignment, from);
        extend(alignment, to);
        marks.push_back(log ? ReferenceItem::Mark{std::log10(from), std::log10(to)} : ReferenceItem::Mark{from, to});
    }
    if (marks.isEmpty()) return;
    const QColor line = recordColor(curve.lineColor, defaultColor(entry));
    QColor fill = recordColor(curve.fillColor, line);
    fill.setAlphaF(curve.fillOpacity > 0 ? std::min(curve.fillOpacity, int16_t(100)) / 100.0 : 1.0);
    references_ << Reference{curve.graphType, new ReferenceItem(chart_, axis, std::move(marks),
                                                                QPen(line, std::max<int>(curve.lineThickness, 1), penStyle(curve.lineStyle)), fill)};
}

void ChartsManager::addSeries(QAbstractSeries* series, const qwtCurve& curve, const QString& name, bool inLegend) {
    if (!name.isEmpty()) series->setName(name);
    seriesScaleLines(series, lineScale_);
    chart_->addSeries(series);
    attachSeries(series, curve);
    entries_ << Entry{series, curve.graphType, inLegend};
}

void ChartsManager::attachSeries(QAbstractSeries* series, const qwtCurve& curve) {
    series->attachAxis(ensureAxis(AbstractChartsAxis::XAxis, GraphicsUtil::curveAlignmentX(curve.xAxis), curve));
    series->attachAxis(ensureAxis(AbstractChartsAxis::YAxis, GraphicsUtil::curveAlignmentY(curve.yAxis), curve));
}

QAbstractAxis* ChartsManager::makeAxis(int orientation, const qwtCurve& curve, const plotAxis* record) {
    const int category = GraphicsUtil::graphCategory(curve.graphType);
    const bool x = orientation == AbstractChartsAxis::XAxis;
    const bool horizontal = !polar_ && curve.graphType == GU::HorizontalBarType;
    if (!polar_) {
        if (category == GraphicsUtil::Box && x) return new QBarCategoryAxis;
        if (category == GraphicsUtil::Bar && !isHistogram(curve) && !isReference(curve.graphType) && x != horizontal)
            return new QBarCategoryAxis;
    }
    // the text labels of horizontal bars name their categories, up the side: across is the value scale
    if ((x ? curve.stringLabelsX : curve.stringLabelsY) && !(horizontal && x)) return new QCategoryAxis;
    if (logAxis(curve, orientation)) {
        auto* log = new QLogValueAxis;
        log->setBase(LOG_BASE);
        log->setLabelFormat(QStringLiteral("%.10g"));
        log->setMinorTickCount(-1); // the base less two between powers
        // thinned again as a zoom or pan moves the range
        QObject::connect(log, &QLogValueAxis::rangeChanged, log, [this] {
            if (!settingTicks_) fitLogTicks();
        });
        return log;
    }
    const bool time = x && curve.timeSeriesUnit && !polar_;
    if (recordTicks(record)) return time ? static_cast<QAbstractAxis*>(new QDateTimeAxis) : new QValueAxis;
    // Round ticks of its own: labels on values, chosen again when a zoom or pan moves the range
    auto* ticked = new QCategoryAxis;
    ticked->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    ticked_.insert(ticked, time ? TimeTicks : x && polar_ ? AngleTicks : ValueTicks);
    QObject::connect(ticked, &QValueAxis::rangeChanged, ticked, [this, ticked](qreal lo, qreal hi) {
        if (!settingTicks_) setTicks(ticked, ticksFor(ticked, lo, hi, false));
    });
    return ticked;
}

AxisTicks ChartsManager::ticksFor(const QAbstractAxis* axis, double lo, double hi, bool widen) const {
    // the range widened to round numbers of the usual count; ticks inside a range as many as the
    // axis has room for labels, once the chart is laid out
    const QRectF area = widen ? QRectF() : chart_->plotArea();
    const bool across = axis->orientation() == Qt::Horizontal;
    const TickKind kind = ticked_.value(axis, ValueTicks);
    int target = axisTickTarget(across ? area.width() : area.height(),
                                textScale_ * (across ? (kind == TimeTicks ? TIME_LABEL_ROOM : VALUE_LABEL_ROOM) : VERTICAL_LABEL_ROOM));
    if (kind == AngleTicks) return angleTicks(hi > FULL_TURN * (1 + ON_TURN) ? FULL_TURN_DEGREES : FULL_TURN);
    double from = lo; // where the ticks start
    const auto make = [&](int n) {
        return kind == TimeTicks ? axisCalendarTicks(from, hi, widen, n) : axisValueTicks(from, hi, widen, tickFormats_.value(axis), n);
    };
    AxisTicks ticks = make(target);
    if (widen || !(hi > lo)) return ticks;
    // fewer ticks until every label has room between its neighbours and within the axis' own
    // room for each of its labels (its length over the labels and one, less their padding),
    // rather than cut
    const QFontMetricsF metrics(axis->labelsFont());
    const double length = across ? area.width() : area.height();
    const auto fits = [&](const AxisTicks& t) {
        double widest = 0;
        int lines = 1;
        for (const QString& label : t.labels) {
            const QStringList parts = label.split(QStringLiteral("<br>"));
            lines = std::max(lines, int(parts.size()));
            for (const QString& part : parts) widest = std::max(widest, metrics.horizontalAdvance(part));
        }
        // (up the side the labels' padding is left to the room between ticks)
        const double own = length / (t.labels.size() + 1) - (across ? 2 * QT_LABEL_PADDING : 0);
        if ((across ? widest : lines * metrics.height()) + 2 * QT_TEXT_MARGIN > own) return false;
        for (int i = 1; across && i < t.values.size(); ++i) {
            const double room = (t.values[i] - t.values[i - 1]) / (hi - lo) * area.width();
            const double need = (metrics.horizontalAdvance(t.labels[i - 1]) + metrics.horizontalAdvance(t.labels[i])) / 2;
            if (need + LABEL_GAP > room) return false;
        }
        return true;
    };
    const int most = target;
    // too few for a scale: the ends of the last denser ticks, where they fit (up the side, two
    // labels at the ends of the axis have half of it each)
    const auto fewer = [&] {
        AxisTicks denser = ticks;
        while (target > 1 && !fits(ticks)) {
            if (ticks.values.size() >= 2) denser = ticks;
            ticks = make(--target);
        }
        if (ticks.values.size() >= 2 || denser.values.size() < 2) return;
        AxisTicks ends = denser;
        ends.values = {denser.values.first(), denser.values.last()};
        ends.labels = QStringList{denser.labels.first(), denser.labels.last()};
        if (across ? fits(ends) : metrics.height() + 2 * QT_TEXT_MARGIN <= length / 2) ticks = ends;
    };
    fewer();
    // the axis hides a label that reaches past its start: the first date label, which names the
    // year, is the first tick far enough in
    if (kind == TimeTicks && across && !ticks.values.isEmpty()) {
        double half = 0;
        for (const QString& part : ticks.labels.first().split(QStringLiteral("<br>"))) half = std::max(half, metrics.horizontalAdvance(part) / 2);
        if ((ticks.values.first() - lo) / (hi - lo) * area.width() < half + QT_TEXT_MARGIN) {
            from = ticks.values.first() + 1;
            target = most;
            ticks = make(target);
            fewer();
        }
    }
    return ticks;
}

void ChartsManager::fitTicks() {
    fitNames();
    fitLogTicks();
    for (auto it = ticked_.cbegin(); it != ticked_.cend(); ++it) {
        auto* axis = qobject_cast<QCategoryAxis*>(const_cast<QAbstractAxis*>(it.key()));
        if (axis && it.value() != AngleTicks) setTicks(axis, ticksFor(axis, axis->min(), axis->max(), false));
    }
    fitEdgeLabels();
    fitAxisNotes();
}

void ChartsManager::fitLogTicks() {
    // a label every few decades where a label for each would be cut: the axis' base a power of
    // ten; the minor ticks only where a decade has room for them
    const QRectF area = chart_->plotArea();
    if (polar_ || area.isEmpty()) return;
    for (AbstractChartsAxis* entry : axes_.axes()) {
        auto* log = qobject_cast<QLogValueAxis*>(entry->axis());
        if (!log || !(log->min() > 0) || !(log->max() > log->min())) continue;
        const bool across = log->orientation() == Qt::Horizontal;
        const double length = across ? area.width() : area.height();
        const double from = std::log10(log->min()), to = std::log10(log->max()), decades = to - from;
        const QFontMetricsF m(log->labelsFont());
        // each label's share of the axis against the room of the widest (across) or of a line
        const auto fits = [&](int s) {
            const double first = std::ceil(from / s - DECADE_SNAP) * s;
            double size = m.height(), labels = 0;
            if (across) size = 0;
            for (double d = first; d <= to + DECADE_SNAP; d += s, ++labels)
                if (across) size = std::max(size, m.horizontalAdvance(QString::asprintf("%.10g", std::pow(LOG_BASE, d))));
            if (across) size += 2 * QT_LABEL_PADDING + LABEL_GAP;
            return labels > 0 && length / labels >= size + 2 * QT_TEXT_MARGIN;
        };
        int step = LOG_LABEL_STEPS[std::size(LOG_LABEL_STEPS) - 1];
        for (int s : LOG_LABEL_STEPS)
            if (fits(s)) {
                step = s;
                break;
            }
        const int minor = step == 1 && length >= decades * MINOR_DECADE_ROOM ? -1 : 0;
        if (log->minorTickCount() != minor) log->setMinorTickCount(minor);
        const double base = std::pow(LOG_BASE, step);
        if (log->base() == base) continue;
        const bool was = settingTicks_;
        settingTicks_ = true;
        log->setBase(base);
        setLogRange(log, log->min(), log->max());
        settingTicks_ = was;
    }
}

void ChartsManager::fitAxisNotes() {
    qDeleteAll(axisNotes_);
    axisNotes_.clear();
    const QRectF area = chart_->plotArea();
    if (polar_ || area.isEmpty()) return;
    for (AbstractChartsAxis* entry : axes_.axes()) {
        auto* log = qobject_cast<QLogValueAxis*>(entry->axis());
        if (!log || !log->isVisible() || !log->labelsVisible() || !(log->min() > 0) || log->max() > log->min() * LOG_BASE * (1 + DECADE_SNAP))
            continue;
        const bool across = log->orientation() == Qt::Horizontal;
        const Qt::Alignment side = axes_.axisAlignment(log);
        const double lo = std::log10(log->min()), span = std::log10(log->max()) - lo;
        if (!(span > 0)) continue;
        const double length = across ? area.width() : area.height();
        const auto place = [&](double v) { return (std::log10(v) - lo) / span * length; };
        const QFontMetricsF m(log->labelsFont());
        const double power = std::pow(LOG_BASE, std::floor(lo + DECADE_SNAP));
        // the densest of these sets whose labels keep apart from each other and from the ends
        const QVector<QVector<double>> sets = {{2, 3, 4, 5, 6, 7, 8, 9}, {2, 3, 5, 7}, {2, 5}, {3}};
        QVector<double> chosen;
        for (const QVector<double>& set : sets) {
            QVector<double> values;
            for (double f : set)
                for (double v : {f * power, f * power * LOG_BASE})
                    if (v > log->min() * (1 + DECADE_SNAP) && v < log->max() * (1 - DECADE_SNAP)) values << v;
            std::sort(values.begin(), values.end());
            QVector<double> all = values;
            if (std::fabs(std::log10(log->min()) - std::round(std::log10(log->min()))) < DECADE_SNAP) all.prepend(log->min());
            if (std::fabs(std::log10(log->max()) - std::round(std::log10(log->max()))) < DECADE_SNAP) all.append(log->max());
            const auto size = [&](double v) {
                return across ? m.horizontalAdvance(QString::number(v, 'g', 10)) : m.height();
            };
            bool apart = !values.isEmpty();
            for (int i = 1; apart && i < all.size(); ++i)
                apart = place(all[i]) - place(all[i - 1]) >= (size(all[i]) + size(all[i - 1])) / 2 + LABEL_GAP;
            if (apart) {
                chosen = values;
                break;
            }
        }
        for (double v : chosen) {
            auto* label = new QGraphicsSimpleTextItem(QString::number(v, 'g', 10), chart_);
            label->setFont(log->labelsFont());
            label->setBrush(log->labelsBrush());
            const QRectF box = label->boundingRect();
            const double at = place(v);
            // where the axis sets its own labels: beyond its ticks and their padding
            const double out = LOG_TICK_ROOM + QT_LABEL_PADDING;
            QPointF p;
            if (across) {
                const double x = area.left() + at - box.width() / 2;
                p = side & Qt::AlignTop ? QPointF(x, area.top() - out - box.height()) : QPointF(x, area.bottom() + out);
            } else {
                const double y = area.bottom() - at - box.height() / 2;
                p = side & Qt::AlignRight ? QPointF(area.right() + out, y) : QPointF(area.left() - out - box.width(), y);
            }
            label->setPos(p);
            axisNotes_ << label;
        }
    }
    for (auto it = tickOffsets_.cbegin(); it != tickOffsets_.cend(); ++it) {
        const QAbstractAxis* axis = it.key();
        if (!axis->isVisible() || !axis->labelsVisible()) continue;
        auto* note = new QGraphicsSimpleTextItem(it.value(), chart_);
        note->setFont(axis->labelsFont());
        note->setBrush(axis->labelsBrush());
        const QRectF box = note->boundingRect();
        const Qt::Alignment side = axes_.axisAlignment(axis);
        // above the top of an axis up the side, below the labels at the right end of one across
        if (axis->orientation() == Qt::Vertical)
            note->setPos(side & Qt::AlignRight ? area.right() - box.width() : area.left(), area.top() - box.height() - QT_TEXT_MARGIN);
        else
            note->setPos(area.right() - box.width(), side & Qt::AlignTop ? area.top() - LOG_TICK_ROOM - QT_LABEL_PADDING - 2 * box.height()
                                                                         : area.bottom() + LOG_TICK_ROOM + QT_LABEL_PADDING + box.height());
        axisNotes_ << note;
    }
}

void ChartsManager::fitEdgeLabels() {
    // a label at an end of an axis is centred there: the chart keeps half of it beyond the plot
    // area, so that a small cell neither cuts nor drops it
    const QRectF area = chart_->plotArea(), whole = chart_->rect();
    if (polar_ || area.isEmpty()) return;
    double left = 0, right = 0, top = 0, bottom = 0;
    for (auto it = ticked_.cbegin(); it != ticked_.cend(); ++it) {
        auto* axis = qobject_cast<QCategoryAxis*>(const_cast<QAbstractAxis*>(it.key()));
        if (!axis || !axis->isVisible() || !axis->labelsVisible()) continue;
        const QStringList labels = axis->categoriesLabels();
        const double span = axis->max() - axis->min();
        if (labels.isEmpty() || !(span > 0)) continue;
        const QFontMetricsF m(axis->labelsFont());
        const bool across = axis->orientation() == Qt::Horizontal;
        const double length = across ? area.width() : area.height();
        const auto half = [&](const QString& label) {
            const QStringList lines = QTextDocumentFragment::fromHtml(label).toPlainText().split(QChar::LineSeparator);
            double w = 0;
            for (const QString& line : lines) w = std::max(w, m.horizontalAdvance(line));
            return (across ? w : lines.size() * m.height()) / 2 + QT_TEXT_MARGIN;
        };
        const auto at = [&](const QString& label) { return (axis->endValue(label) - axis->min()) / span * length; };
        double& low = across ? left : bottom;
        double& high = across ? right : top;
        low = std::max(low, half(labels.first()) - at(labels.first()));
        high = std::max(high, half(labels.last()) - (length - at(labels.last())));
    }
    const double spaceLeft = area.left() - whole.left() - edgeRoom_.left(), spaceRight = whole.right() - area.right() - edgeRoom_.right();
    const double spaceTop = area.top() - whole.top() - edgeRoom_.top(), spaceBottom = whole.bottom() - area.bottom() - edgeRoom_.bottom();
    const auto more = [](double need, double space) { return std::max(0.0, std::ceil(need - space)); };
    const QMarginsF room(more(left, spaceLeft), more(top, spaceTop), more(right, spaceRight), more(bottom, spaceBottom));
    if (room == edgeRoom_) return;
    edgeRoom_ = room;
    applyMargins();
}

void ChartsManager::setTicks(QCategoryAxis* axis, const AxisTicks& given) {
    // the axis keeps one tick per label: a label that comes again ("Jul" of each year) is told apart
    AxisTicks ticks = given;
    if (given.offsetText.isEmpty()) tickOffsets_.remove(axis);
    else tickOffsets_[axis] = given.offsetText;
    for (int i = 0; i < ticks.labels.size(); ++i) {
        // a label of two lines has both centred on its tick
        if (ticks.labels[i].contains(QStringLiteral("<br>")))
            ticks.labels[i] = QStringLiteral("<div align=\"center\">%1</div>").arg(given.labels[i]);
    }
    ticks.labels = distinctLabels(ticks.labels);
    // the same ticks again change nothing: no new layout that could ask for them once more
    if (axis->categoriesLabels() == ticks.labels) {
        bool same = true;
        for (int i = 0; same && i < ticks.values.size(); ++i) same = axis->endValue(ticks.labels[i]) == ticks.values[i];
        if (same) return;
    }
    settingTicks_ = true;
    for (const QString& label : axis->categoriesLabels()) axis->remove(label);
    if (!ticks.values.isEmpty()) {
        const double step = ticks.values.size() > 1 ? ticks.values[1] - ticks.values[0] : 1;
        axis->setStartValue(ticks.values.first() - step); // below the range: no tick of its own
        for (int i = 0; i < ticks.values.size(); ++i) axis->append(ticks.labels[i], ticks.values[i]);
    }
    settingTicks_ = false;
}

QAbstractAxis* ChartsManager::ensureAxis(int orientation, Qt::Alignment alignment, const qwtCurve& curve) {
    if (AbstractChartsAxis* known = axes_.axis(alignment)) return known->axis();
    const plotAxis* record = axisRecords_.value(int(alignment));
    QAbstractAxis* axis = makeAxis(orientation, curve, record);
    if (auto* polar = dynamic_cast<QPolarChart*>(chart_))
        polar->addAxis(axis, orientation == AbstractChartsAxis::XAxis ? QPolarChart::PolarOrientationAngular
                                                                      : QPolarChart::PolarOrientationRadial);
    else
        chart_->addAxis(axis, alignment);
    const int ticks = record ? record->majorTicks : 0;
    const int minor = record ? record->minorTicks : 0;
    if (orientation == AbstractChartsAxis::XAxis)
        axes_.addAxis(alignment, std::make_unique<ChartsAxisX>(axis, ticks, minor, curve.timeSeriesUnit));
    else
        axes_.addAxis(alignment, std::make_unique<ChartsAxisY>(axis, ticks, minor));
    if (record) {
        applyAxisRecord(axis, *record);
    } else {
        axis->setTitleFont(shownFont(axis->titleFont()));
        axis->setLabelsFont(shownFont(axis->labelsFont()));
    }
    axisScaleLines(axis, lineScale_);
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
        QStringList typed;
        for (const QString& label : categories_) typed << shownText(label);
        const QStringList shown = distinctLabels(typed);
        if (auto* bar = qobject_cast<QBarCategoryAxis*>(axis)) {
            bar->setCategories(shown);
            continue;
        }
        auto* cat = qobject_cast<QCategoryAxis*>(axis);
        if (cat && !ticked_.contains(cat)) {
            for (const QString& label : cat->categoriesLabels()) cat->remove(label);
            for (int i = 0; i < shown.size(); ++i) cat->append(shown[i], i); // each name at its point
            cat->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
        }
        if (!extents_.contains(alignment)) continue;
        const Extent e = extents_[alignment];
        ranges_[alignment] = Range(e.min, e.max, e.count);
        const bool fixed = recordRange(record);
        double lo = fixed ? record->rangeMin : e.min, hi = fixed ? record->rangeMax : e.max;
        if (polar_ && !fixed) {
            // a full turn of angles; radii from the centre
            if (entry->orientation() == AbstractChartsAxis::XAxis) {
                lo = 0;
                hi = e.max > FULL_TURN * (1 + ON_TURN) ? FULL_TURN_DEGREES : FULL_TURN;
            } else {
                lo = std::min(lo, 0.0);
            }
        }
        if (qobject_cast<QLogValueAxis*>(axis)) {
            if (!fixed) {
                lo = std::pow(LOG_BASE, std::floor(std::log10(lo) + DECADE_SNAP));
                hi = std::pow(LOG_BASE, std::ceil(std::log10(hi) - DECADE_SNAP));
                if (hi <= lo) hi = lo * LOG_BASE;
            }
        } else if (cat && ticked_.contains(cat)) {
            const AxisTicks ticks = ticksFor(cat, lo, hi, !fixed && !(polar_ && entry->orientation() == AbstractChartsAxis::XAxis));
            setTicks(cat, ticks);
            lo = fixed ? lo : ticks.min;
            hi = fixed ? hi : ticks.max;
            if (!fixed && ticked_.value(cat) == TimeTicks && ticks.values.size() > 1) {
                // half a step of room at each end: a date label is wider than the axis leaves it there
                const double half = (ticks.values[1] - ticks.values[0]) / 2;
                lo -= half;
                hi += half;
            }
        } else if (!cat && !fixed) {
            const AxisTicks ticks = qobject_cast<QDateTimeAxis*>(axis) ? axisCalendarTicks(lo, hi, true) : axisValueTicks(lo, hi, true);
            lo = ticks.min;
            hi = ticks.max;
        } else if (cat && !fixed) {
            const double room = (hi > lo ? hi - lo : std::max(std::fabs(hi), 1.0)) * Range::DEFAULT_MARGIN;
            lo -= room;
            hi += room;
        }
        shown_[alignment] = Range(lo, hi, e.count);
        settingTicks_ = true;
        if (auto* dt = qobject_cast<QDateTimeAxis*>(axis))
            dt->setRange(QDateTime::fromMSecsSinceEpoch(qint64(lo), Qt::UTC), QDateTime::fromMSecsSinceEpoch(qint64(hi), Qt::UTC));
        else if (auto* log = qobject_cast<QLogValueAxis*>(axis))
            setLogRange(log, lo, hi);
        else if (auto* value = qobject_cast<QValueAxis*>(axis))
            setValueRange(value, lo, hi);
        else
            axis->setRange(lo, hi);
        settingTicks_ = false;
    }
    // curves added to a laid-out chart leave its plot area as it was: the ticks fit it again here
    if (!chart_->plotArea().isEmpty()) fitTicks();
}

void ChartsManager::applyAxisRecord(QAbstractAxis* axis, const plotAxis& r) {
    axis->setVisible(r.show != 0);
    axis->setTitleText(shownText(r.label.text));
    axis->setTitleFont(shownFont(recordFont(r.label)));
    axis->setTitleBrush(recordColor(r.label.color, Qt::black));
    axis->setLabelsFont(shownFont(recordFont(r.numbers)));
    axis->setLabelsColor(recordColor(r.numbers.color, Qt::black));
    axis->setLabelsAngle(r.tickLabelAngle);
    axis->setLinePen(QPen(recordColor(r.axisLine.color, Qt::black), std::max(r.axisLine.width, 1.0), penStyle(r.axisLine.style)));
    axis->setGridLineVisible(r.gridLine.style != 0);
    axis->setGridLineColor(recordColor(r.gridLine.color, Qt::lightGray));
    axis->setMinorGridLineVisible(r.minorGridLine.style != 0);
    const QString format = QString::fromLatin1(r.tickLabelFormat, int(strnlen(r.tickLabelFormat, sizeof r.tickLabelFormat)));
    if (ticked_.contains(axis)) {
        if (!format.isEmpty()) tickFormats_[axis] = format;
    } else if (auto* value = qobject_cast<QValueAxis*>(axis)) {
        if (r.tickInterval > 0) {
            value->setTickType(QValueAxis::TicksDynamic);
            value->setTickInterval(r.tickInterval);
            value->setTickAnchor(std::isfinite(r.firstLabel) ? r.firstLabel : 0);
        }
        if (r.majorTicks >= 2) value->setTickCount(r.majorTicks);
        if (r.minorTicks >= 0) value->setMinorTickCount(r.minorTicks);
        if (!format.isEmpty()) value->setLabelFormat(format);
    } else if (auto* dt = qobject_cast<QDateTimeAxis*>(axis)) {
        if (r.majorTicks >= 2) dt->setTickCount(r.majorTicks);
        if (!format.isEmpty()) dt->setFormat(format);
    }
}

void ChartsManager::applyGraphLook(const qwtGraph& g) {
    chart_->setTitle(shownText(g.title.text));
    chart_->setTitleFont(shownFont(recordFont(g.title)));
    chart_->setTitleBrush(recordColor(g.title.color, Qt::black));
    const QColor background = recordColor(g.bgColor, Qt::white);
    chart_->setBackgroundBrush(background);
    if (backgroundChanged) backgroundChanged(background);
    QLegend* legend = chart_->legend();
    legend->setFont(shownLegendFont(recordFont(g.legendItems)));
    legend->setLabelColor(recordColor(g.legendItems.color, Qt::black));
    legendBackground_ = recordColor(g.legendBgColor, Qt::white);
    legendOpacity_ = g.legendOpacity;
    applyLegendSetting(GraphSettings::LegendOpacity, g.legendOpacity);
    legend->setPen(QPen(recordColor(g.legendBorder.color, Qt::black), g.legendBorder.width, penStyle(g.legendBorder.style)));
    legend->setVisible(g.legendEnabled != 0 && legendEntries);
}

void ChartsManager::fitLegendEntries(double width) {
    // each entry's text in lines of at most width, the last of them cut with "..." past a few:
    // the legend fits the picture and keeps every key
    QLegend* legend = chart_->legend();
    const QFontMetricsF m(legend->font());
    const double most = std::max(width, m.averageCharWidth() * LEGEND_FEWEST_CHARACTERS);
    for (QLegendMarker* marker : legend->markers()) {
        QString& typed = legendTexts_[marker];
        if (typed.isNull() || shownLegendText(typed, m, most) != marker->label())
            typed = QTextDocumentFragment::fromHtml(marker->label()).toPlainText().replace(QChar::LineSeparator, QLatin1Char('\n'));
        const QString shown = shownLegendText(typed, m, most);
        if (shown != marker->label()) marker->setLabel(shown);
    }
}

void ChartsManager::updateLegend() {
    for (const Entry& e : entries_)
        for (QLegendMarker* m : chart_->legend()->markers(e.series)) {
            const bool perSet = qobject_cast<QAbstractBarSeries*>(e.series) || qobject_cast<QBoxPlotSeries*>(e.series);
            m->setVisible(perSet ? !m->label().isEmpty() : e.inLegend);
            // a line's key is a piece of it, in its style: curves that share a colour stay apart
            if (qobject_cast<QLineSeries*>(e.series) && GraphicsUtil::graphCategory(e.graphType) != GraphicsUtil::Contour)
                m->setShape(QLegend::MarkerShapeFromSeries);
        }
}

void ChartsManager::followZoom() {
    for (int i = 0; i < reduced_.size(); ++i) {
        QLineSeries* series = reduced_[i].series;
        if (reduced_[i].following) continue;
        reduced_[i].following = true;
        for (QAbstractAxis* axis : series->attachedAxes()) {
            if (axis->orientation() != Qt::Horizontal) continue;
            auto again = [this, i](double lo, double hi) { reduceAgain(reduced_[i], lo, hi); };
            if (auto* v = qobject_cast<QValueAxis*>(axis)) QObject::connect(v, &QValueAxis::rangeChanged, series, again);
            else if (auto* l = qobject_cast<QLogValueAxis*>(axis)) QObject::connect(l, &QLogValueAxis::rangeChanged, series, again);
            else if (auto* d = qobject_cast<QDateTimeAxis*>(axis))
                QObject::connect(d, &QDateTimeAxis::rangeChanged, series, [again](const QDateTime& lo, const QDateTime& hi) {
                    again(double(lo.toMSecsSinceEpoch()), double(hi.toMSecsSinceEpoch()));
                });
        }
    }
}

void ChartsManager::reduceAgain(const ReducedLine& r, double lo, double hi) {
    // the line's points within lo to hi and their neighbours outside, reduced over that range
    QVector<QPointF> points;
    QPointF before;
    bool haveBefore = false, wasInside = false;
    for (int64_t i = r.from; i <= r.to; ++i) {
        const double x = r.x && i < r.nx ? r.x[i] : double(i), y = r.y[i];
        if (!std::isfinite(x) || !std::isfinite(y) || (r.logX && x <= 0) || (r.logY && y <= 0)) continue;
        const QPointF p(r.timeUnit ? (x - DAYS_TO_1970) * MS_PER_DAY : x, y);
        const bool inside = p.x() >= lo && p.x() <= hi;
        if (inside && !wasInside && haveBefore) points << before;
        if (inside || wasInside) points << p;
        wasInside = inside;
        before = p;
        haveBefore = true;
    }
    r.series->replace(curveReduceColumns(points, lo, hi, REDUCED_COLUMNS));
}

int ChartsManager::pointsWithin(const QRectF& rect) const {
    int n = 0;
    QSet<const QAbstractSeries*> seen;
    for (const Entry& e : entries_) {
        if (seen.contains(e.series)) continue;
        seen.insert(e.series);
        auto count = [&](const QXYSeries* s) {
            // a contour line counts where any of it crosses rect: its points lie a grid cell apart
            if (GraphicsUtil::graphCategory(e.graphType) == GraphicsUtil::Contour) {
                n += segmentsWithin(s, e.series, rect);
                return;
            }
            // a mark counts where any of it is inside, not only its centre
            const auto* marks = qobject_cast<const QScatterSeries*>(s);
            const double r = marks ? marks->markerSize() / 2 : 0;
            const QRectF near = rect.adjusted(-r, -r, r, r);
            for (const QPointF& p : s->pointsVector()) n += near.contains(chart_->mapToPosition(p, e.series));
            for (const DenseScatterItem* dense : denseScatters_)
                if (dense->series() == s)
                    for (const QPointF& p : dense->markCentres()) n += near.contains(p);
        };
        if (auto* xy = qobject_cast<const QXYSeries*>(e.series)) count(xy);
        else if (auto* area = qobject_cast<const QAreaSeries*>(e.series)) {
            count(area->upperSeries());
            n += filledWithin(area, rect);
        }
        else if (auto* bars = qobject_cast<const QAbstractBarSeries*>(e.series)) n += barsWithin(bars, rect);
    }
    for (const Reference& r : references_)
        for (int i = 0; i < r.item->marks().size(); ++i) n += rect.intersects(r.item->markRect(i).adjusted(-0.5, -0.5, 0.5, 0.5));
    for (const ErrorBarItem* bars : errorBars_)
        for (int i = 0; i < bars->bars().size(); ++i) {
            const QLineF l = bars->barLine(i);
            n += rect.contains(l.p1()) + rect.contains(l.p2());
        }
    return n;
}

int ChartsManager::linesWithin(const QRectF& rect) const {
    int n = 0;
    for (const Entry& e : entries_) {
        // contour lines are counted as points; a curve's symbols have no line
        const auto* line = qobject_cast<const QLineSeries*>(e.series);
        if (!line || e.symbols || line->pen().style() == Qt::NoPen || GraphicsUtil::graphCategory(e.graphType) == GraphicsUtil::Contour)
            continue;
        n += segmentsWithin(line, e.series, rect);
    }
    return n;
}

int ChartsManager::segmentsWithin(const QXYSeries* line, QAbstractSeries* placed, const QRectF& rect) const {
    const QVector<QPointF> points = line->pointsVector();
    int n = 0;
    QPointF last;
    for (int i = 0; i < points.size(); ++i) {
        const QPointF p = chart_->mapToPosition(points[i], placed);
        if (i > 0) n += segmentMeets(last, p, rect);
        last = p;
    }
    return n;
}

int ChartsManager::filledWithin(const QAreaSeries* area, const QRectF& rect) const {
    // the filled band between its upper line and its lower line (or zero): how many of a grid
    // of points over rect it covers
    QPolygonF band;
    const QVector<QPointF> upper = area->upperSeries()->pointsVector();
    for (const QPointF& p : upper) band << chart_->mapToPosition(p, const_cast<QAreaSeries*>(area));
    if (const QLineSeries* lower = area->lowerSeries()) {
        const QVector<QPointF> low = lower->pointsVector();
        for (auto p = low.rbegin(); p != low.rend(); ++p) band << chart_->mapToPosition(*p, const_cast<QAreaSeries*>(area));
    } else if (!upper.isEmpty()) {
        band << chart_->mapToPosition(QPointF(upper.last().x(), 0), const_cast<QAreaSeries*>(area))
             << chart_->mapToPosition(QPointF(upper.first().x(), 0), const_cast<QAreaSeries*>(area));
    }
    if (band.size() < 3) return 0;
    int n = 0;
    for (int i = 0; i <= FILL_SAMPLES; ++i)
        for (int j = 0; j <= FILL_SAMPLES; ++j)
            n += band.containsPoint(QPointF(rect.left() + rect.width() * i / FILL_SAMPLES, rect.top() + rect.height() * j / FILL_SAMPLES), Qt::OddEvenFill);
    return n;
}

int ChartsManager::barsWithin(const QAbstractBarSeries* bars, const QRectF& rect) const {
    // each bar's whole box, from its base (the stack below it) to its end
    const bool horizontal = qobject_cast<const QHorizontalBarSeries*>(bars) || qobject_cast<const QHorizontalStackedBarSeries*>(bars);
    const bool stacked = qobject_cast<const QStackedBarSeries*>(bars) || qobject_cast<const QHorizontalStackedBarSeries*>(bars);
    const double half = bars->barWidth() / 2;
    QVector<QPair<double, double>> ends; // per category: the stack's negative and positive ends so far
    int n = 0;
    for (const QBarSet* set : bars->barSets())
        for (int i = 0; i < set->count(); ++i) {
            const double v = set->at(i);
            if (v == 0) continue;
            if (ends.size() <= i) ends.resize(i + 1);
            double& end = v < 0 ? ends[i].first : ends[i].second;
            const double base = stacked ? end : 0;
            if (stacked) end += v;
            const auto at = [&](double category, double value) {
                return chart_->mapToPosition(horizontal ? QPointF(value, category) : QPointF(category, value), const_cast<QAbstractBarSeries*>(bars));
            };
            n += rect.intersects(QRectF(at(i - half, base), at(i + half, base + v)).normalized());
        }
    return n;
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
    // in the units of the axis' data, as reference marks and added curves: days on a date axis,
    // category numbers from 1
    auto read = [this](const QAbstractAxis* axis, double v, int type) {
        const bool dates = qobject_cast<const QDateTimeAxis*>(axis) || ticked_.value(axis, ValueTicks) == TimeTicks;
        v = dates && type != 0 ? (v - DAYS_TO_1970) * MS_PER_DAY : v;
        if (qobject_cast<const QBarCategoryAxis*>(axis)) v -= 1;
        return qobject_cast<const QLogValueAxis*>(axis) ? std::log10(v) : v;
    };
    const double vx = read(ax->axis(), point.x(), coordTypes.x());
    const double vy = read(ay->axis(), point.y(), coordTypes.y());
    QPointF at;
    if (polar_ && !entries_.isEmpty()) {
        at = chart_->mapToPosition(QPointF(vx, vy), entries_.first().series);
    } else {
        const auto [x0, x1] = chartsAxisBounds(ax->axis());
        const auto [y0, y1] = chartsAxisBounds(ay->axis());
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
    case GraphSettings::TitleCaption: chart_->setTitle(shownText(value.toString())); return;
    case GraphSettings::TitleFont: chart_->setTitleFont(shownFont(GU::shownFont(GU::fontFromVariant(value)))); return;
    case GraphSettings::TitleColor: chart_->setTitleBrush(QColor(value.toString())); return;
    case GraphSettings::GeneralBGColor: {
        const QColor c = GraphicsUtil::getColor(value.toString().toLatin1().constData(), Qt::white);
        chart_->setBackgroundBrush(c);
        if (backgroundChanged) backgroundChanged(c);
        return;
    }
    case GraphSettings::LegendEnabled: legend->setVisible(value.toInt() != 0 && legendEntries); return;
    case GraphSettings::LegendFont: legend->setFont(shownLegendFont(GU::shownFont(GU::fontFromVariant(value)))); return;
    case GraphSettings::LegendColor: legend->setLabelColor(QColor(value.toString())); return;
    default: break;
    }
    if (field >= GraphSettings::LegendBGColor && field <= GraphSettings::LegendBorderWidth) applyLegendSetting(field, value);
    else if (field >= GraphSettings::XAxisLabel && field <= GraphSettings::XAxisMinorGridLineColor)
        applyAxisSetting(AbstractChartsAxis::XAxis, field - GraphSettings::XAxisLabel, value, index);
    else if (field >= GraphSettings::YAxisLabel && field <= GraphSettings::YAxisMinorGridLineColor)
        applyAxisSetting(AbstractChartsAxis::YAxis, field - GraphSettings::YAxisLabel, value, index);
}

void ChartsManager::applyLegendSetting(int field, const QVariant& value) {
    QLegend* legend = chart_->legend();
    if (field == GraphSettings::LegendBGColor) legendBackground_ = QColor(value.toString());
    if (field == GraphSettings::LegendOpacity) legendOpacity_ = value.toInt();
    if (field == GraphSettings::LegendBGColor || field == GraphSettings::LegendOpacity) {
        QColor c = legendBackground_.isValid() ? legendBackground_ : QColor(Qt::white);
        c.setAlphaF(std::clamp(legendOpacity_, 0, 100) / 100.0);
        legend->setBrush(c);
        return;
    }
    QPen pen = legend->pen();
    if (field == GraphSettings::LegendBorderStyle) pen.setStyle(penStyle(value.toInt()));
    if (field == GraphSettings::LegendBorderColor) pen.setColor(QColor(value.toString()));
    if (field == GraphSettings::LegendBorderWidth) pen.setWidthF(value.toDouble());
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
    case 0: axis->setTitleText(shownText(value.toString())); break;
    case 1: axis->setVisible(value.toInt() != 0); break;
    case 2: axis->setTitleFont(shownFont(GU::shownFont(GU::fontFromVariant(value)))); break;
    case 3: axis->setTitleBrush(QColor(value.toString())); break;
    case 5: axis->setLabelsFont(shownFont(GU::shownFont(GU::fontFromVariant(value)))); break;
    case 6: axis->setLabelsColor(QColor(value.toString())); break;
    case 7: { QPen p = axis->linePen(); p.setStyle(penStyle(value.toInt())); axis->setLinePen(p); break; }
    case 8: { QPen p = axis->linePen(); p.setWidthF(value.toDouble() * lineScale_); axis->setLinePen(p); break; }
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
