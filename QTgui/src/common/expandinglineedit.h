// An in-place line editor that widens with its text up to its parent's edge.
// Not a multi-line editor, and never narrower than its first width.
#pragma once

#include <QLineEdit>

class ExpandingLineEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit ExpandingLineEdit(QWidget* parent = nullptr);

    void setWidgetOwnsGeometry(bool owns) { m_widgetOwnsGeometry = owns; }

public slots:
    void resizeToContents();

protected:
    void changeEvent(QEvent* event) override;

private:
    void updateMinimumWidth();

    int m_minimumWidth = 0;
    int m_initialWidth = -1; // taken at the first resize
    bool m_widgetOwnsGeometry = false;
};
