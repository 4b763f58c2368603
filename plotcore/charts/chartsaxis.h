// The axes of a Qt Charts chart as the chart manager keeps them: the Qt axis with the tick
// counts of its record, registered by alignment. Not the series (chartsmanager.h).
#pragma once

#include <QAbstractAxis>

#include <map>
#include <memory>
#include <utility>

// The ends of an axis in the chart's coordinates: logarithms on a log axis, milliseconds on a
// date axis, category positions from -0.5 on a bar category axis.
std::pair<double, double> chartsAxisBounds(const QtCharts::QAbstractAxis* axis);

class AbstractChartsAxis {
public:
    enum AxisOrientation { XAxis = 0, YAxis = 1 };

    AbstractChartsAxis(QtCharts::QAbstractAxis* axis, int tickCount, int minorTickCount)
        : axis_(axis), tickCount_(tickCount), minorTickCount_(minorTickCount) {}
    virtual ~AbstractChartsAxis() = default;
    virtual AxisOrientation orientation() const = 0;

    QtCharts::QAbstractAxis* axis() const { return axis_; }
    int tickCount() const { return tickCount_; }
    int minorTickCount() const { return minorTickCount_; }

private:
    QtCharts::QAbstractAxis* axis_; // the chart's
    int tickCount_;
    int minorTickCount_;
};

class ChartsAxisX : public AbstractChartsAxis {
public:
    ChartsAxisX(QtCharts::QAbstractAxis* axis, int tickCount, int minorTickCount, int timeSeriesUnit)
        : AbstractChartsAxis(axis, tickCount, minorTickCount), timeSeriesUnit_(timeSeriesUnit) {}
    AxisOrientation orientation() const override { return XAxis; }
    int timeSeriesUnit() const { return timeSeriesUnit_; }

private:
    int timeSeriesUnit_;
};

class ChartsAxisY : public AbstractChartsAxis {
public:
    using AbstractChartsAxis::AbstractChartsAxis;
    AxisOrientation orientation() const override { return YAxis; }
};

class ChartsAxisManager {
public:
    // Registers axis under alignment, replacing what was there.
    void addAxis(Qt::Alignment alignment, std::unique_ptr<AbstractChartsAxis> axis);
    AbstractChartsAxis* axis(Qt::Alignment alignment) const;
    // The alignment under which axis is registered, 0 when it is not.
    Qt::Alignment axisAlignment(const QtCharts::QAbstractAxis* axis) const;
    QList<AbstractChartsAxis*> axes() const;
    void clear() { axes_.clear(); }

private:
    std::map<int, std::unique_ptr<AbstractChartsAxis>> axes_;
};
