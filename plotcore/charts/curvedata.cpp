// Curve data read within the record's lengths; contour iso-lines by marching squares.
// Not the chart series (chartsmanager.cpp).
#include "charts/curvedata.h"

#include "charts/axisticks.h"

#include <QHash>
#include <QLineF>

#include <algorithm>
#include <cmath>
#include <cstring>

// Turns the raw arrays of a curve record into points, broken lines, bands, statistics, iso-lines
// and grid cells. Array lengths pass through curveDataLength, so a null array or a length of zero
// or less becomes an empty range. The numeric readers give no numbers for an axis flagged as
// string labels. For contours, curveContourLines cuts each grid cell with cellSegments and joins
// the pieces with chainSegments. Nothing is kept between calls.
int64_t curveDataLength(const void* data, int64_t length) { return data && length > 0 ? length : 0; }

QStringList curveLabels(const qwtCurve& curve, bool xAxis) {
    QStringList labels;
    if (!(xAxis ? curve.stringLabelsX : curve.stringLabelsY)) return labels;
    char* const* data = xAxis ? curve.x.labels : curve.y.labels;
    const int64_t n = curveDataLength(data, xAxis ? curve.xLength : curve.yLength);
    for (int64_t i = 0; i < n; ++i) {
        const char* label = data[i];
        labels << (label ? QString::fromUtf8(label, int(strnlen(label, CURVE_LABEL_LIMIT))) : QString());
    }
    return labels;
}

QVector<QPointF> curvePoints(const qwtCurve& curve) {
    QVector<QPointF> points;
    const int64_t ny = curve.stringLabelsY ? 0 : curveDataLength(curve.y.values, curve.yLength);
    const int64_t nx = curve.stringLabelsX ? 0 : curveDataLength(curve.x.values, curve.xLength);
    for (int64_t i = 0; i < ny; ++i) {
        // y sets the number of points: with two x values and four y values, the last two points
        // get x = 2 and x = 3.
        const double x = i < nx ? curve.x.values[i] : double(i);
        const double y = curve.y.values[i];
        if (std::isfinite(x) && std::isfinite(y)) points << QPointF(x, y);
    }
    return points;
}

QVector<QVector<QPointF>> curveLines(const qwtCurve& curve, bool logX, bool logY, QVector<QPair<int64_t, int64_t>>* spans) {
    QVector<QVector<QPointF>> lines(1);
    // Runs parallel to lines, and -1 marks a line with no point yet. For y = 1, NaN, 3 with gaps
    // shown the spans become (0, 0) and (2, 2); with the gap bridged there is one span, (0, 2).
    QVector<QPair<int64_t, int64_t>> ends(1, {-1, -1});
    const int64_t ny = curve.stringLabelsY ? 0 : curveDataLength(curve.y.values, curve.yLength);
    const int64_t nx = curve.stringLabelsX ? 0 : curveDataLength(curve.x.values, curve.xLength);
    lines[0].reserve(int(ny));
    for (int64_t i = 0; i < ny; ++i) {
        const double x = i < nx ? curve.x.values[i] : double(i);
        const double y = curve.y.values[i];
        if (std::isfinite(x) && std::isfinite(y) && (!logX || x > 0) && (!logY || y > 0)) {
            lines.last() << QPointF(x, y);
            if (ends.last().first < 0) ends.last().first = i;
            ends.last().second = i;
        } else if (curve.showMissingGap && !lines.last().isEmpty()) {
            lines << QVector<QPointF>();
            ends << qMakePair(int64_t(-1), int64_t(-1));
        }
    }
    // A trailing gap leaves an empty line, which goes together with its span. A sole empty line
    // stays, so the result has at least one line even without data.
    if (lines.size() > 1 && lines.last().isEmpty()) lines.removeLast(), ends.removeLast();
    if (spans) *spans = ends;
    return lines;
}

QVector<CurveBand> curveBands(const qwtCurve& curve) {
    QVector<CurveBand> bands(1);
    const int64_t n = std::min({curveDataLength(curve.x.values, curve.xLength), curveDataLength(curve.y.values, curve.yLength),
                                curveDataLength(curve.z, curve.zLength)});
    if (curve.stringLabelsX || curve.stringLabelsY) return {};
    for (int64_t i = 0; i < n; ++i) {
        const double x = curve.x.values[i], lo = curve.y.values[i], hi = curve.z[i];
        if (std::isfinite(x) && std::isfinite(lo) && std::isfinite(hi)) {
            bands.last().upper << QPointF(x, hi);
            bands.last().lower << QPointF(x, lo);
        } else if (curve.showMissingGap && !bands.last().upper.isEmpty()) {
            bands << CurveBand();
        }
    }
    if (bands.last().upper.isEmpty()) bands.removeLast();
    return bands;
}

QVector<QPointF> curveReduceColumns(const QVector<QPointF>& line, double x0, double x1, int columns) {
    // A run yields at most four points, so a shorter line would gain nothing. The negated
    // comparison also turns away NaN bounds, and equal bounds would divide by zero below.
    if (columns < 1 || line.size() <= 4 * columns || !(x1 > x0)) return line;
    QVector<QPointF> out;
    out.reserve(4 * columns + 8);
    const double scale = columns / (x1 - x0);
    auto column = [&](double x) { return std::floor((x - x0) * scale); };
    int start = 0;
    while (start < line.size()) {
        const double c = column(line[start].x());
        int lo = start, hi = start, end = start + 1;
        for (; end < line.size() && column(line[end].x()) == c; ++end) {
            if (line[end].y() < line[lo].y()) lo = end;
            if (line[end].y() > line[hi].y()) hi = end;
        }
        // first, then the extremes in the order they come, then last; each once
        int picks[4] = {start, std::min(lo, hi), std::max(lo, hi), end - 1};
        // The picks never decrease, so comparing with the last one written drops repeats. A run
        // from 10 to 19 with its lowest point at 10 and highest at 14 has picks 10, 10, 14, 19 and
        // writes 10, 14, 19.
        int previous = -1;
        for (int k : picks)
            if (k != previous && k > previous) {
                out << line[k];
                previous = k;
            }
        start = end;
    }
    return out;
}

QVector<double> curveYValues(const qwtCurve& curve) {
    QVector<double> values;
    const int64_t ny = curve.stringLabelsY ? 0 : curveDataLength(curve.y.values, curve.yLength);
    for (int64_t i = 0; i < ny; ++i)
        if (std::isfinite(curve.y.values[i])) values << curve.y.values[i];
    return values;
}

namespace {

// Quantile of sorted values by linear interpolation between order statistics.
double sortedQuantile(const QVector<double>& v, double p) {
    // v must not be empty. For 1, 2, 4, 8 and p = 0.25, at is 0.75, which gives 1 + 0.75 * (2 - 1)
    // = 1.75.
    const double at = p * double(v.size() - 1);
    const int lo = int(std::floor(at));
    const int hi = std::min(lo + 1, int(v.size()) - 1);
    return v[lo] + (at - lo) * (v[hi] - v[lo]);
}

// Point where the level crosses the edge between grid points a and b of values za and zb.
QPointF crossing(QPointF a, QPointF b, double za, double zb, double level) {
    // cellSegments calls this with just one end below the level, which keeps t within 0 to 1:
    // level 5 between 2 and 10 gives 0.375.
    const double t = za == zb ? 0.5 : (level - za) / (zb - za);
    return a + t * (b - a);
}

// Segments of one grid cell: corners in the order (i,j), (i+1,j), (i+1,j+1), (i,j+1).
void cellSegments(const QPointF (&p)[4], const double (&z)[4], double level, QVector<QLineF>& out) {
    QVector<QPointF> cuts;
    for (int e = 0; e < 4; ++e) {
        const int f = (e + 1) % 4;
        // A corner equal to the level counts as not below it. Going round the closed ring the side
        // changes an even number of times, so there are 0, 2 or 4 cuts.
        if ((z[e] < level) != (z[f] < level)) cuts << crossing(p[e], p[f], z[e], z[f], level);
    }
    if (cuts.size() >= 2) out << QLineF(cuts[0], cuts[1]);
    // Four cuts are a saddle: the first segment cuts off corner 1 and this one corner 3, whatever
    // the value at the cell's centre.
    if (cuts.size() == 4) out << QLineF(cuts[2], cuts[3]);
}

// Joins segments that share end points into polylines.
QVector<QVector<QPointF>> chainSegments(const QVector<QLineF>& segments) {
    // Neighbouring cells walk their shared edge in opposite directions, so the same crossing may
    // differ in its last bits; rounding lets the two ends match.
    auto key = [](QPointF p) { return qMakePair(qRound64(p.x() * 1e9), qRound64(p.y() * 1e9)); };
    QMultiHash<QPair<qint64, qint64>, int> byEnd;
    for (int i = 0; i < segments.size(); ++i) {
        byEnd.insert(key(segments[i].p1()), i);
        byEnd.insert(key(segments[i].p2()), i);
    }
    QVector<bool> used(segments.size(), false);
    QVector<QVector<QPointF>> lines;
    for (int s = 0; s < segments.size(); ++s) {
        if (used[s]) continue;
        used[s] = true;
        QVector<QPointF> line{segments[s].p1(), segments[s].p2()};
        for (bool grew = true; grew;) {
            grew = false;
            for (int next : byEnd.values(key(line.last()))) {
                if (used[next]) continue;
                used[next] = true;
                const QLineF& seg = segments[next];
                line << (key(seg.p1()) == key(line.last()) ? seg.p2() : seg.p1());
                grew = true;
                // The last point has moved, so the lookup must start again from the new end.
                break;
            }
        }
        lines << line;
    }
    return lines;
}

} // namespace

QVector<double> curveBoxStatistics(QVector<double> values) {
    if (values.isEmpty()) return {};
    // values is the function's own copy, so sorting leaves the caller's order alone.
    std::sort(values.begin(), values.end());
    return {values.first(), sortedQuantile(values, 0.25), sortedQuantile(values, 0.5), sortedQuantile(values, 0.75),
            values.last()};
}

QVector<QVector<QPointF>> curveContourLines(const qwtCurve& curve, double level) {
    const int64_t columns = curve.stringLabelsX ? 0 : curveDataLength(curve.x.values, curve.xLength);
    const int64_t rows = curve.stringLabelsY ? 0 : curveDataLength(curve.y.values, curve.yLength);
    // Dividing avoids the overflow that columns * rows could cause, and the first test keeps the
    // divisor from being zero. With 4 columns and 3 rows, 11 z values give 2 and are refused.
    if (columns < 2 || rows < 2 || curveDataLength(curve.z, curve.zLength) / columns < rows) return {};
    QVector<QLineF> segments;
    for (int64_t j = 0; j + 1 < rows; ++j)
        for (int64_t i = 0; i + 1 < columns; ++i) {
            const double* x = curve.x.values;
            const double* y = curve.y.values;
            const QPointF p[4] = {{x[i], y[j]}, {x[i + 1], y[j]}, {x[i + 1], y[j + 1]}, {x[i], y[j + 1]}};
            const double z[4] = {curve.z[j * columns + i], curve.z[j * columns + i + 1],
                                 curve.z[(j + 1) * columns + i + 1], curve.z[(j + 1) * columns + i]};
            // A NaN corner would compare as not below the level and produce false cuts, so the
            // whole cell is skipped.
            if (std::all_of(std::begin(z), std::end(z), [](double v) { return std::isfinite(v); }))
                cellSegments(p, z, level, segments);
        }
    return chainSegments(segments);
}

QVector<double> curveContourLevels(const qwtCurve& curve, int count) {
    double lo = INFINITY, hi = -INFINITY;
    for (int64_t i = 0; i < curveDataLength(curve.z, curve.zLength); ++i)
        if (std::isfinite(curve.z[i])) lo = std::min(lo, curve.z[i]), hi = std::max(hi, curve.z[i]);
    // Without finite z values lo and hi keep their inverted infinities, so this test catches that
    // case as well as a flat range.
    if (!(lo < hi) || count <= 0) return {};
    const double step = axisRoundStep(hi - lo, count);
    QVector<double> levels;
    // With lo = 2, hi = 9 and a step of 2, k starts at 1; 2 itself is not above lo, leaving 4, 6
    // and 8.
    for (double k = std::ceil(lo / step); k * step < hi && levels.size() <= count * 2; ++k)
        if (k * step > lo) levels << k * step + 0.0; // a multiple of the step, not a running sum; no -0
    return levels;
}

namespace {

// The edges of cells centred on the n values: halfway between neighbours, the ends as far out.
QVector<double> cellEdges(const double* v, int64_t n) {
    QVector<double> edges(int(n + 1));
    if (n == 1) {
        edges[0] = v[0] - 0.5;
        edges[1] = v[0] + 0.5;
        return edges;
    }
    for (int64_t i = 1; i < n; ++i) edges[int(i)] = (v[i - 1] + v[i]) / 2;
    // The end edges mirror the inner ones, so those must be filled first: values 1, 2, 4 give 0.5,
    // 1.5, 3, 5.
    edges[0] = v[0] - (edges[1] - v[0]);
    edges[int(n)] = v[n - 1] + (v[n - 1] - edges[int(n - 1)]);
    return edges;
}

} // namespace

QVector<CurveCell> curveGridCells(const qwtCurve& curve) {
    const int64_t columns = curve.stringLabelsX ? 0 : curveDataLength(curve.x.values, curve.xLength);
    const int64_t rows = curve.stringLabelsY ? 0 : curveDataLength(curve.y.values, curve.yLength);
    if (columns < 1 || rows < 1 || curveDataLength(curve.z, curve.zLength) / columns < rows) return {};
    const QVector<double> ex = cellEdges(curve.x.values, columns), ey = cellEdges(curve.y.values, rows);
    QVector<CurveCell> cells;
    cells.reserve(int(columns * rows));
    for (int64_t j = 0; j < rows; ++j)
        for (int64_t i = 0; i < columns; ++i) {
            const double z = curve.z[j * columns + i];
            // Descending x or y values would give a negative width or height; normalizing swaps
            // those edges.
            const QRectF r = QRectF(QPointF(ex[int(i)], ey[int(j)]), QPointF(ex[int(i + 1)], ey[int(j + 1)])).normalized();
            // Neighbouring cells share edges, so one non-finite x or y also removes the cells
            // beside it.
            if (std::isfinite(z) && std::isfinite(r.left()) && std::isfinite(r.right()) && std::isfinite(r.top()) &&
                std::isfinite(r.bottom()))
                cells.push_back({r, z});
        }
    return cells;
}
