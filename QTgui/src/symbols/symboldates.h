// Date texts of the data views, written by the interpreter's own date formatter.
// Not the parsing of dates typed by the user.
#pragma once

#include <QDateTime>
#include <QString>

// The interpreter's default date format.
QString defaultDateFormat();
// dateTime (as UTC seconds, milliseconds kept) in a date format of the language; empty when it
// cannot be written.
QString formatDateTime(const QDateTime& dateTime, const QString& format);
// The shortest pattern that shows every non-zero field of dateTime.
QString autoDateFormat(const QDateTime& dateTime);
QString dateTimeText(const QDateTime& dateTime);
