// Core::ActionManager: one command per action id, whose proxy follows the current context.
// Not a menu builder: menus and tool bars take the commands' proxies themselves.
#pragma once

#include "framework/actionmanager/command.h"

#include <QObject>

namespace Core {

namespace Internal {
class ActionManagerPrivate;
}

class ActionManager : public QObject
{
    Q_OBJECT

public:
    explicit ActionManager(QObject* parent = nullptr);
    ~ActionManager() override;

    static ActionManager* instance();
    static Command* registerAction(QAction* action, Id id, const Context& context = Context());
    static Command* command(Id id);
    static void setContext(const Context& context);

signals:
    void commandListChanged();
    void commandAdded(Core::Id id);
};

} // namespace Core
