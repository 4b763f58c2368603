// Trimming the output widget's text to its buffer size: which lines go and where the stored
// lines (markers, the prompt, the last valid caret line) move, as plain functions.
// Not the widget: OVProgramOutput cuts its text and applies the shifts.
#pragma once

#include <QSet>

// The first line a trim keeps, or -1 when nothing is trimmed: only once the text holds more
// than three times (forced: twice) the buffer size; a buffer size of 0 or less never trims.
int outputTrimFirstKept(int lineCount, int bufferSize, bool force);
// A stored line once the first `removed` lines went; -1 when it went with them.
int outputTrimShiftLine(int line, int removed);
QSet<int> outputTrimShiftMarkers(const QSet<int>& markers, int removed);
