// Re-indenting by the language's block words, statements one per line with their trailing comments, and the
// "/* */" and "//" comment toggle.
// Not the reader that blanks comments and strings: the code lines come blanked.
#include "editor/document/sourceformat.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

const QStringList& openingWords()
{
    static const QStringList words =
        QStringLiteral("do else for if else elseif proc while threadfor keyword").split(QLatin1Char(' '));
    return words;
}

const QStringList& closingWords()
{
    static const QStringList words =
        QStringLiteral("endo endp else elseif endfor endif threadendfor").split(QLatin1Char(' '));
    return words;
}

bool isOpening(const QString& word) { return openingWords().contains(word, Qt::CaseInsensitive); }
bool isClosing(const QString& word) { return closingWords().contains(word, Qt::CaseInsensitive); }

int effectiveTabSize(const FormatOptions& o) { return std::max(1, o.tabSize); }

QString firstWord(const QString& text)
{
    return text.trimmed().section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
}

// The first word of a part, cut before a "(" after its first character and without a final ";".
QString partWord(const QString& part)
{
    QString word = firstWord(part);
    const int paren = word.indexOf(QLatin1Char('('), 1);
    if (paren > 0) word.truncate(paren);
    if (word.endsWith(QLatin1Char(';'))) word.chop(1);
    return word;
}

QString repeated(const QString& unit, int level) { return level < 1 ? QString() : unit.repeated(level); }

const QRegularExpression& unescapedQuote()
{
    static const QRegularExpression quote(QStringLiteral("(?<!\\\\)\""));
    return quote;
}

// Blanks the string pieces the reader left, flipping inString at each unescaped quote.
void blankStrings(QString& code, bool& inString)
{
    QList<QPair<int, int>> ranges;
    int previous = 0;
    auto it = unescapedQuote().globalMatch(code);
    while (it.hasNext()) {
        const int q = it.next().capturedStart();
        if (inString && q != 0) ranges.append({previous, q});
        inString = !inString;
        previous = q;
    }
    if (inString && ranges.isEmpty()) ranges.append({previous, code.size() - 1});
    for (const auto& r : ranges) code.replace(r.first, r.second - r.first + 1, QString(r.second - r.first + 1, ' '));
}

struct Parts {
    QStringList code, raw;
};

// One line cut into statements at semicolons, a trailing comment kept with the statement before it.
Parts splitLine(QString code, QString raw, bool& inString)
{
    Parts parts;
    const bool hasQuote = unescapedQuote().match(code).hasMatch();
    if (code.trimmed().isEmpty() || (inString && !hasQuote)) return {{code}, {raw}};
    blankStrings(code, inString);
    for (int semi = code.indexOf(QLatin1Char(';')); semi >= 0; semi = code.indexOf(QLatin1Char(';'))) {
        int end = semi + 1;
        while (end < code.size() && code.at(end) == QLatin1Char(';')) ++end;
        parts.raw << raw.left(end);
        parts.code << code.left(end);
        raw.remove(0, end);
        code.remove(0, end);
    }
    const QString rest = raw.trimmed();
    if (rest.isEmpty()) return parts;
    if (!parts.code.isEmpty() && (rest.startsWith(QLatin1String("//")) || rest.startsWith(QLatin1String("/*")) ||
                                  rest.startsWith(QLatin1Char('@')))) {
        code.prepend(parts.code.takeLast());
        raw.prepend(parts.raw.takeLast());
    }
    parts.code << code;
    parts.raw << raw;
    return parts;
}

struct LevelState {
    int level = 0;
    bool continued = false;
};

// The indentation of one part; moves the level by its block word and by unfinished statements.
QString indentPart(const QString& codePart, LevelState& s, const QString& unit)
{
    const QString p = codePart.trimmed();
    const QString word = partWord(p);
    const bool preprocessor = word.startsWith(QLatin1Char('#'));
    QString indent;
    if (isOpening(word) && !isClosing(word)) {
        indent = repeated(unit, s.level++);
    } else if (isClosing(word)) {
        indent = repeated(unit, s.level - 1);
        if (!isOpening(word)) --s.level;
    } else if (!preprocessor) {
        indent = repeated(unit, s.level);
    }
    const bool ends = p.endsWith(QLatin1Char(';'));
    if (!p.isEmpty() && !ends && !preprocessor && !s.continued) {
        s.continued = true;
        ++s.level;
    } else if (ends && !preprocessor && s.continued) {
        s.continued = false;
        --s.level;
    }
    return indent;
}

} // namespace

QString formatIndentUnit(const FormatOptions& options)
{
    return options.useTabs ? QStringLiteral("\t") : QString(effectiveTabSize(options), QLatin1Char(' '));
}

int formatStartLevel(const QString& lineAbove, const FormatOptions& options)
{
    const QChar indentChar = options.useTabs ? QLatin1Char('\t') : QLatin1Char(' ');
    int count = 0;
    while (count < lineAbove.size() && lineAbove.at(count) == indentChar) ++count;
    int level = options.useTabs ? count : count / effectiveTabSize(options);
    if (isOpening(firstWord(lineAbove))) ++level;
    return level;
}

QString formatSourceLines(const FormatInput& input, const FormatOptions& options)
{
    const QString unit = formatIndentUnit(options);
    const int n = std::min(input.code.size(), input.raw.size());
    LevelState state{input.level, false};
    bool inString = false;
    QString result;
    for (int i = 0; i < n; ++i) {
        const bool lastLine = i == n - 1;
        if (input.stringLines.contains(i)) { // begins inside a string: its text is the string's, kept as it is
            indentPart(input.code[i], state, unit);
            result += input.raw[i];
            if (!lastLine || input.endsWithLineFeed) result += QLatin1Char('\n');
            continue;
        }
        const Parts parts = splitLine(input.code[i], input.raw[i], inString);
        if (parts.raw.isEmpty()) {
            if (i < n - 2) result += QLatin1Char('\n');
            continue;
        }
        for (int k = 0; k < parts.raw.size(); ++k) {
            const QString indent = indentPart(parts.code.value(k), state, unit);
            const QString raw = parts.raw[k].trimmed();
            const bool noSeparator = lastLine && k == parts.raw.size() - 1 && (!input.endsWithLineFeed || raw.isEmpty());
            result += indent + raw + (noSeparator ? QString() : QStringLiteral("\n"));
        }
    }
    return result;
}

namespace {

bool blankLine(const QString& line) { return line.trimmed().isEmpty(); }

// "//" at the start of every non-blank line, or off again when every non-blank line has one. The caret or
// the selection's end (on line endLine at *endIndex) moves with the edits on its line.
void toggleLineComments(const QStringList& lines, int first, int last, int endLine, int* endIndex,
                        std::vector<TextEdit>& edits)
{
    bool allCommented = true;
    for (int l = first; l <= last; ++l)
        if (!blankLine(lines.value(l)) && !lines.value(l).trimmed().startsWith(QLatin1String("//"))) allCommented = false;
    for (int l = first; l <= last; ++l) {
        const QString line = lines.value(l);
        if (!allCommented) {
            if (blankLine(line)) continue;
            edits.push_back({l, 0, 0, QStringLiteral("//")});
            if (l == endLine && endIndex) *endIndex += 2;
            continue;
        }
        for (int i = 0; i + 1 < line.size(); ++i) {
            if (line.mid(i, 2) == QLatin1String("//")) {
                edits.push_back({l, i, 2, QString()});
                if (l == endLine && endIndex && i < *endIndex) *endIndex = std::max(i, *endIndex - 2);
                break;
            }
            if (!line.at(i).isSpace()) break;
        }
    }
}

} // namespace

CommentToggle toggleComment(const QStringList& lines, const TextSpan& sel, bool blank)
{
    CommentToggle out;
    if (blank) {
        toggleLineComments(lines, sel.fromLine, sel.fromLine, -1, nullptr, out.edits);
        if (sel.fromLine < lines.size() - 1) out.caretLine = sel.fromLine + 1;
        return out;
    }
    const QString first = lines.value(sel.fromLine), last = lines.value(sel.toLine);
    TextSpan s = sel;
    const bool before = !first.left(s.fromIndex).trimmed().isEmpty();
    if (s.fromIndex >= 2 && first.mid(s.fromIndex - 2, 2) == QLatin1String("/*")) s.fromIndex -= 2;
    const bool openAt = first.mid(s.fromIndex, 2) == QLatin1String("/*");
    QString left = last.left(s.toIndex);
    left.remove(QLatin1String("//"));
    const bool around = !left.trimmed().isEmpty() && !last.mid(s.toIndex).trimmed().isEmpty();
    if (last.mid(s.toIndex, 2) == QLatin1String("*/")) s.toIndex += 2;
    const bool closeAt = s.toIndex >= 2 && last.mid(s.toIndex - 2, 2) == QLatin1String("*/");
    const int sameLineShift = s.fromLine == s.toLine ? 2 : 0;
    if (openAt && closeAt) {
        out.edits.push_back({s.toLine, s.toIndex - 2, 2, QString()});
        out.edits.push_back({s.fromLine, s.fromIndex, 2, QString()});
        s.toIndex -= 2 + sameLineShift;
    } else if (before || around) {
        out.edits.push_back({s.toLine, s.toIndex, 0, QStringLiteral("*/")});
        out.edits.push_back({s.fromLine, s.fromIndex, 0, QStringLiteral("/*")});
        s.toIndex += 2 + sameLineShift;
    } else {
        const int lastLine = s.fromLine == s.toLine || sel.toIndex > 0 ? s.toLine : s.toLine - 1;
        s = sel;
        s.fromIndex = 0;
        toggleLineComments(lines, s.fromLine, lastLine, s.toLine, &s.toIndex, out.edits);
    }
    out.select = true;
    out.selection = s;
    return out;
}
