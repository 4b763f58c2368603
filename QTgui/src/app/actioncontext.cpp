// The main window's context lists and their composition into the active context.
// Not the mode manager that changes them on every mode change.
#include "app/actioncontext.h"

#include "framework/actionmanager/actionmanager.h"
#include "framework/coreconstants.h"
#include "framework/icore.h"

namespace {

void removeFirst(QList<Core::Id>& list, Core::Id id)
{
    const int at = list.indexOf(id);
    if (at >= 0)
        list.removeAt(at);
}

void addUnique(Core::Context& into, Core::Id id)
{
    if (id.isValid() && !into.contains(id))
        into.add(id);
}

} // namespace

MainActionContext::MainActionContext(QObject* parent) : QObject(parent), global(Core::Id(Core::Constants::C_GLOBAL))
{
}

Core::Context MainActionContext::updateExtraContexts(const Core::Context& remove, const Core::Context& add,
                                                     int priority)
{
    for (Core::Id id : remove) {
        if (!id.isValid())
            continue;
        // Both lists lose the id whatever the priority, so naming one id in remove and in add
        // moves it to the front or across to the other list.
        removeFirst(lowPriority, id);
        removeFirst(highPriority, id);
    }
    QList<Core::Id>& target = priority == High ? highPriority : lowPriority;
    // Prepending one by one reverses add: {A, B} put on an empty list gives B, A. An id that the
    // other list also holds stays there, and composedContext keeps its earlier place.
    for (Core::Id id : add)
        if (id.isValid() && !target.contains(id))
            target.prepend(id);
    return updateContext();
}

Core::Context MainActionContext::composedContext() const
{
    Core::Context context;
    for (Core::Id id : highPriority)
        addUnique(context, id);
    // A QPointer turns null when its object is deleted, so a dead context object is passed over
    // instead of being read.
    for (const QPointer<Core::IContext>& object : activeObjects)
        if (object)
            for (Core::Id id : object->context())
                addUnique(context, id);
    for (Core::Id id : lowPriority)
        addUnique(context, id);
    for (Core::Id id : global)
        addUnique(context, id);
    return context;
}

Core::Context MainActionContext::updateContext()
{
    const Core::Context context = composedContext();
    if (Core::ActionManager::instance())
        Core::ActionManager::setContext(context);
    if (Core::ICore* core = Core::ICore::instance())
        emit core->contextChanged(context);
    return context;
}

void MainActionContext::setActiveContextObjects(const QList<Core::IContext*>& objects)
{
    // Takes effect at the next updateContext; nothing is composed or announced here.
    activeObjects.clear();
    for (Core::IContext* object : objects)
        activeObjects.append(object);
}

void MainActionContext::rememberContextObject(Core::IContext* context)
{
    if (!context)
        return;
    QWidget* widget = context->widget();
    // Tests the object and not the key: an entry whose object has been deleted reads as null and
    // is replaced.
    if (objectsByWidget.value(widget))
        return;
    objectsByWidget.insert(widget, context);
    // The lambda uses the pointer as a hash key alone. Without this removal, a later widget at the
    // same address would find the old object.
    if (widget)
        connect(widget, &QObject::destroyed, this, [this, widget] { objectsByWidget.remove(widget); });
}

Core::IContext* MainActionContext::contextObject(QWidget* widget) const { return objectsByWidget.value(widget); }
