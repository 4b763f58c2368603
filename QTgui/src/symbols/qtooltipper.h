// The event filter of an item view's viewport that shows a cell's tool tip only when the cell's
// text does not fit. Not a tool tip of its own: the model's tool tip text is shown.
#pragma once

#include <QObject>

class QToolTipper : public QObject
{
    Q_OBJECT
public:
    explicit QToolTipper(QObject* parent = nullptr) : QObject(parent) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
