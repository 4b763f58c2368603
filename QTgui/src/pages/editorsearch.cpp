// The find state of one editor and the searches over it: find first (in the text or inside a
// range), find next with or without wrapping, replace the current match; on Scintilla's target search.
// Not the find bar: OVFindWindow decides where searches start and what the user sees.
#include "pages/editorsearch.h"

#include <Qsci/qsciscintilla.h>

#include <algorithm>

int EditorSearch::searchFlags(bool matchCase, bool wholeWord)
{
    return (matchCase ? QsciScintilla::SCFIND_MATCHCASE : 0) | (wholeWord ? QsciScintilla::SCFIND_WHOLEWORD : 0);
}

int EditorSearch::length() const { return int(editor->SendScintilla(QsciScintilla::SCI_GETLENGTH)); }

bool EditorSearch::findFirst(const QString& what, bool matchCase, bool wholeWord, bool wrapAroundEnd, bool forwards,
                             int line, int index, bool showMatch)
{
    text = what;
    flags = searchFlags(matchCase, wholeWord);
    wrap = wrapAroundEnd;
    forward = forwards;
    show = showMatch;
    const int from = line < 0 ? int(editor->SendScintilla(QsciScintilla::SCI_GETCURRENTPOS))
                              : editor->positionFromLineIndex(line, std::max(0, index));
    start = initialStart = std::clamp(from, 0, length());
    end = initialEnd = forward ? length() : 0;
    status = Finding;
    return findNext();
}

bool EditorSearch::findFirstInSelection(const QString& what, bool matchCase, bool wholeWord, bool forwards,
                                        bool showMatch)
{
    text = what;
    flags = searchFlags(matchCase, wholeWord);
    wrap = true;
    forward = forwards;
    show = showMatch;
    initialStart = int(editor->SendScintilla(QsciScintilla::SCI_GETSELECTIONSTART));
    initialEnd = int(editor->SendScintilla(QsciScintilla::SCI_GETSELECTIONEND));
    start = forward ? initialStart : initialEnd;
    end = forward ? initialEnd : initialStart;
    status = FindingInSelection;
    return findNext();
}

int EditorSearch::searchBetween(int from, int to)
{
    const QByteArray bytes = editor->isUtf8() ? text.toUtf8() : text.toLatin1();
    editor->SendScintilla(QsciScintilla::SCI_SETSEARCHFLAGS, flags);
    editor->SendScintilla(QsciScintilla::SCI_SETTARGETSTART, from);
    editor->SendScintilla(QsciScintilla::SCI_SETTARGETEND, to);
    return int(editor->SendScintilla(QsciScintilla::SCI_SEARCHINTARGET, (unsigned long)bytes.size(), bytes.constData()));
}

// From the far end of the text, or of the range of a search in a selection.
void EditorSearch::wrapAround()
{
    const int low = status == FindingInSelection ? initialStart : 0;
    const int high = status == FindingInSelection ? initialEnd : length();
    start = forward ? low : high;
    end = forward ? high : low;
}

bool EditorSearch::findNext()
{
    if (status == Idle || text.isEmpty())
        return false;
    int found = searchBetween(start, end);
    if (found < 0 && wrap) {
        wrapAround();
        found = searchBetween(start, end);
    }
    if (found < 0) {
        status = Idle;
        return false;
    }
    const int matchStart = int(editor->SendScintilla(QsciScintilla::SCI_GETTARGETSTART));
    const int matchEnd = int(editor->SendScintilla(QsciScintilla::SCI_GETTARGETEND));
    if (show) {
        editor->ensureLineVisible(int(editor->SendScintilla(QsciScintilla::SCI_LINEFROMPOSITION, matchStart)));
        editor->ensureLineVisible(int(editor->SendScintilla(QsciScintilla::SCI_LINEFROMPOSITION, matchEnd)));
    }
    editor->SendScintilla(QsciScintilla::SCI_SETSEL, matchStart, matchEnd);
    start = forward ? matchEnd : matchStart; // a backward search finds only matches that end before start
    return true;
}

void EditorSearch::replace(const QString& replacement)
{
    if (status == Idle)
        return;
    editor->SendScintilla(QsciScintilla::SCI_TARGETFROMSELECTION);
    const int matchStart = int(editor->SendScintilla(QsciScintilla::SCI_GETTARGETSTART));
    const int matchEnd = int(editor->SendScintilla(QsciScintilla::SCI_GETTARGETEND));
    const QByteArray bytes = editor->isUtf8() ? replacement.toUtf8() : replacement.toLatin1();
    editor->SendScintilla(QsciScintilla::SCI_REPLACETARGET, (unsigned long)bytes.size(), bytes.constData());
    const int delta = int(bytes.size()) - (matchEnd - matchStart);
    for (int* position : {&start, &initialStart, &end, &initialEnd})
        if (*position >= matchEnd)
            *position += delta;
    start = forward ? matchStart + int(bytes.size()) : matchStart;
    editor->SendScintilla(QsciScintilla::SCI_SETSEL, matchStart, matchStart + int(bytes.size()));
}

int EditorSearch::matchBetween(int from, int to, int* matchEnd)
{
    if (text.isEmpty())
        return -1;
    const int found = searchBetween(from, to);
    if (found >= 0)
        *matchEnd = int(editor->SendScintilla(QsciScintilla::SCI_GETTARGETEND));
    return found;
}
