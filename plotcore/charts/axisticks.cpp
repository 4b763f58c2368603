// Round and calendar tick steps for automatic axes. Not the axes (chartsmanager.cpp).
#include "charts/axisticks.h"

#include <QDateTime>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

// A tick a step's billionth off a multiple of the step counts as on it.
constexpr double ON_TICK = 1e-9;
constexpr int MAX_TICKS = 1000; // a guard against a step too small for the span

// Decimals that show a step of this size exactly (up to 15).
int stepDecimals(double step) {
    int d = 0;
    while (d < 15 && std::fabs(step * std::pow(10.0, d) - std::round(step * std::pow(10.0, d))) > ON_TICK * step * std::pow(10.0, d))
        ++d;
    return d;
}

// Beyond these, plain labels grow past about six digits: ticks are labelled "2.5e13", "4e-9".
constexpr double SCIENTIFIC_FROM = 1e6; // the largest tick's magnitude
constexpr int SCIENTIFIC_DECIMALS = 5;  // decimals the step needs: "2e-5", not "0.00002" and "0.00000"
// Ticks that differ only after this many digits are labelled from an offset the axis names
// ("0", "2", "4" with "+1.23455e8"); the offset keeps this many digits of the step's for them.
constexpr int OFFSET_DIGITS = 6;
constexpr int OFFSET_KEPT = 2;

// The power of ten of a nonzero magnitude, a rounding error below a power counted as that power.
int decade(double magnitude) { return int(std::floor(std::log10(magnitude) + ON_TICK)); }

// value in scientific form with as many mantissa digits as a step of this size needs, trailing
// zeros and the exponent's sign and leading zeros left out.
QString scientificText(double value, double step) {
    if (std::fabs(value) < step * ON_TICK) return QStringLiteral("0");
    const int decimals = std::clamp(decade(std::fabs(value)) - decade(step), 0, 15);
    const QString text = QString::number(value, 'e', decimals);
    const int e = int(text.indexOf(QLatin1Char('e')));
    QString mantissa = text.left(e);
    if (mantissa.contains(QLatin1Char('.'))) {
        while (mantissa.endsWith(QLatin1Char('0'))) mantissa.chop(1);
        if (mantissa.endsWith(QLatin1Char('.'))) mantissa.chop(1);
    }
    return mantissa + QLatin1Char('e') + QString::number(text.mid(e + 1).toInt());
}

enum class Unit { Second, Minute, Hour, Day, Month, Year };
struct CalendarStep {
    Unit unit;
    int count;
    double approxDays;
};
constexpr double SECOND_DAYS = 1.0 / 86400, MINUTE_DAYS = 1.0 / 1440;
constexpr CalendarStep CALENDAR_STEPS[] = {
    {Unit::Second, 1, SECOND_DAYS},       {Unit::Second, 2, 2 * SECOND_DAYS},   {Unit::Second, 5, 5 * SECOND_DAYS},
    {Unit::Second, 10, 10 * SECOND_DAYS}, {Unit::Second, 15, 15 * SECOND_DAYS}, {Unit::Second, 30, 30 * SECOND_DAYS},
    {Unit::Minute, 1, MINUTE_DAYS},       {Unit::Minute, 2, 2 * MINUTE_DAYS},   {Unit::Minute, 5, 5 * MINUTE_DAYS},
    {Unit::Minute, 10, 10 * MINUTE_DAYS}, {Unit::Minute, 15, 15 * MINUTE_DAYS}, {Unit::Minute, 30, 30 * MINUTE_DAYS},
    {Unit::Hour, 1, 1.0 / 24},            {Unit::Hour, 2, 2.0 / 24},            {Unit::Hour, 3, 3.0 / 24},
    {Unit::Hour, 6, 0.25},                {Unit::Hour, 12, 0.5},                {Unit::Day, 1, 1},
    {Unit::Day, 2, 2},                    {Unit::Day, 7, 7},                    {Unit::Month, 1, 30.44},
    {Unit::Month, 3, 91.31},              {Unit::Month, 6, 182.6},              {Unit::Year, 1, 365.25},
};
constexpr double MS_PER_DAY = 86400000.0;

QDateTime calendarFloor(const QDateTime& t, const CalendarStep& s) {
    const QDate d = t.date();
    const QTime time = t.time();
    switch (s.unit) {
    case Unit::Second: return QDateTime(d, QTime(time.hour(), time.minute(), time.second() / s.count * s.count), Qt::UTC);
    case Unit::Minute: return QDateTime(d, QTime(time.hour(), time.minute() / s.count * s.count), Qt::UTC);
    case Unit::Hour: return QDateTime(d, QTime(time.hour() / s.count * s.count, 0), Qt::UTC);
    case Unit::Day: return QDateTime(d, QTime(0, 0), Qt::UTC);
    case Unit::Month: return QDateTime(QDate(d.year(), (d.month() - 1) / s.count * s.count + 1, 1), QTime(0, 0), Qt::UTC);
    case Unit::Year: {
        const int y = int(std::floor(double(d.year()) / s.count)) * s.count;
        return QDateTime(QDate(y == 0 ? 1 : y, 1, 1), QTime(0, 0), Qt::UTC);
    }
    }
    return t;
}

QDateTime calendarNext(const QDateTime& t, const CalendarStep& s) {
    switch (s.unit) {
    case Unit::Second: return t.addSecs(s.count);
    case Unit::Minute: return t.addSecs(60LL * s.count);
    case Unit::Hour: return t.addSecs(3600LL * s.count);
    case Unit::Day: return t.addDays(s.count);
    case Unit::Month: return t.addMonths(s.count);
    case Unit::Year: return t.addYears(s.count);
    }
    return t;
}

// The label of tick t for its step, short where the tick before (invalid for the first) already
// names the larger unit: "06:00" with the day under it at day changes (and the year under that
// on the first tick and at year changes), "Mar 02" with the year under it likewise, "Mar" with the year on the first and January. Every date
// axis so names its year; a second line is a line break of the label's rich text.
QString calendarLabel(const QDateTime& t, const CalendarStep& s, const QDateTime& before) {
    const bool first = !before.isValid();
    const bool newYear = first || before.date().year() != t.date().year();
    const bool newDay = first || before.date() != t.date();
    const QString day = t.toString(QStringLiteral("MMM dd"));
    const QString year = QString::number(t.date().year());
    const auto under = [](const QString& top, const QString& bottom) { return top + QStringLiteral("<br>") + bottom; };
    switch (s.unit) {
    case Unit::Second:
    case Unit::Minute:
    case Unit::Hour: {
        const QString time = t.toString(s.unit == Unit::Second ? QStringLiteral("hh:mm:ss") : QStringLiteral("hh:mm"));
        if (s.unit == Unit::Hour && t.time() == QTime(0, 0)) return newYear ? under(day, year) : day;
        if (!newDay) return time;
        return newYear ? under(under(time, day), year) : under(time, day);
    }
    case Unit::Day: return newYear ? under(day, year) : day;
    case Unit::Month:
        if (s.count == 3) return QStringLiteral("%1 Q%2").arg(t.date().year()).arg((t.date().month() - 1) / 3 + 1);
        return t.toString(newYear ? QStringLiteral("MMM yyyy") : QStringLiteral("MMM"));
    case Unit::Year: return year;
    }
    return QString();
}

} // namespace

double axisRoundStep(double span, int target) {
    if (!(span > 0) || !std::isfinite(span)) return 1;
    const double raw = span / std::max(target, 1);
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0})
        if (m * power >= raw * (1 - ON_TICK)) return m * power;
    return 10 * power;
}

QString axisTickText(double value, int decimals, const QString& format) {
    QString text = format.isEmpty() ? QString::number(value, 'f', decimals) : QString::asprintf(format.toLatin1().constData(), value);
    // "-0", "-0.00": a value that rounds to zero has no sign
    if (text.startsWith(QLatin1Char('-')) && !text.contains(QRegularExpression(QStringLiteral("[1-9]")))) text.remove(0, 1);
    return text;
}

int axisTickTarget(double pixels, double label) {
    if (!(pixels > 0) || !(label > 0)) return AXIS_TICK_TARGET;
    return std::clamp(int(std::lround(pixels / label)), 2, AXIS_TICK_TARGET);
}

AxisTicks axisValueTicks(double lo, double hi, bool widen, const QString& format, int target) {
    AxisTicks t;
    if (!std::isfinite(lo) || !std::isfinite(hi)) return t;
    if (hi < lo) std::swap(lo, hi);
    if (hi == lo) {
        const double room = lo == 0 ? 1 : std::fabs(lo) * 0.1;
        lo -= room;
        hi += room;
    }
    const double step = axisRoundStep(hi - lo, target);
    const int decimals = stepDecimals(step);
    const double first = widen ? std::floor(lo / step + ON_TICK) : std::ceil(lo / step - ON_TICK);
    const double last = widen ? std::ceil(hi / step - ON_TICK) : std::floor(hi / step + ON_TICK);
    double largest = std::max(std::fabs(first), std::fabs(last)) * step;
    double offsetSteps = 0;
    if (format.isEmpty() && largest > 0 && first * last > 0 && decade(largest) - decade(step) >= OFFSET_DIGITS) {
        // the roundest number within a span (and a unit) of the end nearest zero: 1e6, -5, not
        // -4.99999999999 above every value
        const double unit = std::pow(10.0, decade(step) + OFFSET_KEPT);
        const double nearest = (first > 0 ? first : last) * step, span = (last - first) * step;
        for (int d = decade(std::fabs(nearest)); d >= decade(unit); --d) {
            const double p = std::pow(10.0, d), round = std::round(nearest / p) * p;
            t.offset = round;
            if (std::fabs(round - nearest) <= span + unit) break;
        }
        const double magnitude = std::fabs(t.offset);
        t.offsetText = (t.offset < 0 ? QStringLiteral("-") : QStringLiteral("+")) +
                       (magnitude >= SCIENTIFIC_FROM ? scientificText(magnitude, unit) : QString::number(magnitude, 'g', 15));
        offsetSteps = std::round(t.offset / step); // a whole number of steps: the unit is 20, 50 or 100 of them
        largest = std::max(std::fabs(first - offsetSteps), std::fabs(last - offsetSteps)) * step;
    }
    const bool scientific = format.isEmpty() && (largest >= SCIENTIFIC_FROM || decimals >= SCIENTIFIC_DECIMALS);
    for (double k = first; k <= last && t.values.size() < MAX_TICKS; ++k) {
        const double v = k * step; // a multiple of the step, not a running sum
        t.values << v;
        const double shown = (k - offsetSteps) * step;
        t.labels << (scientific ? scientificText(shown, step) : axisTickText(shown, decimals, format));
    }
    t.min = widen ? first * step : lo;
    t.max = widen ? last * step : hi;
    return t;
}

AxisTicks axisCalendarTicks(double lo, double hi, bool widen, int target) {
    AxisTicks t;
    if (!std::isfinite(lo) || !std::isfinite(hi)) return t;
    if (hi < lo) std::swap(lo, hi);
    if (hi == lo) hi = lo + MS_PER_DAY;
    const double days = (hi - lo) / MS_PER_DAY;
    CalendarStep step = CALENDAR_STEPS[std::size(CALENDAR_STEPS) - 1];
    bool found = false;
    for (const CalendarStep& s : CALENDAR_STEPS)
        if (days / s.approxDays <= target + 2) {
            step = s;
            found = true;
            break;
        }
    if (!found) step.count = int(std::max(1.0, axisRoundStep(days / 365.25, target))); // many years: a round number of them
    const QDateTime from = QDateTime::fromMSecsSinceEpoch(qint64(std::floor(lo)), Qt::UTC);
    QDateTime tick = calendarFloor(from, step);
    if (!widen && double(tick.toMSecsSinceEpoch()) < lo) tick = calendarNext(tick, step);
    t.min = widen ? double(tick.toMSecsSinceEpoch()) : lo;
    QDateTime before;
    for (; t.values.size() < MAX_TICKS; tick = calendarNext(tick, step)) {
        const double ms = double(tick.toMSecsSinceEpoch());
        if (!widen && ms > hi) break;
        t.values << ms;
        t.labels << calendarLabel(tick, step, before);
        before = tick;
        if (ms >= hi) break;
    }
    t.max = widen && !t.values.isEmpty() ? t.values.last() : hi;
    return t;
}
