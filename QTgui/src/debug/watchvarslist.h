// The debugger's watch list: the names the user follows, one row each with value, size and type;
// text dropped on it asks for a new watch. Not the page that fills the rows (debugpage.cpp).
#pragma once

#include <QTreeWidget>

class WatchVarsList : public QTreeWidget
{
    Q_OBJECT

public:
    explicit WatchVarsList(QWidget* parent = nullptr);

signals:
    void requestWatch(QString symbol);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};
