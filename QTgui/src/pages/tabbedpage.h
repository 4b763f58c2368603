// The base of document pages: a splitter of tab groups in the page window, the active document,
// closing with the subclass's consent, splitting, moving documents between groups, merging, cycling,
// the "*" of modified documents and a placeholder while nothing is open. Not a group (ovtabwidget.h).
#pragma once

#include "pages/orvexpage.h"

#include <QList>
#include <QPair>
#include <QPointer>

class OVTabWidget;
class QMenu;
class QSplitter;

class TabbedPage : public OrvexPage
{
    Q_OBJECT

public:
    using TabPosition = QPair<OVTabWidget*, int>;

    explicit TabbedPage(QWidget* mainWindow);
    ~TabbedPage() override;

    int addDocument(QWidget* widget, OVTabWidget* group = nullptr, int index = -1);
    void setPlaceholderWidget(QWidget* widget);
    TabPosition findTab(QWidget* widget) const;
    TabPosition findTabByLabel(const QString& text) const;
    QList<QWidget*> allDocuments() const;
    void setTabModified(QWidget* widget, bool modified);
    void setTabLabel(QWidget* widget, const QString& text);

    QWidget* activeDocument() const { return activeWidget; }
    QWidget* previousActiveDocument() const { return previousActiveWidget; }
    const QList<OVTabWidget*>& groups() const { return tabGroups; }
    QSplitter* groupSplitter() const { return splitter; }
    QMenu* lastTabMenu() const { return tabMenu; }

public slots:
    virtual void closeAllWindows();
    virtual void setActiveWidget(QWidget* widget) { activeWidget = widget; }
    bool tabRemoveTab(OVTabWidget* group, int index);
    void splitDocumentHorizontal();
    void splitDocumentVertical();
    void removeSplit();
    void showTabContextMenu(OVTabWidget* group, int index, QPoint position);
    OVTabWidget* tabAddGroup(OVTabWidget* insertAfter = nullptr);
    void tabMovePreviousGroup() { tabMoveGroup(false); }
    void tabMoveNextGroup() { tabMoveGroup(true); }
    void tabMoveGroup(bool next = true);
    void tabCreateGroup(Qt::Orientation orientation);
    void tabCreateVerticalGroup() { tabCreateGroup(Qt::Horizontal); }
    void tabCreateHorizontalGroup() { tabCreateGroup(Qt::Vertical); }
    void tabInsertGroup();
    void tabInsertGroupOnActive();
    void tabCloseGroupExceptActive();
    void tabHandleDragEnd(OVTabWidget* from, int fromIndex, OVTabWidget* to, int toIndex);
    void tabDeleteCheck();
    void closeSpecificWindow(QWidget* widget);
    void closeActiveWindow() { closeSpecificWindow(activeWidget); }
    void cycleActiveDocStack() { cycleDocuments(true); }
    void reverseCycleActiveDocStack() { cycleDocuments(false); }

signals:
    void childTabChanged(OVTabWidget* group, int index);
    void tabClosed(QWidget* widget);

protected:
    virtual bool canCloseTab(QWidget*) { return true; }
    virtual QList<QAction*> tabContextMenuActions() { return {}; }

    QWidget* activeWidget = nullptr;
    QWidget* previousActiveWidget = nullptr;
    QList<OVTabWidget*> tabGroups;
    QSplitter* splitter = nullptr;
    QPointer<QMenu> tabMenu;
    QPointer<OVTabWidget> contextGroup;
    int contextIndex = -1;
    QWidget* placeholderWidget = nullptr;
    bool documentMoving = false;

private slots:
    void notifyTabChanged(OVTabWidget* group, int index);

private:
    void updatePlaceholder(bool showPlaceholder);
    bool anyDocumentOpen() const;
    void equalizeGroups();
    void setContextToActive();
    void moveDocument(OVTabWidget* from, int fromIndex, OVTabWidget* to, int toIndex);
    void closeDocumentAt(OVTabWidget* group, int index);
    void dropGroupIfEmpty(OVTabWidget* group);
    void resetActiveAfterClose();
    void addMoveEntries(QMenu* menu, OVTabWidget* group);
    bool addSplitEntries(QMenu* menu, OVTabWidget* group);
    void cycleDocuments(bool forward);
};
