// Date texts of the data views, written and read by the interpreter's own date formatter.
// Not the date-format dialog.
#pragma once

#include <QDateTime>
#include <QString>

// The interpreter's default date format.
QString defaultDateFormat();
// dateTime (as UTC seconds, milliseconds kept) in a date format of the language; empty when it
// cannot be written.
QString formatDateTime(const QDateTime& dateTime, const QString& format);
// The UTC seconds of text read whole by a date format of the language, as asdate reads it; false
// when text is no date of that format.
bool parseDateText(const QString& text, const QString& format, double* seconds);
// The shortest pattern that shows every non-zero field of dateTime.
QString autoDateFormat(const QDateTime& dateTime);
QString dateTimeText(const QDateTime& dateTime);
