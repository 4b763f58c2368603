// The margin marks of the source editor: a bookmark (file and 0-based line) and a line breakpoint with its
// pass count, their order and equality, and the entries of their stored arrays.
// Not their list model (marginmodel.h) nor the markers in the documents (marginmanager.h).
#pragma once

#include <QString>
#include <QVariant>

class QSettings;

// A mark of one line of one file. Paths are compared with letter case: on this system a.src and A.src are
// two files.
class Bookmark
{
public:
    Bookmark() = default;
    Bookmark(const QString& file, int line) : file(file), line(line) {}
    virtual ~Bookmark() = default;
    Bookmark(const Bookmark&) = default;
    Bookmark& operator=(const Bookmark&) = default;

    virtual bool isValid() const;
    // The display and tool-tip texts: the Line column shows line + 1; the File column the file name, and
    // the full path as its tool tip.
    virtual QVariant data(bool lineColumn, int role) const;
    virtual bool isEditable() const;

    bool operator==(const Bookmark& other) const { return file == other.file && line == other.line; }
    bool operator<(const Bookmark& other) const;

    QString file;
    int line = -1;

    // The stored array: its key under the settings prefix, and one entry at the array's current index.
    static QString arrayKey();
    void writeEntry(QSettings& settings) const;
    static Bookmark readEntry(QSettings& settings);
};

class Breakpoint : public Bookmark
{
public:
    Breakpoint() = default;
    Breakpoint(const QString& file, int line, int cycles = 1) : Bookmark(file, line), cycles(cycles) {}

    int cycles = 1; // stops on every n-th pass; not part of the mark's identity

    static QString arrayKey();
    void writeEntry(QSettings& settings) const;
    static Breakpoint readEntry(QSettings& settings);
};
