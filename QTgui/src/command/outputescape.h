// The cursor and screen sequences that programs print (ESC "[" parameters and a letter), read and
// turned into what the output widget does, as plain functions over numbers.
// Not the widget: OVProgramOutput carries out the plans on its text.
#pragma once

#include <QChar>
#include <QPair>
#include <QString>
#include <QVector>

// Columns a sequence may reach: wider than any line a console program lays out, small enough that
// a printed run of binary data cannot pad a line with millions of blanks.
constexpr int ESCAPE_MAX_COLUMN = 4096;
// Screen rows (and lines appended below the text) a sequence may reach when the widget keeps no
// buffer size of its own.
constexpr int ESCAPE_ROW_LIMIT_UNBUFFERED = 10000;

struct OutputEscape {
    QChar letter;             // upper case; the sequence's last character
    QVector<int> numbers;     // the non-empty ";" parts before it, 0 where unreadable
    QVector<bool> readable;   // per part: a valid decimal integer
};

// The widget's state that a sequence is read against; lines and indexes from 0.
struct EscapeContext {
    int outputLine = 0;
    int outputIndex = 0;
    int firstVisibleLine = 0;
    int lineCount = 1;
    int rowLimit = ESCAPE_ROW_LIMIT_UNBUFFERED; // screen rows and appended lines (the buffer size)
};

enum class EscapeAction { None, MoveTo, InsertMode, OverwriteMode, Clear, SavePosition, RestorePosition, Scroll };

// A rectangle to scroll, in document lines and indexes; count rows move up (or down).
struct EscapeScroll {
    int topLine = 0;
    int bottomLine = 0;
    int leftIndex = 0;
    int width = 0;
    int count = 0;
    bool up = true;
};

struct EscapePlan {
    EscapeAction action = EscapeAction::None;
    bool styleEnd = false; // the widget restyles its last character afterwards
    int line = 0;          // MoveTo: the target, extended with line ends and blanks as needed
    int index = 0;
    EscapeScroll scroll;
};

OutputEscape outputEscapeParse(const QString& parameters);
EscapePlan outputEscapePlan(const OutputEscape& sequence, const EscapeContext& context);
// The rows of a scroll in writing order: (destination line, source line), source -1 for blanks.
QVector<QPair<int, int>> outputEscapeScrollRows(const EscapeScroll& scroll);
