// Core::ModeManager: the modes behind the mode selector in priority order, their switch commands
// with Ctrl+1, Ctrl+2, ... by position, and the mode contexts. Not the pages: they register modes.
#pragma once

#include "framework/id.h"

#include <QObject>

class QMainWindow;
class QMouseEvent;

namespace Core {

class IMode;

namespace Internal {
class FancyTabWidget;
struct ModeManagerPrivate;
} // namespace Internal

class ModeManager : public QObject
{
    Q_OBJECT

public:
    ModeManager(QMainWindow* mainWindow, Internal::FancyTabWidget* modeStack);
    ~ModeManager() override;

    static ModeManager* instance();
    static Id currentModeId();
    static void switchToMode(Id id);
    static void switchToModeSilently(Id id);
    static IMode* modeById(Id id);
    static int indexOfMode(Id id);
    static Id nextModeId(Id id);
    static Id previousModeId(Id id);

signals:
    void currentModeAboutToChange(Core::Id mode);
    void currentModeChanged(Core::Id mode, Core::Id oldMode = Core::Id());

public slots:
    void addMode(QObject* obj);
    void setModeSelectorVisible(bool visible);

private slots:
    void onTabAboutToChange(int index);
    void onTabChanged(int index);
    void onModeEnabledChanged();
    void onShortcutChanged();
    void popupModeMenu(int index, QMouseEvent* event);

private:
    void renumberShortcuts();
};

} // namespace Core
