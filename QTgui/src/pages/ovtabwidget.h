// A tab group of a document page: closable tabs, a button that counts the open documents and lists
// them by name, a left corner container for a page's widget, and tab dragging between groups.
// Not the moves and closes themselves: the page carries them out (tabbedpage.h).
#pragma once

#include <QPoint>
#include <QTabBar>
#include <QTabWidget>

class QMenu;
class QPushButton;

class OVTabBar : public QTabBar
{
    Q_OBJECT

public:
    explicit OVTabBar(QWidget* parent = nullptr);

signals:
    void requestDrag(int index);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QPoint dragStartPosition;
};

class OVTabWidget : public QTabWidget
{
    Q_OBJECT

public:
    static constexpr const char* TabMimeType = "application/x-ovtab";

    explicit OVTabWidget(QWidget* parent = nullptr);

    virtual int addTab(QWidget* widget, const QString& label);
    virtual int insertTab(int index, QWidget* widget, const QString& label);
    virtual void removeTab(int index);
    virtual void setTabText(int index, const QString& label);

    void refreshTabList();
    QPushButton* listButton() const { return tabListButton; }
    QMenu* listMenu() const { return tabListMenu; }
    OVTabBar* ovTabBar() const { return bar; }
    int hoveredTab() const { return hoverIndex; }
    // The tab under a position of the group, corrected by the left corner container; -1 over none.
    int tabAtPosition(const QPoint& position) const;

signals:
    void requestRemoval(OVTabWidget* group, int index);
    void tabContextMenuRequested(OVTabWidget* group, int index, QPoint position);
    void tabDragEnd(OVTabWidget* from, int fromIndex, OVTabWidget* to, int toIndex);
    void requestTabDeleteCheck();
    void currentTabChanged(OVTabWidget* group, int index);
    void tabDeleted(int index);

public slots:
    void doRemoveTab(int index) { emit requestRemoval(this, index); }
    void showContextMenu(QPoint position);
    void startDrag(int index);
    void setDragStartPosition(QPoint position) { dragStartPosition = position; }
    void tabChangedEnsureFocus(int index);

private slots:
    void changeActiveTab(QAction* action);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void tabRemoved(int index) override;

private:
    void setHoverColour(int index, bool highlighted);
    void emptyLeftCorner();

    bool dragInProgress = false;
    QPoint dragStartPosition;
    OVTabBar* bar;
    int hoverIndex = -1;
    QPushButton* tabListButton;
    QMenu* tabListMenu;
};

// Puts widget into the corner container of any tab widget, taking out (hidden, parentless) the one it held.
void setTabCornerWidget(QTabWidget* tabs, QWidget* widget, Qt::Corner corner);

// A tab label without one trailing "*" (the mark of a modified document).
QString tabLabelWithoutMark(const QString& label);
