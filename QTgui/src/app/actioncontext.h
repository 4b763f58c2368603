// The main window's active context: the ids other components add with high or low priority, the
// context objects it knows by widget, and the composed context handed to the action manager and
// announced by the core object. Not the commands that follow the context (actionmanager.h).
#pragma once

#include "framework/icontext.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>

class MainActionContext : public QObject
{
    Q_OBJECT

public:
    enum Priority { High = 0, Low = 1 };

    explicit MainActionContext(QObject* parent = nullptr);

    // Removes one occurrence of each id of remove from each list, then puts each id of add at the
    // front of the high (priority 0) or low (any other value) list unless that list holds it; null
    // ids are skipped. Then updateContext.
    Core::Context updateExtraContexts(const Core::Context& remove, const Core::Context& add, int priority);

    // The composed context, handed to the action manager and announced through the core object.
    Core::Context updateContext();

    // High list, the active context objects' contexts in their order, low list, "Global Context";
    // an id that occurred earlier is dropped.
    Core::Context composedContext() const;

    void setActiveContextObjects(const QList<Core::IContext*>& objects);

    // Files the object under its widget unless that widget has one already (the first stays).
    void rememberContextObject(Core::IContext* context);
    Core::IContext* contextObject(QWidget* widget) const;

    const QList<Core::Id>& highPriorityContext() const { return highPriority; }
    const QList<Core::Id>& lowPriorityContext() const { return lowPriority; }
    const Core::Context& globalContext() const { return global; }

private:
    QList<Core::Id> highPriority; // newest first
    QList<Core::Id> lowPriority;  // newest first
    QList<QPointer<Core::IContext>> activeObjects;
    QHash<QWidget*, QPointer<Core::IContext>> objectsByWidget;
    Core::Context global;
};
