// The graphics page's file operations on the graph container of the current tab: export to an
// image or document, the export file name and its format check, saving and opening graph files,
// and printing. Not the drawing or the file contents (plotcore's GraphicsContainer).
#pragma once

#include "gfx/gfxprompts.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <functional>

class Gfx3DWindow;
class GraphicsContainer;
class QWidget;

class GraphFileActions {
public:
    // The pieces of the page that the operations use.
    struct Page {
        std::function<QWidget*()> window;                 // the parent of every dialog and message
        std::function<QWidget*()> activeWidget;           // the current graph, if it is a container
        std::function<GraphicsContainer*()> newContainer; // an empty container in a new tab
        std::function<void()> activateMode;               // shows the graphics mode
        std::function<void(Gfx3DWindow*)> showSurfaceSettings;
    };

    GraphFileActions(Page page, GfxPrompts prompts);

    void exportActiveGraph(const QString& fileName = QString(), double width = 0, double height = 0, int unit = 0,
                           int dpi = 0);
    // A program's plotsave: no dialog and no box. 0, or the graph library's status for no graph,
    // a format no export writes, or a file that could not be written.
    // The failure's message (the file and why) goes to reason when one is given.
    int saveActiveGraphForProgram(const QString& fileName, double width, double height, int unit, int dpi,
                                  QString* reason = nullptr);
    QString exportFileName(bool is3D);
    void saveActiveGraphFile();
    void loadGraphFromFile(const QString& fileName = QString());
    GraphicsContainer* loadGraphJson(const QJsonObject& object);
    // The page's part of Print, after the focused editor had its turn.
    bool genericPrint();

    // The formats that can be written, and the save dialog's filters built from them.
    static QStringList exportFormats(bool is3D);
    static QStringList exportFilters(bool is3D);

private:
    GraphicsContainer* activeContainer() const;
    void critical(const QString& text) const;
    void warning(const QString& text) const;
    // The container opened from the file, or null.
    GraphicsContainer* loadGraphFile(const QString& fileName);

    Page page_;
    GfxPrompts prompts_;
};
