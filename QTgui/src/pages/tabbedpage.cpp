// The tabbed page's documents, groups, moves, closes, context menu and cycling.
// Not the group widget (ovtabwidget.cpp).
#include "pages/tabbedpage.h"

#include "icons/iconfactory.h"
#include "pages/opmainwindow.h"
#include "pages/ovtabwidget.h"

#include <QApplication>
#include <QMenu>
#include <QScopedValueRollback>
#include <QShortcut>
#include <QSplitter>

TabbedPage::TabbedPage(QWidget* mainWindow) : OrvexPage(mainWindow)
{
    splitter = new QSplitter(Qt::Vertical);
    splitter->setChildrenCollapsible(false);
    splitter->setHandleWidth(1);
    winPage->setCentralWidget(splitter);
    auto* next = new QShortcut(QKeySequence(int(Qt::CTRL) | Qt::Key_QuoteLeft), winPage);
    next->setContext(Qt::WindowShortcut);
    connect(next, &QShortcut::activated, this, &TabbedPage::cycleActiveDocStack);
    auto* previous = new QShortcut(QKeySequence(int(Qt::CTRL | Qt::SHIFT) | Qt::Key_QuoteLeft), winPage);
    previous->setContext(Qt::WindowShortcut);
    connect(previous, &QShortcut::activated, this, &TabbedPage::reverseCycleActiveDocStack);
}

TabbedPage::~TabbedPage()
{
    if (placeholderWidget && winPage->centralWidget() != placeholderWidget)
        delete placeholderWidget;
    if (winPage->centralWidget() != splitter)
        delete splitter;
}

bool TabbedPage::anyDocumentOpen() const
{
    for (const OVTabWidget* group : tabGroups)
        if (group->count() > 0)
            return true;
    return false;
}

void TabbedPage::updatePlaceholder(bool showPlaceholder)
{
    if (!placeholderWidget || (showPlaceholder && documentMoving))
        return;
    QWidget* target = showPlaceholder ? placeholderWidget : static_cast<QWidget*>(splitter);
    if (anyDocumentOpen() || winPage->centralWidget() == target)
        return;
    const QSize size = winPage->centralWidget() ? winPage->centralWidget()->size() : QSize();
    if (QWidget* current = winPage->takeCentralWidget())
        current->hide();
    if (size.isValid())
        target->resize(size);
    winPage->setCentralWidget(target);
    target->show();
}

void TabbedPage::setPlaceholderWidget(QWidget* widget)
{
    placeholderWidget = widget;
    updatePlaceholder(true);
}

int TabbedPage::addDocument(QWidget* widget, OVTabWidget* group, int index)
{
    updatePlaceholder(false);
    if (tabGroups.isEmpty())
        tabAddGroup();
    if (!group) {
        group = tabGroups.first();
        const TabPosition active = findTab(activeWidget);
        if (active.first) {
            group = active.first;
            index = active.second + 1;
        } else if (!activeWidget) {
            index = group->count();
        }
    } else if (index < 0) {
        index = group->count();
    }
    previousActiveWidget = activeWidget ? activeWidget : widget; // before the new tab's change makes it active
    const int at = group->insertTab(index, widget, tr("Tab %1").arg(index));
    group->setCurrentIndex(at);
    activeWidget = widget;
    return at;
}

OVTabWidget* TabbedPage::tabAddGroup(OVTabWidget* insertAfter)
{
    auto* group = new OVTabWidget;
    connect(group, &OVTabWidget::requestRemoval, this, &TabbedPage::tabRemoveTab);
    connect(group, &OVTabWidget::tabContextMenuRequested, this, &TabbedPage::showTabContextMenu);
    connect(group, &OVTabWidget::tabDragEnd, this, &TabbedPage::tabHandleDragEnd);
    connect(group, &OVTabWidget::requestTabDeleteCheck, this, &TabbedPage::tabDeleteCheck);
    connect(group, &OVTabWidget::currentTabChanged, this, &TabbedPage::notifyTabChanged);
    connect(group, &OVTabWidget::tabDeleted, this, [this] { updatePlaceholder(true); }, Qt::DirectConnection);
    if (insertAfter) {
        tabGroups.insert(tabGroups.indexOf(insertAfter) + 1, group);
        splitter->insertWidget(splitter->indexOf(insertAfter) + 1, group);
    } else {
        tabGroups.append(group);
        splitter->addWidget(group);
    }
    equalizeGroups();
    return group;
}

void TabbedPage::equalizeGroups()
{
    const int total = splitter->orientation() == Qt::Vertical ? splitter->height() : splitter->width();
    QList<int> sizes;
    for (int i = 0; i < tabGroups.size(); ++i)
        sizes << total / tabGroups.size();
    splitter->setSizes(sizes);
}

TabbedPage::TabPosition TabbedPage::findTab(QWidget* widget) const
{
    if (widget)
        for (OVTabWidget* group : tabGroups) {
            const int index = group->indexOf(widget);
            if (index >= 0)
                return {group, index};
        }
    return {nullptr, -1};
}

TabbedPage::TabPosition TabbedPage::findTabByLabel(const QString& text) const
{
    for (OVTabWidget* group : tabGroups)
        for (int i = 0; i < group->count(); ++i)
            if (group->tabText(i).compare(text, Qt::CaseInsensitive) == 0)
                return {group, i};
    return {nullptr, -1};
}

QList<QWidget*> TabbedPage::allDocuments() const
{
    QList<QWidget*> documents;
    for (const OVTabWidget* group : tabGroups)
        for (int i = 0; i < group->count(); ++i)
            documents << group->widget(i);
    return documents;
}

void TabbedPage::setTabModified(QWidget* widget, bool modified)
{
    const TabPosition tab = findTab(widget);
    QString label = tab.first ? tab.first->tabText(tab.second) : QString();
    if (label.endsWith(QLatin1Char('*')) == modified)
        return;
    if (modified)
        label.append(QLatin1Char('*'));
    else
        label.chop(1);
    if (tab.first)
        tab.first->setTabText(tab.second, label);
}

void TabbedPage::setTabLabel(QWidget* widget, const QString& text)
{
    const TabPosition tab = findTab(widget);
    if (tab.first)
        tab.first->setTabText(tab.second, text);
}

void TabbedPage::closeSpecificWindow(QWidget* widget)
{
    const TabPosition tab = findTab(widget);
    if (tab.first)
        tabRemoveTab(tab.first, tab.second);
}

void TabbedPage::notifyTabChanged(OVTabWidget* group, int index)
{
    activeWidget = group->widget(index);
    emit childTabChanged(group, index);
}

// Moves: the document is added to its new group before it leaves the old one, and the removal's
// placeholder check waits for the move's end, so the placeholder never hides a live document.
void TabbedPage::moveDocument(OVTabWidget* from, int fromIndex, OVTabWidget* to, int toIndex)
{
    const QScopedValueRollback<bool> moving(documentMoving, true);
    QWidget* document = from->widget(fromIndex);
    const QString label = from->tabText(fromIndex);
    const QString tip = from->tabToolTip(fromIndex);
    // Inserting takes the document out of its old group's stack, which reports the deleted tab.
    const int at = to->insertTab(toIndex < 0 ? to->count() : toIndex, document, label);
    const int left = from->indexOf(document);
    if (left >= 0)
        from->removeTab(left);
    to->setTabToolTip(at, tip);
    to->setCurrentWidget(document);
    activeWidget = document;
}

void TabbedPage::tabMoveGroup(bool next)
{
    if (!contextGroup || !contextGroup->widget(contextIndex))
        return;
    const int position = splitter->indexOf(contextGroup) + (next ? 1 : -1);
    auto* target = qobject_cast<OVTabWidget*>(position >= 0 ? splitter->widget(position) : nullptr);
    if (!target)
        return;
    moveDocument(contextGroup, contextIndex, target, -1);
    if (contextGroup->count() == 0) {
        OVTabWidget* emptied = contextGroup;
        tabGroups.removeOne(emptied);
        contextGroup = nullptr;
        delete emptied;
    }
}

void TabbedPage::tabCreateGroup(Qt::Orientation orientation)
{
    splitter->setOrientation(orientation);
    tabAddGroup();
    tabMoveGroup(true);
}

void TabbedPage::setContextToActive()
{
    const TabPosition active = findTab(activeWidget);
    if (active.first) {
        contextGroup = active.first;
        contextIndex = active.second;
    }
}

void TabbedPage::splitDocumentHorizontal()
{
    setContextToActive();
    tabCreateHorizontalGroup();
}

void TabbedPage::splitDocumentVertical()
{
    setContextToActive();
    tabCreateVerticalGroup();
}

void TabbedPage::tabInsertGroup()
{
    tabAddGroup(contextGroup);
    tabMoveGroup(true);
}

void TabbedPage::tabInsertGroupOnActive()
{
    setContextToActive();
    tabInsertGroup();
}

void TabbedPage::tabHandleDragEnd(OVTabWidget* from, int fromIndex, OVTabWidget* to, int toIndex)
{
    if (!from || !to || from->parentWidget() != to->parentWidget())
        return;
    if (from == to && (fromIndex == toIndex || toIndex < 0))
        return;
    QWidget* document = from->widget(fromIndex);
    if (!document)
        return;
    if (from == to) { // a move inside the bar: the document never leaves its group
        from->tabBar()->moveTab(fromIndex, toIndex);
        from->setCurrentWidget(document);
        activeWidget = document;
        return;
    }
    moveDocument(from, fromIndex, to, toIndex < 0 ? to->currentIndex() : toIndex);
}

void TabbedPage::removeSplit()
{
    if (tabGroups.size() < 2)
        return;
    QWidget* remembered = activeWidget;
    while (tabGroups.size() > 1) {
        contextGroup = tabGroups.at(1);
        contextIndex = 0;
        if (contextGroup->count() == 0) {
            OVTabWidget* empty = contextGroup;
            tabGroups.removeOne(empty);
            contextGroup = nullptr;
            delete empty;
        }
        while (contextGroup)
            tabMoveGroup(false);
    }
    if (remembered && tabGroups.first()->indexOf(remembered) >= 0)
        tabGroups.first()->setCurrentWidget(remembered);
}

void TabbedPage::tabDeleteCheck()
{
    for (int i = 0; i < tabGroups.size();) {
        OVTabWidget* group = tabGroups.at(i);
        if (group->count() > 0 || tabGroups.size() < 2) {
            group->refreshTabList();
            ++i;
            continue;
        }
        tabGroups.removeAt(i);
        group->deleteLater();
    }
}

void TabbedPage::dropGroupIfEmpty(OVTabWidget* group)
{
    if (group->count() == 0 && tabGroups.size() >= 2) {
        tabGroups.removeOne(group);
        group->hide();
        group->deleteLater();
    }
}

void TabbedPage::resetActiveAfterClose()
{
    activeWidget = nullptr;
    for (OVTabWidget* group : tabGroups)
        if (group->count() > 0) {
            setActiveWidget(group->currentWidget());
            return;
        }
    setActiveWidget(nullptr);
}

void TabbedPage::closeDocumentAt(OVTabWidget* group, int index)
{
    QWidget* document = group->widget(index);
    group->removeTab(index);
    emit tabClosed(document);
    document->deleteLater();
    dropGroupIfEmpty(group);
    resetActiveAfterClose();
}

bool TabbedPage::tabRemoveTab(OVTabWidget* group, int index)
{
    if (!group->widget(index)) {
        group->removeTab(index);
        return true;
    }
    if (!canCloseTab(group->widget(index)))
        return false;
    closeDocumentAt(group, index);
    return true;
}

void TabbedPage::closeAllWindows()
{
    for (int g = 0; g < tabGroups.size();) {
        OVTabWidget* group = tabGroups.at(g);
        for (int i = 0; tabGroups.contains(group) && i < group->count();) {
            if (!group->widget(i)) {
                group->removeTab(i);
            } else if (!canCloseTab(group->widget(i))) {
                ++i;
            } else {
                const bool lastOfAll = tabGroups.size() == 1 && group->count() == 1;
                closeDocumentAt(group, i);
                if (lastOfAll)
                    return;
            }
        }
        if (tabGroups.contains(group))
            ++g; // a removed group's place is taken by the next one
    }
}

void TabbedPage::tabCloseGroupExceptActive()
{
    QPointer<OVTabWidget> group = contextGroup;
    if (!group)
        return;
    QWidget* spared = group->widget(contextIndex);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    for (int i = 0; group && i < group->count();) {
        if (group->widget(i) == spared) {
            ++i;
            continue;
        }
        QCoreApplication::processEvents();
        if (!group || !tabRemoveTab(group, i))
            break;
    }
    QApplication::restoreOverrideCursor();
}

void TabbedPage::addMoveEntries(QMenu* menu, OVTabWidget* group)
{
    const int position = splitter->indexOf(group);
    bool added = false;
    if (position > 0) {
        menu->addAction(tr("Move To Previous Group"), this, &TabbedPage::tabMovePreviousGroup);
        added = true;
    }
    if (position < splitter->count() - 1) {
        menu->addAction(tr("Move To Next Group"), this, &TabbedPage::tabMoveNextGroup);
        added = true;
    }
    if (added)
        menu->addSeparator();
}

bool TabbedPage::addSplitEntries(QMenu* menu, OVTabWidget* group)
{
    if (group->count() < 2)
        return false;
    const QIcon horizontal = IconFactory::icon(IconFactory::Hsplitlayout);
    const QIcon vertical = IconFactory::icon(IconFactory::Vsplitlayout);
    if (splitter->count() == 1) {
        menu->addAction(horizontal, tr("New Horizontal Tab Group"), this, &TabbedPage::tabCreateHorizontalGroup)
            ->setIconVisibleInMenu(true);
        menu->addAction(vertical, tr("New Vertical Tab Group"), this, &TabbedPage::tabCreateVerticalGroup)
            ->setIconVisibleInMenu(true);
    } else if (splitter->orientation() == Qt::Horizontal) {
        menu->addAction(vertical, tr("New Vertical Tab Group"), this, &TabbedPage::tabInsertGroup);
    } else {
        menu->addAction(horizontal, tr("New Horizontal Tab Group"), this, &TabbedPage::tabInsertGroup);
    }
    return true;
}

void TabbedPage::showTabContextMenu(OVTabWidget* group, int index, QPoint position)
{
    contextGroup = group;
    contextIndex = index;
    delete tabMenu.data();
    tabMenu = new QMenu(tr("Tab Menu"), this);
    addMoveEntries(tabMenu, group);
    const bool split = addSplitEntries(tabMenu, group);
    if (group->count() >= 2) {
        if (split)
            tabMenu->addSeparator();
        tabMenu->addAction(IconFactory::icon(IconFactory::Closegroup), tr("Close Group Except Current"), this,
                           &TabbedPage::tabCloseGroupExceptActive);
    }
    for (QAction* extra : tabContextMenuActions()) {
        extra->setParent(tabMenu);
        tabMenu->addAction(extra);
    }
    if (!tabMenu->actions().isEmpty())
        tabMenu->popup(group->mapToGlobal(position));
}

void TabbedPage::cycleDocuments(bool forward)
{
    const TabPosition active = findTab(activeWidget);
    if (!active.first)
        return;
    const int n = active.first->count();
    active.first->setCurrentIndex((active.second + (forward ? 1 : n - 1)) % n);
}
