// The colour-level dialog of a graph window: the list filled from the window's record and its buttons.
// Not the graph settings tree that opens it and writes the result.
#include "gfx/contourcolordialog.h"

#include "preferences/colorlevels.h"
#include "windows/gfxwindow.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

ContourColorDialog::ContourColorDialog(GfxWindow* window, QWidget* parent)
    : QDialog(parent), colorList_(new QListWidget)
{
    setWindowTitle(QStringLiteral("Color Settings"));
    setWindowIcon(QIcon(QStringLiteral(":/images/orvex11_appicon.png")));
    QWidget* levels = colorLevelCreateEditor(colorList_, this, {[this] { addColorLevel(); }, [this] { deleteColorLevel(); },
                                                             [this] { editColorLevel(); }, [this] { moveLevelColorUp(); },
                                                             [this] { moveLevelColorDown(); }});
    auto* apply = new QPushButton(QStringLiteral("&Apply"));
    auto* cancel = new QPushButton(QStringLiteral("&Cancel"));
    connect(apply, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(apply, 0, Qt::AlignRight);
    buttons->addWidget(cancel, 1, Qt::AlignRight);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(levels);
    layout->addLayout(buttons);
    const qwtGraph* graph = window ? window->graph() : nullptr;
    QStringList names;
    for (int i = 0; graph && graph->zColors && i < graph->zColorCount; ++i)
        if (graph->zColors[i])
            names << QString::fromLatin1(graph->zColors[i]);
    colorLevelFill(colorList_, names, true);
}

QStringList ContourColorDialog::colors() const { return colorLevelColors(colorList_); }

void ContourColorDialog::addColorLevel() { colorLevelAdd(colorList_, this); }

void ContourColorDialog::deleteColorLevel() { colorLevelDelete(colorList_); }

void ContourColorDialog::editColorLevel() { colorLevelEdit(colorList_, this); }

void ContourColorDialog::moveLevelColorUp() { colorLevelMove(colorList_, -1); }

void ContourColorDialog::moveLevelColorDown() { colorLevelMove(colorList_, 1); }
