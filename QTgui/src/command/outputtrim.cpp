// Trimming the output widget's text to its buffer size: which lines go and where the stored
// lines (markers, the prompt, the last valid caret line) move, as plain functions.
// Not the widget: OVProgramOutput cuts its text and applies the shifts.
#include "command/outputtrim.h"

namespace {

constexpr long long TRIM_GROWTH = 3;        // the timer trims once the text is three buffers long
constexpr long long TRIM_GROWTH_FORCED = 2; // after a command, at most two buffers stay

} // namespace

int outputTrimFirstKept(int lineCount, int bufferSize, bool force)
{
    if (bufferSize <= 0)
        return -1;
    if ((long long)lineCount - (long long)bufferSize * (force ? TRIM_GROWTH_FORCED : TRIM_GROWTH) <= 0)
        return -1;
    return lineCount - bufferSize;
}

int outputTrimShiftLine(int line, int removed) { return line < removed ? -1 : line - removed; }

QSet<int> outputTrimShiftMarkers(const QSet<int>& markers, int removed)
{
    QSet<int> kept;
    for (int line : markers)
        if (const int moved = outputTrimShiftLine(line, removed); moved >= 0)
            kept.insert(moved);
    return kept;
}
