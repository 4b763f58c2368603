// The questions and messages of the graphics page as replaceable functions: Qt's dialogs by
// default, answers given by a test otherwise. Not the page's own widgets.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

struct GfxPrompts {
    // Message boxes titled with the product and major version, OK button, parent as given.
    std::function<void(QWidget* parent, const QString& text)> critical;
    std::function<void(QWidget* parent, const QString& text)> warning;
    // selectedFilter: the preselected filter in, the user's choice out.
    std::function<QString(QWidget* parent, const QString& caption, const QString& dir, const QString& filter,
                          QString* selectedFilter)>
        saveFileName;
    std::function<QStringList(QWidget* parent, const QString& caption, const QString& dir, const QString& filter)>
        openFileNames;
    // An invalid colour when cancelled.
    std::function<QColor(QWidget* parent, const QColor& initial)> color;
    // ok false when cancelled.
    std::function<QFont(bool* ok, const QFont& initial)> font;

    // Qt's standard dialogs.
    static GfxPrompts standard();
};
