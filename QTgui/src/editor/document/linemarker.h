// The record of one margin mark of a source document: a run's error or warning, or a parse warning.
// Not the marker itself: the document adds the marker number to the line.
#pragma once

#include <QString>

// Scintilla marker numbers of the margin marks.
enum MarginMarker { BreakpointMarker = 1, BookmarkMarker = 3 };
// Margin marker numbers of a run's reports: an error (kind 0) and a warning (any other kind).
enum RunMarker { MarkerRunError = 4, MarkerRunWarning = 5 };

struct LineMarker {
    int line = 0;     // 0-based
    int column = -1;  // -1: the whole line
    int length = 0;
    int marker = 0;   // margin marker number
    // Shown in the margin's tool tip: a run's report as plain text (escaped there), a parse mark's as rich
    // text whose outside parts were escaped when it was built.
    QString message;

    // Equal marks share line, marker number and message; column and length do not count.
    bool operator==(const LineMarker& other) const
    {
        return line == other.line && marker == other.marker && message == other.message;
    }
};
