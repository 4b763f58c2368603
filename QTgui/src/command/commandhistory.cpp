// The command history of the command page: the tree by age or by program run, the recall list,
// browsing and prefix search, the saved form "command|time|pid", and the history's menu.
// Not the keys that reach it (commandpage.cpp).
#include "command/commandpage.h"

#include "command/ovprogramoutput.h"
#include "execution/commandaction.h"
#include "execution/hostinterfaces.h"
#include "framework/objectregistry.h"
#include "icons/iconfactory.h"
#include "pages/opmainwindow.h"
#include "pages/ovdockwidget.h"
#include "preferences/preferencesdata.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QRegularExpression>
#include <QTreeWidget>

namespace {

constexpr int HISTORY_DOCK_MIN_WIDTH = 200;
constexpr int HISTORY_INDENTATION = 10;
constexpr int SOURCE_FONT_POINTS = 10;
constexpr qint64 DAY_SECONDS = 86400;
constexpr qint64 OLD_FORM_AGE = 28 * DAY_SECONDS; // entries saved without time land in "Last Month"

const int SavedFormRole = Qt::UserRole;  // command item: "time|pid"; group: its bound or process id
const int CommandRole = Qt::UserRole + 1; // command item: the whole command

struct AgeGroup {
    const char* text;
    qint64 age; // seconds before now; -1: local midnight
};
// The oldest group stands first because addHistoryItem searches from the last one backwards and
// takes the first bound below the command's time. A command three days old misses midnight, passes
// the seven-day bound and lands in "Last Week".
const AgeGroup AGE_GROUPS[] = {
    {"Archived", 31 * DAY_SECONDS}, {"Last Month", 30 * DAY_SECONDS}, {"Last Week", 7 * DAY_SECONDS}, {"Today", -1}};

QString timeText(qint64 time) { return QDateTime::fromSecsSinceEpoch(time).toString(); }

// Groups are the top-level items, so having a parent is what marks a command.
bool isCommandItem(const QTreeWidgetItem* item) { return item && item->parent(); }


// Puts each command on its own line and adds the separator unless the text already ends in a
// semicolon: "a=1" and "b=2;" joined with ";" give "a=1;", a line break, then "b=2;".
QString joinedCommands(const QList<QTreeWidgetItem*>& items, const QString& between, bool semicolonAfterLast)
{
    QString text;
    for (int i = 0; i < items.size(); ++i) {
        text += items.at(i)->data(0, CommandRole).toString();
        const bool last = i == items.size() - 1;
        if ((!last || semicolonAfterLast) && !text.endsWith(QLatin1Char(';')))
            text += between;
        if (!last)
            text += QLatin1String("\r\n");
    }
    return text;
}

} // namespace

void CommandPage::buildHistory()
{
    historyDock = new OVDockWidget(tr("History"));
    historyDock->setObjectName(QStringLiteral("cmdHistoryDock"));
    historyDock->setMinimumWidth(HISTORY_DOCK_MIN_WIDTH);
    historyTree = new QTreeWidget;
    historyTree->setHeaderHidden(true);
    historyTree->setAlternatingRowColors(true);
    historyTree->setIndentation(HISTORY_INDENTATION);
    historyTree->setUniformRowHeights(true);
    historyTree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    historyTree->setStyleSheet(QStringLiteral("QTreeWidget { font-family: '%1'; font-size: inherit; }")
                                   .arg(PreferencesData::sourceCodeFont(SOURCE_FONT_POINTS).family()));
    historyTree->setContextMenuPolicy(Qt::CustomContextMenu);
    historyDock->setWidget(historyTree);
    winPage->addDockWidget(Qt::LeftDockWidgetArea, historyDock);
    connect(historyTree, &QTreeWidget::itemDoubleClicked, this, &CommandPage::historyListRun);
    connect(historyTree, &QWidget::customContextMenuRequested, this, &CommandPage::showHistoryContextMenu);
    historyMenu = new QMenu(tr("Command History"), this);
    auto add = [this](const QString& text, int icon, void (CommandPage::*slot)()) {
        historyMenu->addAction(IconFactory::icon(IconFactory::IconId(icon)), text, this, slot)->setShortcut({});
    };
    add(tr("&Copy"), 19, &CommandPage::copyHistoryItemsToClipboard);
    add(tr("&Delete"), 54, &CommandPage::deleteSelectedHistoryItems);
    add(tr("Clear &Window"), 91, &CommandPage::deleteAllHistoryItems);
    add(tr("&Send to File"), 110, &CommandPage::sendSelectedToNewFile);
    historyMenu->addSeparator();
    add(tr("Toggle &View Mode"), 92, &CommandPage::historyListToggleView);
    // Comes last, as it needs the finished tree; it creates the first groups and sets up the
    // recall list.
    rebuildTree();
}

void CommandPage::addAgeGroups()
{
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const qint64 midnight = QDateTime(QDate::currentDate(), QTime(0, 0)).toSecsSinceEpoch();
    for (const AgeGroup& group : AGE_GROUPS) {
        auto* item = new QTreeWidgetItem(historyTree, {tr(group.text)});
        item->setFirstColumnSpanned(true);
        // The bounds are fixed when the groups are made and do not move with the clock; the next
        // rebuildTree computes them anew.
        item->setData(0, SavedFormRole, group.age < 0 ? midnight : now - group.age);
    }
}

// Goes group by group from the top. This order is also the order of the recall list and of the
// saved entries, so changing the grouping can change what browsing shows next.
QList<QTreeWidgetItem*> CommandPage::commandItems() const
{
    QList<QTreeWidgetItem*> items;
    for (int g = 0; g < historyTree->topLevelItemCount(); ++g) {
        QTreeWidgetItem* group = historyTree->topLevelItem(g);
        for (int i = 0; i < group->childCount(); ++i)
            items << group->child(i);
    }
    return items;
}

QTreeWidgetItem* CommandPage::addHistoryItem(const QString& command, qint64 time, qint64 processId, bool select)
{
    // -1 stands for the running program; saved entries bring the process id they were stored with.
    if (processId == -1)
        processId = QCoreApplication::applicationPid();
    static const QRegularExpression lineBreak(QStringLiteral("\\R"));
    const QStringList lines = command.split(lineBreak);
    // The tree shows only the first line of a longer command. The whole text is kept under
    // CommandRole, which is what running, copying and saving read.
    auto* item = new QTreeWidgetItem({lines.size() > 1 ? lines.first() + tr("... [continued]") : command});
    item->setFirstColumnSpanned(true);
    item->setToolTip(0, QLatin1String("<pre>") + timeText(time) + QLatin1String("\n\n") + command + QLatin1String("</pre>"));
    item->setData(0, SavedFormRole, QString::number(time) + QLatin1Char('|') + QString::number(processId));
    item->setData(0, CommandRole, command);
    QTreeWidgetItem* group = nullptr;
    for (int g = historyTree->topLevelItemCount() - 1; g >= 0 && !group; --g) {
        QTreeWidgetItem* candidate = historyTree->topLevelItem(g);
        const qint64 key = candidate->data(0, SavedFormRole).toLongLong();
        if (!groupByRun) {
            // The first group takes whatever is older than all the bounds, so in this view a
            // command finds a group whenever the tree has one.
            if (key < time || g == 0)
                group = candidate;
        } else if (candidate->data(0, SavedFormRole).type() == QVariant::LongLong) {
            // Searches back for the group of this process and stops at the first smaller id. With
            // groups 300 and 500, a command of process 400 passes 500, stops at 300 and gets a new
            // group at the end.
            if (key == processId)
                group = candidate;
            else if (key < processId)
                break;
        }
    }
    if (!group) {
        // A new run group is titled with the time of the command that opened it.
        group = new QTreeWidgetItem(historyTree, {timeText(time)});
        group->setFirstColumnSpanned(true);
        // Has to be stored as a 64-bit number, because the search above tests the type before it
        // compares the id.
        group->setData(0, SavedFormRole, processId);
    }
    group->addChild(item);
    // Loading passes false and leaves selection and recall list to rebuildTree, which does both
    // once after the last entry instead of once per entry.
    if (select) {
        historyTree->clearSelection();
        historyTree->setCurrentItem(item);
        historyTree->scrollToBottom();
        rebuildRecallList();
    }
    return item;
}

void CommandPage::addHistoryEntry(const QString& command, const QDateTime& when)
{
    addHistoryItem(command, when.toSecsSinceEpoch(), -1, true);
}

void CommandPage::rebuildRecallList()
{
    recallList.clear();
    for (const QTreeWidgetItem* item : commandItems())
        recallList << item->data(0, CommandRole).toString();
    // Both cursors stand one past the newest command, so the first step back shows the newest.
    // Each rebuild therefore ends any browsing in progress.
    historyIndex = searchIndex = int(recallList.size());
}

int CommandPage::resetHistoryCursor()
{
    historyIndex = searchIndex = int(recallList.size());
    return historyIndex;
}

QStringList CommandPage::savedEntries() const
{
    QStringList entries;
    for (const QTreeWidgetItem* item : commandItems())
        entries << item->data(0, CommandRole).toString() + QLatin1Char('|') + item->data(0, SavedFormRole).toString();
    return entries;
}

// Split from the right: the command may hold "|" itself. An entry without "|" is the older form (the
// command only); one whose last two fields are not numbers, or whose command is empty, is dropped.
void CommandPage::addSavedEntry(const QString& entry, qint64 now)
{
    if (entry.isEmpty())
        return;
    if (!entry.contains(QLatin1Char('|'))) {
        // The old form carries neither time nor process: it is dated 28 days back, inside the
        // 30-day bound, and gets process id 0.
        addHistoryItem(entry, now - OLD_FORM_AGE, 0, false);
        return;
    }
    const int last = int(entry.lastIndexOf(QLatin1Char('|')));
    // For "x|y|100|7" last is 7 and middle is 3, which leaves the command "x|y". The test for last
    // > 0 matters because a start of -1 would make Qt search from the end again.
    const int middle = last > 0 ? int(entry.lastIndexOf(QLatin1Char('|'), last - 1)) : -1;
    bool timeRead = false, pidRead = false;
    const qint64 time = middle >= 0 ? entry.mid(middle + 1, last - middle - 1).toLongLong(&timeRead) : 0;
    const qint64 pid = entry.mid(last + 1).toLongLong(&pidRead);
    // A middle of 0 means an empty command, and -1 means that a field is missing.
    if (middle <= 0 || !timeRead || !pidRead)
        return;
    addHistoryItem(entry.left(middle), time, pid, false);
}

void CommandPage::rebuildTree()
{
    // The entries are taken as text before clear() deletes the items. Pointers to tree items held
    // from before this call are dead afterwards.
    const QStringList entries = savedEntries();
    historyTree->clear();
    // The run view starts without groups; addHistoryItem opens them as the entries come in.
    if (!groupByRun)
        addAgeGroups();
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    for (const QString& entry : entries)
        addSavedEntry(entry, now);
    const QList<QTreeWidgetItem*> items = commandItems();
    if (!items.isEmpty())
        historyTree->setCurrentItem(items.last());
    historyTree->scrollToBottom();
    rebuildRecallList();
}

// Browsing and prefix search.

void CommandPage::showRecalled(const QString& text)
{
    output->clearInput();
    output->append(text);
    output->moveOutputPositionToEnd();
    output->redrawMarkers();
}

// historyIndex runs from 0, the oldest command, to the list's size, which stands for the user's
// own input. With three commands, stepping back shows 2, 1 and 0; one more step empties the input
// and leaves the index at 0.
void CommandPage::historyStep(bool back)
{
    const int size = int(recallList.size());
    QString text;
    if (back && historyIndex == 0) {
        text.clear();
    } else if (historyIndex < size - 1 || back) {
        historyIndex += back ? -1 : 1;
        text = recallList.value(historyIndex);
    } else {
        // Stepping forward from the newest command goes past the end and brings back savedInput;
        // further steps forward show it again.
        if (historyIndex == size - 1)
            historyIndex = size;
        text = savedInput;
    }
    // One final line break is removed, so that the caret ends up behind the command and not on an
    // empty line below it.
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    showRecalled(text);
}

int CommandPage::findInHistory(const QString& prefix, bool back)
{
    const int size = int(recallList.size());
    // Brings the cursor from its resting place past the end onto the newest command. An empty list
    // gives -1, and the loop does not run.
    searchIndex = std::min(searchIndex, size - 1);
    int start = searchIndex;
    // A changed prefix starts again at the newest command, while the same prefix goes on from the
    // last hit.
    if (prefix != lastSearchPrefix)
        start = searchIndex = size - 1;
    for (int p = start; p >= 0 && p < size; p += back ? -1 : 1)
        if (recallList.at(p).startsWith(prefix)) {
            // Moves one past the hit so that the next call finds another. With "load a", "run",
            // "load b" and the prefix "load", searching back gives 2, then 0, and then stays at 0.
            if (back && p > 0)
                searchIndex = p - 1;
            else if (!back && p < size - 1)
                searchIndex = p + 1;
            return p;
        }
    return -1;
}

void CommandPage::historySearch(bool back)
{
    int line = 0, index = 0;
    output->getCursorPosition(&line, &index);
    const QString prefix = output->inputText(true);
    const int found = findInHistory(prefix, back);
    // A miss changes neither the input nor lastSearchPrefix, so the next search for that prefix
    // begins at the newest command again unless it equals the last one that hit.
    if (found < 0)
        return;
    lastSearchPrefix = prefix;
    output->clearInput();
    output->append(recallList.at(found));
    // The caret goes back to where it stood, not to the end as in showRecalled, so the user can
    // repeat the search from the same place.
    output->setCursorPosition(line, index);
}

// Slots of the tree and its menu.

void CommandPage::historyListRun(QTreeWidgetItem* item, int)
{
    // Double clicks on a group run nothing. The stored command is used because the visible text
    // may be cut to its first line.
    if (isCommandItem(item))
        CommandAction::instance()->execute(item->data(0, CommandRole).toString(), false, false);
}

void CommandPage::showHistoryContextMenu(QPoint point)
{
    QTreeWidgetItem* current = historyTree->currentItem();
    if (!current)
        return;
    // No menu opens while the current item is hidden inside a collapsed group, since the menu's
    // actions would then work on something the user cannot see.
    for (QTreeWidgetItem* up = current->parent(); up; up = up->parent())
        if (!up->isExpanded())
            return;
    // A tree reports the point relative to its viewport, so the viewport has to do the mapping.
    historyMenu->popup(historyTree->viewport()->mapToGlobal(point));
}

void CommandPage::copyHistoryItemsToClipboard()
{
    const QList<QTreeWidgetItem*> items = historyTree->selectedItems();
    QString text;
    for (int i = 0; i < items.size(); ++i) {
        text += isCommandItem(items.at(i)) ? items.at(i)->data(0, CommandRole).toString() : QString();
        if (i < items.size() - 1) {
            if (!text.endsWith(QLatin1Char(';')))
                text += QLatin1String("; ");
            text += QLatin1String("\r\n");
        }
    }
    QApplication::clipboard()->setText(text, QClipboard::Clipboard);
}

void CommandPage::deleteSelectedHistoryItems()
{
    for (int g = 0; g < historyTree->topLevelItemCount(); ++g) {
        QTreeWidgetItem* group = historyTree->topLevelItem(g);
        // Counts down because deleting a child shifts the ones after it. A selected group loses
        // all its commands but stays in the tree itself.
        for (int i = group->childCount() - 1; i >= 0; --i)
            if (group->isSelected() || group->child(i)->isSelected())
                delete group->child(i);
    }
    // The recall list holds copies of the texts, so without this the deleted commands would still
    // turn up in browsing.
    rebuildRecallList();
}

void CommandPage::deleteAllHistoryItems()
{
    // Clearing first leaves rebuildTree no entries to carry over; it then only sets up the empty
    // groups and the empty recall list.
    historyTree->clear();
    rebuildTree();
}

void CommandPage::sendSelectedToNewFile()
{
    const QList<QTreeWidgetItem*> items = historyTree->selectedItems();
    if (items.isEmpty())
        return;
    const QString text = joinedCommands(items, QStringLiteral(";"), true);
    auto* editor = registeredInterface<EditorPageInterface>();
    if (!editor)
        return;
    // The new file has to be opened before the active document is fetched, or the text would
    // replace the document the user was in. If the active document is no QsciScintilla, nothing is
    // written.
    editor->newFile(QString());
    if (auto* document = qobject_cast<QsciScintilla*>(editor->activeDocument()))
        document->setText(text);
}

void CommandPage::historyListToggleView()
{
    // Flips between 0, grouping by age, and 1, grouping by run; the items move only with the
    // rebuild that follows.
    groupByRun = 1 - groupByRun;
    rebuildTree();
}

void CommandPage::historyListCopy()
{
    QList<QTreeWidgetItem*> items;
    for (QTreeWidgetItem* item : historyTree->selectedItems())
        if (isCommandItem(item))
            items << item;
    QString text;
    for (int i = 0; i < items.size(); ++i) {
        text += items.at(i)->data(0, CommandRole).toString();
        if (i < items.size() - 1)
            text += QLatin1String("; \r\n");
    }
    // The pasted text becomes the current input, so the next step back starts at the newest
    // command.
    historyIndex = int(recallList.size());
    output->moveToLastValidPosition();
    output->insert(text);
    // Recorded after the insertion, so that the remembered caret includes the pasted text.
    output->recordCaret();
    output->rememberValidPosition();
    // Lets historyStep bring the pasted text back after browsing.
    savedInput = text;
}

void CommandPage::searchOutputForSelection(bool back)
{
    const QList<QTreeWidgetItem*> items = historyTree->selectedItems();
    if (items.isEmpty())
        return;
    const QString command = items.first()->data(0, CommandRole).toString();
    output->recordCaret();
    int line = 0, index = 0;
    output->getCursorPosition(&line, &index);
    // A hit leaves the caret behind it, so searching back starts earlier by the command's length:
    // for a three-letter hit ending at column 10 it starts at 7 and does not find the same one
    // again. The search ignores case and wraps around.
    output->findFirst(command, false, false, false, true, !back, line, back ? index - int(command.size()) : index, true);
}

void CommandPage::historyListSearchUp() { searchOutputForSelection(true); }
void CommandPage::historyListSearchDown() { searchOutputForSelection(false); }
