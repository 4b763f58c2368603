// The cursor and screen sequences that programs print (ESC "[" parameters and a letter), read and
// turned into what the output widget does, as plain functions over numbers.
// Not the widget: OVProgramOutput carries out the plans on its text.
#include "command/outputescape.h"

#include <QStringList>

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int SCROLL_PARTS = 6; // top, left, bottom, right, count and one unused part

EscapePlan ignored() { return EscapePlan{}; }

EscapePlan styled(EscapeAction action)
{
    EscapePlan plan;
    plan.action = action;
    plan.styleEnd = true;
    return plan;
}

// A move inside what the text may grow to: no more lines appended than the row limit, no column
// beyond the maximum.
EscapePlan moveTo(long long line, long long index, const EscapeContext& c)
{
    EscapePlan plan = styled(EscapeAction::MoveTo);
    const long long lastAllowed = std::max(0LL, (long long)c.lineCount - 1) + std::max(1, c.rowLimit);
    plan.line = int(std::clamp(line, 0LL, lastAllowed));
    plan.index = int(std::clamp(index, 0LL, (long long)ESCAPE_MAX_COLUMN - 1));
    return plan;
}

int screenRow(int row, const EscapeContext& c) { return std::clamp(row, 1, std::max(1, c.rowLimit)); }
int screenColumn(int column) { return std::clamp(column, 1, ESCAPE_MAX_COLUMN); }

EscapePlan relativeMove(QChar letter, long long n, const EscapeContext& c)
{
    switch (letter.unicode()) {
    case 'A': return moveTo(std::max(0LL, c.outputLine - n), c.outputIndex, c);
    case 'B': return moveTo(c.outputLine + n, c.outputIndex, c);
    case 'C': return moveTo(c.outputLine, c.outputIndex + n, c);
    default: return moveTo(c.outputLine, std::max(0LL, c.outputIndex - n), c); // D
    }
}

EscapePlan absoluteMove(const OutputEscape& s, const EscapeContext& c)
{
    if (s.numbers.size() < 2 || !s.readable[0] || !s.readable[1])
        return ignored();
    return moveTo((long long)c.firstVisibleLine + screenRow(s.numbers[0], c) - 1, screenColumn(s.numbers[1]) - 1, c);
}

EscapePlan scrollPlan(const OutputEscape& s, const EscapeContext& c)
{
    if (s.numbers.size() < SCROLL_PARTS)
        return ignored();
    EscapePlan plan = styled(EscapeAction::Scroll);
    const int top = screenRow(s.numbers[0], c), bottom = screenRow(s.numbers[2], c);
    const int left = screenColumn(s.numbers[1]), right = screenColumn(s.numbers[3]);
    const int rows = bottom - top + 1;
    if (rows <= 0 || right < left)
        return styled(EscapeAction::None); // an empty rectangle scrolls nothing
    const int n = s.numbers[4];
    EscapeScroll& r = plan.scroll;
    r.topLine = c.firstVisibleLine + top - 1;
    r.bottomLine = c.firstVisibleLine + bottom - 1;
    r.leftIndex = left - 1;
    r.width = right - left + 1;
    r.count = n == 0 ? rows : int(std::min(std::abs((long long)n), (long long)rows));
    r.up = n >= 0;
    return plan;
}

} // namespace

OutputEscape outputEscapeParse(const QString& parameters)
{
    OutputEscape s;
    if (parameters.isEmpty())
        return s;
    s.letter = parameters.back().toUpper();
    const QStringList parts = parameters.left(parameters.size() - 1).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        bool ok = false;
        const int value = part.toInt(&ok, 10);
        s.numbers.append(ok ? value : 0);
        s.readable.append(ok);
    }
    return s;
}

EscapePlan outputEscapePlan(const OutputEscape& s, const EscapeContext& c)
{
    switch (s.letter.unicode()) {
    case 'A': case 'B': case 'C': case 'D':
        return s.numbers.isEmpty() ? ignored() : relativeMove(s.letter, s.numbers[0], c);
    case 'F': case 'H': return absoluteMove(s, c);
    case 'I': return styled(EscapeAction::InsertMode);
    case 'O': return styled(EscapeAction::OverwriteMode);
    case 'J': return styled(EscapeAction::Clear);
    case 'S': return styled(EscapeAction::SavePosition);
    case 'U': return styled(EscapeAction::RestorePosition);
    case 'Z': return scrollPlan(s, c);
    default: return styled(EscapeAction::None);
    }
}

QVector<QPair<int, int>> outputEscapeScrollRows(const EscapeScroll& r)
{
    QVector<QPair<int, int>> rows;
    const int height = r.bottomLine - r.topLine + 1;
    for (int k = 0; k < height - r.count; ++k) // rows that take a source row inside the rectangle
        rows.append(r.up ? qMakePair(r.topLine + k, r.topLine + k + r.count)
                         : qMakePair(r.bottomLine - k, r.bottomLine - k - r.count));
    for (int k = 0; k < r.count; ++k) // the vacated rows
        rows.append(qMakePair(r.up ? r.bottomLine - r.count + 1 + k : r.topLine + k, -1));
    return rows;
}
