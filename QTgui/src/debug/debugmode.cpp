// The Debug mode's name, icon, priority, id, contexts and placeholder. Not the mode manager.
#include "debug/debugmode.h"

#include "common/appconstants.h"
#include "editor/page/editmode.h"
#include "editor/page/editorwindow.h"
#include "framework/modemanager.h"
#include "framework/objectregistry.h"

namespace {

constexpr int DEBUG_MODE_PRIORITY = 80; // after the Edit mode

} // namespace

DebugMode::DebugMode(QObject* parent) : Core::IMode(parent)
{
    setObjectName(QStringLiteral("DebugMode"));
    setDisplayName(tr("Debug"));
    setIcon(modeIcon(DesktopMode::Debug));
    setPriority(DEBUG_MODE_PRIORITY);
    setId("Debug");
    setContext(Core::Context{Core::Id("Core.DebugMode"), Core::Id("Core.NavigationPane")});
    setEditorPlaceHolder(this);
    if (Core::ModeManager* modes = Core::ModeManager::instance())
        connect(modes, &Core::ModeManager::currentModeChanged, this, &DebugMode::handleModeChanged);
}

// The placeholder has no parent: whoever shows it does not delete it.
DebugMode::~DebugMode() { delete widget(); }

void DebugMode::handleModeChanged(Core::Id mode)
{
    if (mode != id())
        return;
    if (EditorWindow* page = registeredObject<EditorWindow>())
        page->setDebugMode(true);
}
