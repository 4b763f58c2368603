// The "Color Settings" dialog: the ordered colour levels of the graph in a graph window.
// Not the graph itself: the caller reads colors() after an accepted run and applies them.
#pragma once

#include <QDialog>
#include <QStringList>

class GfxWindow;
class QListWidget;

class ContourColorDialog : public QDialog
{
    Q_OBJECT

public:
    ContourColorDialog(GfxWindow* window, QWidget* parent = nullptr);

    // Top to bottom, as #AARRGGBB names.
    QStringList colors() const;

private slots:
    void addColorLevel();
    void deleteColorLevel();
    void editColorLevel();
    void moveLevelColorUp();
    void moveLevelColorDown();

private:
    QListWidget* colorList_;
};
