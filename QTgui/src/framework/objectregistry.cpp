// The object registry: one object per class, first come first filed.
// Not thread-safe: GUI thread only.
#include "framework/objectregistry.h"

#include <QMetaObject>

QMap<QString, QObject*>& objectRegistry()
{
    static QMap<QString, QObject*> registry;
    return registry;
}

void registerObject(QObject* object)
{
    if (!object)
        return;
    const QString name = QString::fromLatin1(object->metaObject()->className());
    if (!objectRegistry().contains(name))
        objectRegistry().insert(name, object);
}

void unregisterObject(QObject* object)
{
    if (!object)
        return;
    const QString name = QString::fromLatin1(object->metaObject()->className());
    if (objectRegistry().value(name) == object)
        objectRegistry().remove(name);
}
