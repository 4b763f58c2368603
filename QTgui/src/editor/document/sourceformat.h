// The source formatter's and the comment toggle's rules as plain functions over lines of text.
// Not the document: it reads the lines, applies the result and keeps the undo step.
#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <vector>

struct FormatOptions {
    bool useTabs = false;
    int tabSize = 4; // below 1 counts as 1
};

// One indentation unit: a tab, or tabSize blanks.
QString formatIndentUnit(const FormatOptions& options);
// The level a selection starts at, from the nearest non-blank line above it.
int formatStartLevel(const QString& lineAbove, const FormatOptions& options);

// The lines of one formatting range: code has comments and strings blanked (empty when only white space is
// left), raw is the editor's text without line ends; lines in stringLines begin inside a string and are kept.
struct FormatInput {
    QStringList code;
    QStringList raw;
    QSet<int> stringLines; // indices into code and raw
    int level = 0;
    bool endsWithLineFeed = false;
};
QString formatSourceLines(const FormatInput& input, const FormatOptions& options);

// An edit at a line and character index (taken after the edits before it): remove characters, then insert.
struct TextEdit {
    int line = 0;
    int index = 0;
    int remove = 0;
    QString insert;
    bool operator==(const TextEdit& o) const
    {
        return line == o.line && index == o.index && remove == o.remove && insert == o.insert;
    }
};

struct TextSpan {
    int fromLine = 0, fromIndex = 0, toLine = 0, toIndex = 0;
};

// What a comment toggle does: the edits, then the selection to set (when select) or the caret's new line
// (when caretLine is not negative).
struct CommentToggle {
    std::vector<TextEdit> edits;
    bool select = false;
    TextSpan selection;
    int caretLine = -1;
};
// lines: the document's lines without line ends; selection: the selection, or the caret as an empty span
// when blank is true (nothing but white space selected).
CommentToggle toggleComment(const QStringList& lines, const TextSpan& selection, bool blank);
