// The editor page's navigation history: one recorded position (file, first visible line, caret) and the
// list of them with its current entry, the recording rule, the trimming to the limit and the steps back
// and forward that skip unusable entries. Not the page's reopening of files (editorwindow.h).
#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class SourceNav : public QObject
{
    Q_OBJECT

public:
    SourceNav(const QString& file, int firstVisibleLine, int line, int column);

    // Same file (with letter case), line and column; the first visible line does not count.
    virtual bool equals(const SourceNav& other) const;

    QString file;
    int firstVisibleLine = 0;
    int line = 0;   // 0-based caret line
    int column = 0; // 0-based caret index in the line
};

class NavigationHistory
{
public:
    // At most this many entries: enough for a session's jumps, small enough to walk by key.
    static constexpr int MaxEntries = 99;
    // After an insertion at or below this position the newest entry goes, above it the oldest.
    static constexpr int TrimMiddle = 50;

    // Inserts the position after the current entry unless it equals the current entry or the one
    // after it; entries ahead stay. False when nothing was recorded (an empty file name, a repeat).
    bool record(const QString& file, int firstVisibleLine, int line, int column);

    // The entry before (after) the current one that usable accepts, which becomes current; entries
    // that usable refuses are passed over. Null, with the position kept, at the start (end).
    using Usable = std::function<bool(const SourceNav&)>;
    const SourceNav* back(const Usable& usable);
    const SourceNav* forward(const Usable& usable);

    int position() const { return current; }
    int size() const { return int(entries.size()); }
    const SourceNav& at(int index) const { return *entries.at(size_t(index)); }

private:
    void trim();

    std::vector<std::unique_ptr<SourceNav>> entries; // oldest first
    int current = -1;                                 // -1 while empty
};
