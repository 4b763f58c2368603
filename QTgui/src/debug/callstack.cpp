// Stack frames from the back end's frame record, their signatures and name tests, and the tree rows.
// Not the page's slots that react to a click.
#include "debug/callstack.h"

#include "engine/orvexhost.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QRegularExpression>
#include <QTreeWidget>

#include <algorithm>

namespace {

// Turns the back end's frame record into StackFrame values and lists them in the tree. reload
// clears the old state, fetches a record and passes it to setFrames, which keeps it and fills
// first the list, then the rows; a tree row and a list position are the same number. Each frame's
// entry points into the record, so even a copied frame must not use it after clear. Null name
// arrays give empty lists, and null entries are skipped.
QStringList names(char** list, int count)
{
    QStringList out;
    for (int i = 0; list && i < count; ++i)
        if (list[i])
            out << QString::fromLatin1(list[i]);
    return out;
}

enum Column { LevelColumn, FunctionColumn, FileColumn, LineColumn, ColumnCount };

} // namespace

StackFrame::StackFrame(const CallStackLevel* entry, int level) : level(level), entry(entry)
{
    // Without an entry the defaults stay, such as -1 for returns and line; currentFrame returns
    // such a frame when nothing is selected.
    if (!entry)
        return;
    returns = entry->returnCount;
    arguments = names(entry->argNames, entry->argCount);
    locals = names(entry->localNames, entry->localCount);
    procedure = QString::fromLatin1(entry->name ? entry->name : "");
    file = entry->file ? QString::fromLocal8Bit(entry->file) : QString();
    line = entry->line;
}

QString StackFrame::signature() const
{
    // One return value and the arguments a and b of solve give "(1) = solve(a, b)".
    return QStringLiteral("(%1) = %2(%3)").arg(returns).arg(procedure, arguments.join(QStringLiteral(", ")));
}

QString StackFrame::baseName(const QString& name)
{
    static const QRegularExpression cut(QStringLiteral("(?:[\\[\\.]|\\-\\>)"));
    // The earliest separator wins: "cfg.net[2]" gives "cfg", and so does "cfg->net".
    const int at = name.indexOf(cut);
    return at < 0 ? name : name.left(at);
}

bool StackFrame::hasSymbol(const QString& name) const
{
    const QString base = baseName(name);
    return arguments.contains(base, Qt::CaseInsensitive) || locals.contains(base, Qt::CaseInsensitive);
}

void CallStack::clear()
{
    if (record)
        uidebugFreeCallStack(record);
    record = nullptr;
    frames.clear();
    selected = 0;
    if (tree)
        tree->clear();
}

void CallStack::reload(uidebugSession* session)
{
    // setFrames overwrites the record pointer without freeing it, so the old record has to go
    // first.
    clear();
    setFrames(session ? uidebugCallStack(session) : nullptr);
}

void CallStack::setFrames(CallStackSnapshot* snapshot)
{
    record = snapshot;
    if (snapshot)
        for (int i = snapshot->levelCount - 1; i >= 0; --i)
            frames.append(StackFrame(&snapshot->levels[i], i));
    selected = 0;
    fillTree();
}

void CallStack::fillTree()
{
    if (!tree)
        return;
    for (int i = 0; i < frames.size(); ++i) {
        const StackFrame& frame = frames[i];
        const QStringList texts{QString::number(i), frame.signature(), QFileInfo(frame.file).fileName(),
                                QString::number(frame.line)};
        auto* item = new QTreeWidgetItem(tree, texts);
        for (int c = 0; c < ColumnCount; ++c)
            item->setToolTip(c, c == FileColumn ? frame.file : texts[c]);
    }
    if (frames.isEmpty())
        return;
    tree->setCurrentItem(tree->topLevelItem(0));
    for (int c = 0; c < ColumnCount; ++c)
        tree->resizeColumnToContents(c);
    // The rest of the width, never less than the signatures need.
    const int rest = tree->width() - tree->columnWidth(LevelColumn) - tree->columnWidth(FileColumn)
                     - tree->columnWidth(LineColumn);
    // At a width of 600 with 200 taken by the others, the rest is 400; a signature column needing
    // 250 gets 400, one needing 500 keeps 500.
    tree->setColumnWidth(FunctionColumn, std::max(rest, tree->columnWidth(FunctionColumn)));
}

StackFrame CallStack::currentFrame() const
{
    if (selected < 0 || selected >= frames.size())
        return StackFrame(nullptr, -1);
    return frames[selected];
}

StackFrame CallStack::select(int row)
{
    // The row is stored unchecked; currentFrame tests the range, so -1 gives an empty frame.
    selected = row;
    return currentFrame();
}
