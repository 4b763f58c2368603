// The Edit mode of the mode selector and the placeholder that the Edit and Debug modes show: the
// placeholder that becomes visible takes the one editor page into its layout.
// Not the page (editorwindow.h).
#pragma once

#include "framework/imode.h"

#include <QPointer>
#include <QWidget>

class EditorWindow;

class EditorManagerPlaceHolder : public QWidget
{
    Q_OBJECT

public:
    explicit EditorManagerPlaceHolder(QWidget* parent = nullptr);
    ~EditorManagerPlaceHolder() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    EditorWindow* editorPage();

    QPointer<EditorWindow> page; // reads as null once the page is gone
};

// Gives the mode a new placeholder as its widget, registered as the editor area's context.
void setEditorPlaceHolder(Core::IMode* mode);

class EditMode : public Core::IMode
{
    Q_OBJECT

public:
    explicit EditMode(QObject* parent = nullptr);
    ~EditMode() override;

private slots:
    void handleModeChanged(Core::Id mode);
};
