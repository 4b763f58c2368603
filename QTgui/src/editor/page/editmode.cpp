// The Edit mode's name, icon, priority, id, contexts and placeholder, and the placeholder's taking
// and releasing of the editor page. Not the mode manager that switches modes.
#include "editor/page/editmode.h"

#include "common/appconstants.h"
#include "editor/page/editorwindow.h"
#include "framework/icore.h"
#include "framework/modemanager.h"
#include "framework/objectregistry.h"

#include <QApplication>
#include <QVBoxLayout>

namespace {

constexpr int EDIT_MODE_PRIORITY = 90; // after the Command mode

} // namespace

EditorManagerPlaceHolder::EditorManagerPlaceHolder(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    setFocusProxy(editorPage());
}

EditorWindow* EditorManagerPlaceHolder::editorPage()
{
    if (!page)
        page = registeredObject<EditorWindow>();
    return page;
}

EditorManagerPlaceHolder::~EditorManagerPlaceHolder()
{
    if (page && page->parentWidget() == this) {
        page->hide();
        page->setParent(nullptr); // the page outlives the placeholder
    }
}

void EditorManagerPlaceHolder::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!editorPage())
        return;
    QWidget* focused = page->focusWidget();
    if (focused && !focused->hasFocus())
        focused = nullptr;
    layout()->addWidget(page);
    page->show();
    if (focused)
        focused->setFocus(Qt::OtherFocusReason);
}

void setEditorPlaceHolder(Core::IMode* mode)
{
    auto* placeholder = new EditorManagerPlaceHolder;
    mode->setWidget(placeholder);
    auto* editorContext = new Core::IContext(mode);
    editorContext->setContext(Core::Context(Core::Id("Core.EditorManager")));
    editorContext->setWidget(placeholder);
    Core::ICore::registerContextObject(editorContext);
}

EditMode::EditMode(QObject* parent) : Core::IMode(parent)
{
    setObjectName(QStringLiteral("EditMode"));
    setDisplayName(tr("Edit"));
    setIcon(modeIcon(DesktopMode::Edit));
    setPriority(EDIT_MODE_PRIORITY);
    setId("Edit");
    setContext(Core::Context{Core::Id("Core.EditMode"), Core::Id("Core.NavigationPane")});
    setEditorPlaceHolder(this);
    if (Core::ModeManager* modes = Core::ModeManager::instance())
        connect(modes, &Core::ModeManager::currentModeChanged, this, &EditMode::handleModeChanged);
}

// The placeholder has no parent: whoever shows it does not delete it.
EditMode::~EditMode() { delete widget(); }

void EditMode::handleModeChanged(Core::Id mode)
{
    if (mode != id())
        return;
    if (EditorWindow* page = registeredObject<EditorWindow>())
        page->enterEditMode();
}
