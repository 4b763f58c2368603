// The process-wide object registry: pages and windows find each other by type.
// Not an owner: the registry keeps plain pointers and never deletes or removes them.
#pragma once

#include <QMap>
#include <QObject>
#include <QString>

// Class name of a meta-object to its one filed object; kept to the end of the process. Callers look
// up by type (below); the map itself is for the registry and the tests.
QMap<QString, QObject*>& objectRegistry();

// Files object under its most derived class name, unless that class has an object already.
void registerObject(QObject* object);

// Takes object out when it is the one filed under its class.
void unregisterObject(QObject* object);

// The filed object of class T, or null when none is filed.
template <typename T>
T* registeredObject()
{
    return qobject_cast<T*>(objectRegistry().value(QString::fromLatin1(T::staticMetaObject.className())));
}

// The first filed object that implements the interface T (declared with Q_DECLARE_INTERFACE), or null.
template <typename T>
T* registeredInterface()
{
    for (QObject* object : objectRegistry())
        if (T* found = qobject_cast<T*>(object))
            return found;
    return nullptr;
}
