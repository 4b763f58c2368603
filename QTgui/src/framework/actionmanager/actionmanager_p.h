// The action manager's private record: the command table and the current context.
// Not public: reached through Core::ActionManager only.
#pragma once

#include "framework/actionmanager/command_p.h"

#include <QHash>
#include <QObject>

namespace Core::Internal {

class ActionManagerPrivate : public QObject
{
    Q_OBJECT

public:
    ~ActionManagerPrivate() override;

    Action* commandForId(Id id);
    void setContext(const Context& context);

    QHash<Id, Action*> commands; // owned
    Context context;             // most important first; empty until the first setContext
};

} // namespace Core::Internal
