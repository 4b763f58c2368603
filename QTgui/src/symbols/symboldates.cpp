// Date texts through ORVEX_FormatDate and ORVEX_ParseDate, and the automatic date pattern.
// Not the date-format dialog.
#include "symbols/symboldates.h"

#include "engine/orvexhost.h"
#include "preferences/preferencesdata.h"

namespace {
constexpr int DATE_TEXT_BUF = 1024; // the longest date text a format may produce, with its terminator
}

QString defaultDateFormat() { return QStringLiteral("%Y-%m-%d"); }

QString formatDateTime(const QDateTime& dateTime, const QString& format)
{
    // Dividing by a double keeps the milliseconds as a fraction: 1500 ms after the epoch is passed
    // on as 1.5.
    const double seconds = double(dateTime.toMSecsSinceEpoch()) / 1000.0;
    char buffer[DATE_TEXT_BUF] = {};
    const QByteArray pattern = PreferencesData::instance().fromUnicode(format);
    int64_t length = 0;
    // A nonzero status and a zero length both end in the empty string, so the caller sees one kind
    // of failure.
    if (ORVEX_FormatDate(seconds, pattern.constData(), buffer, DATE_TEXT_BUF, &length) != 0 || length == 0)
        return QString();
    return PreferencesData::instance().toUnicode(buffer);
}

bool parseDateText(const QString& text, const QString& format, double* seconds)
{
    // Blanks around the text are dropped before it is parsed; the pattern goes in as it stands.
    const QByteArray bytes = PreferencesData::instance().fromUnicode(text.trimmed());
    const QByteArray pattern = PreferencesData::instance().fromUnicode(format);
    return ORVEX_ParseDate(bytes.constData(), pattern.constData(), seconds) == 0;
}

QString autoDateFormat(const QDateTime& dateTime)
{
    const QTime t = dateTime.time();
    const QDate d = dateTime.date();
    // The tests run from the finest field to the coarsest and the first hit decides, so their
    // order matters: 00:00:05 takes the pattern with seconds although its hour and minute are
    // zero.
    if (t.msec() > 0) return QStringLiteral("%Y-%m-%d %H:%M:%S.%L");
    if (t.second() > 0) return QStringLiteral("%Y-%m-%d %H:%M:%S");
    if (t.minute() > 0 || t.hour() > 0) return QStringLiteral("%Y-%m-%d %H:%M");
    // Days and months count from 1, so 1 stands for zero here: 2 May gives year, month and day, 1
    // May gives year and month, and 1 January the year alone.
    if (d.day() >= 2) return QStringLiteral("%Y-%m-%d");
    if (d.month() < 2) return QStringLiteral("%Y");
    return QStringLiteral("%Y-%m");
}

QString dateTimeText(const QDateTime& dateTime) { return formatDateTime(dateTime, autoDateFormat(dateTime)); }
