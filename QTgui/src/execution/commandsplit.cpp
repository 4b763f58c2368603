// Cutting a command line at the ";" that end statements, the way the interpreter reads them, and
// the keys typed ahead into lines.
// Not a parser: strings, comments and braces are only skipped over.
#include "execution/commandsplit.h"

namespace {

// Index just after a string literal that opens at i ("\\" and "\"" are escapes).
int skipString(const QString& s, int i)
{
    const int n = s.size();
    for (++i; i < n; ++i) {
        if (s.at(i) == QLatin1Char('\\') && i + 1 < n)
            ++i;
        else if (s.at(i) == QLatin1Char('"'))
            return i + 1;
    }
    return n;
}

// Index just after a nested block comment that opens at i.
int skipBlockComment(const QString& s, int i)
{
    const int n = s.size();
    int depth = 0;
    while (i < n) {
        if (s.midRef(i, 2) == QLatin1String("/*")) {
            ++depth;
            i += 2;
        } else if (s.midRef(i, 2) == QLatin1String("*/")) {
            i += 2;
            if (--depth == 0)
                return i;
        } else {
            ++i;
        }
    }
    return n;
}

// Index just after the string or comment that opens at i, or i when none does.
int skipQuoted(const QString& s, int i)
{
    const QChar c = s.at(i);
    if (c == QLatin1Char('"'))
        return skipString(s, i);
    if (c == QLatin1Char('@')) {
        const int close = s.indexOf(QLatin1Char('@'), i + 1);
        return close < 0 ? s.size() : close + 1;
    }
    if (s.midRef(i, 2) == QLatin1String("//")) {
        const int end = s.indexOf(QLatin1Char('\n'), i);
        return end < 0 ? s.size() : end + 1;
    }
    if (s.midRef(i, 2) == QLatin1String("/*"))
        return skipBlockComment(s, i);
    return i;
}

} // namespace

QStringList splitCommandStatements(const QString& command)
{
    QStringList parts;
    int start = 0;
    int braces = 0;
    int i = 0;
    const int n = command.size();
    while (i < n) {
        const int after = skipQuoted(command, i);
        if (after != i) {
            i = after;
            continue;
        }
        const QChar c = command.at(i);
        if (c == QLatin1Char('{'))
            ++braces;
        else if (c == QLatin1Char('}') && braces > 0)
            --braces;
        else if (c == QLatin1Char(';') && braces == 0) {
            parts.append(command.mid(start, i - start));
            start = i + 1;
        }
        ++i;
    }
    parts.append(command.mid(start));
    return parts;
}

TypedAhead splitTypedAhead(const QString& keys)
{
    constexpr ushort BACKSPACE = 8, LINE_FEED = 10, CARRIAGE_RETURN = 13, FIRST_TEXT = 32, DELETE = 127;
    constexpr ushort SCAN_CODE_FIRST = 1001, SCAN_CODE_LAST = 1255; // 1000 plus a PC scan code
    TypedAhead typed;
    QString line;
    for (const QChar c : keys) {
        const ushort code = c.unicode();
        if (code == CARRIAGE_RETURN || code == LINE_FEED) {
            typed.lines << line;
            line.clear();
        } else if (code == BACKSPACE) {
            line.chop(1);
        } else if (code >= FIRST_TEXT && code != DELETE && (code < SCAN_CODE_FIRST || code > SCAN_CODE_LAST)) {
            line += c;
        }
    }
    typed.rest = line;
    return typed;
}
