// The action manager: registration of actions under ids and contexts, and context application.
// Not the context composition: the main window hands in the finished current context.
#include "framework/actionmanager/actionmanager.h"

#include "framework/actionmanager/actionmanager_p.h"
#include "framework/icore.h"
#include "framework/utils/softassert.h"

#include <QMainWindow>

namespace Core {

namespace {

ActionManager* theManager = nullptr;
Internal::ActionManagerPrivate* thePrivate = nullptr;

} // namespace

namespace Internal {

ActionManagerPrivate::~ActionManagerPrivate() { qDeleteAll(commands); }

Action* ActionManagerPrivate::commandForId(Id id)
{
    if (Action* existing = commands.value(id))
        return existing;
    auto* command = new Action(id);
    commands.insert(id, command);
    QAction* proxy = command->action();
    if (QMainWindow* window = ICore::mainWindow())
        window->addAction(proxy); // the shortcut works in every page
    proxy->setObjectName(id.toString());
    proxy->setShortcutContext(Qt::ApplicationShortcut);
    command->setCurrentContext(context);
    return command;
}

void ActionManagerPrivate::setContext(const Context& newContext)
{
    context = newContext;
    for (Action* command : qAsConst(commands))
        command->setCurrentContext(context);
}

} // namespace Internal

ActionManager::ActionManager(QObject* parent) : QObject(parent)
{
    theManager = this;
    thePrivate = new Internal::ActionManagerPrivate;
}

ActionManager::~ActionManager()
{
    delete thePrivate;
    thePrivate = nullptr;
    theManager = nullptr;
}

ActionManager* ActionManager::instance() { return theManager; }

Command* ActionManager::registerAction(QAction* action, Id id, const Context& context)
{
    QTC_ASSERT(thePrivate, return nullptr); // no action manager created yet
    Internal::Action* command = thePrivate->commandForId(id);
    command->addContextAction(action, context);
    emit theManager->commandListChanged();
    emit theManager->commandAdded(id);
    return command;
}

Command* ActionManager::command(Id id) { return thePrivate ? thePrivate->commands.value(id) : nullptr; }

void ActionManager::setContext(const Context& context)
{
    QTC_ASSERT(thePrivate, return);
    thePrivate->setContext(context);
}

} // namespace Core
