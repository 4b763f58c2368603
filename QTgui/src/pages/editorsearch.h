// The find state of one editor and the searches over it: find first (in the text or inside a
// range), find next with or without wrapping, replace the current match; on Scintilla's target search.
// Not the find bar: OVFindWindow decides where searches start and what the user sees.
#pragma once

#include <QString>

class QsciScintilla;

class EditorSearch
{
public:
    enum Status { Finding = 0, FindingInSelection = 1, Idle = 2 };

    explicit EditorSearch(QsciScintilla* editor) : editor(editor) {}

    // Forward searches run from start to end, backward ones from start down to end; the initial
    // values are the range a search began with (the marked range of a search in a selection).
    Status status = Idle;
    QString text;
    bool wrap = true;
    bool forward = true;
    int flags = 0; // Scintilla search flags
    int start = 0;
    int initialStart = 0;
    int end = 0;
    int initialEnd = 0;
    bool show = true; // a match's lines are scrolled into view

    bool findFirst(const QString& text, bool matchCase, bool wholeWord, bool wrap, bool forward, int line, int index,
                   bool show);
    // Inside the editor's selection, wrapping inside it.
    bool findFirstInSelection(const QString& text, bool matchCase, bool wholeWord, bool forward, bool show);
    // The next match from start: selected, its range left as the editor's target; false (and idle) when none.
    bool findNext();
    // The selected match becomes the replacement, which is then selected; positions after it move with the text.
    void replace(const QString& replacement);
    // The first match of the search text and flags between from and to, or -1; neither state nor selection changes.
    int matchBetween(int from, int to, int* matchEnd);

private:
    static int searchFlags(bool matchCase, bool wholeWord);
    int searchBetween(int from, int to);
    void wrapAround();
    int length() const;

    QsciScintilla* editor;
};
