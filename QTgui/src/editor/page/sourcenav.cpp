// The navigation history's recording, trimming and stepping. Not the page's restoring of positions.
#include "editor/page/sourcenav.h"

// Keeps a list of visited positions with a cursor, current, that marks where the user stands.
// Recording inserts behind the cursor and moves onto the new entry, trimming keeps the cursor on
// its entry, and stepping moves it only when a usable entry is found.
SourceNav::SourceNav(const QString& file, int firstVisibleLine, int line, int column)
    : file(file), firstVisibleLine(firstVisibleLine), line(line), column(column)
{
}

bool SourceNav::equals(const SourceNav& other) const
{
    return file == other.file && line == other.line && column == other.column;
}

bool NavigationHistory::record(const QString& file, int firstVisibleLine, int line, int column)
{
    if (file.isEmpty())
        return false;
    auto entry = std::make_unique<SourceNav>(file, firstVisibleLine, line, column);
    if (current >= 0 && current < size()) {
        if (entry->equals(at(current)) || (current + 1 < size() && entry->equals(at(current + 1))))
            return false;
    }
    ++current;
    // With A, B, C and current on B, recording X gives A, B, X, C with current on X, so a step
    // forward still reaches C.
    entries.insert(entries.begin() + current, std::move(entry));
    trim();
    return true;
}

void NavigationHistory::trim()
{
    while (size() > MaxEntries) {
        // With 100 entries and current at 50 the newest goes; at 51 the oldest goes and current
        // drops to 50. Neither case removes the current entry.
        if (current <= TrimMiddle) {
            entries.pop_back();
        } else {
            entries.erase(entries.begin());
            --current;
        }
    }
}

const SourceNav* NavigationHistory::back(const Usable& usable)
{
    int p = std::min(current, size());
    while (p > 0) {
        --p;
        if (usable(at(p))) {
            current = p;
            return &at(p);
        }
    }
    return nullptr;
}

const SourceNav* NavigationHistory::forward(const Usable& usable)
{
    for (int p = current + 1; p < size(); ++p)
        if (usable(at(p))) {
            current = p;
            return &at(p);
        }
    return nullptr;
}
