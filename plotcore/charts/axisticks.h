// Round tick values for automatic axes: steps of 1, 2 or 5 times a power of ten with the range
// widened to the ticks, calendar steps for date axes, and tick texts without "-0". Pure functions;
// not the Qt axes that show them (chartsmanager.cpp).
#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

struct AxisTicks {
    QVector<double> values; // ascending, the first and last the ends of the range
    QStringList labels;     // one per value, less offset
    double offset = 0;      // where the values differ only in their last digits
    QString offsetText;     // "+1.23455e8", empty without an offset
    double min = 0;
    double max = 1;
};

// About this many intervals on an automatic axis.
constexpr int AXIS_TICK_TARGET = 6;

// The round step for a span split into about target intervals: 1, 2 or 5 times a power of ten.
double axisRoundStep(double span, int target = AXIS_TICK_TARGET);
// Ticks over lo to hi; widen moves the ends out to the nearest ticks, else only the ticks inside
// are given and the range stays lo to hi. format is a printf format for one double, or empty for
// as many decimals as the step needs, in scientific form ("2.5e13") beyond about six digits; ticks
// that differ only after six digits are labelled from an offset.
AxisTicks axisValueTicks(double lo, double hi, bool widen, const QString& format = QString(), int target = AXIS_TICK_TARGET);
// Ticks of a date axis over lo to hi milliseconds since 1970 (UTC) at calendar steps: years,
// quarters, months, days, hours, minutes or seconds, one step for the whole axis, labelled for
// the step with the year named on the first label (further lines "<br>" of the label's rich text
// for days and times: the time, the day, the year); the same widening.
AxisTicks axisCalendarTicks(double lo, double hi, bool widen, int target = AXIS_TICK_TARGET);
// The tick target for an axis of this many pixels whose labels need about label pixels each.
int axisTickTarget(double pixels, double label);
// The text of a tick value: format applied, or decimals places; a value that prints as zero
// prints without a sign.
QString axisTickText(double value, int decimals, const QString& format = QString());
