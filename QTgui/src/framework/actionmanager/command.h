// Core::Command: what callers hold for an action id: the proxy, its shortcut and attributes.
// Not the choice of the current action: that follows the context the action manager applies.
#pragma once

#include "framework/icontext.h"

#include <QAction>
#include <QKeySequence>
#include <QObject>

namespace Core {

class Command : public QObject
{
    Q_OBJECT

public:
    enum Attribute {
        HideWithoutAction = 0x01,
        FollowText = 0x02,
        FollowIcon = 0x04
    };

    virtual void setDefaultKeySequence(const QKeySequence& key) = 0;
    virtual QKeySequence defaultKeySequence() const = 0;
    virtual QKeySequence keySequence() const = 0;
    virtual void setDescription(const QString& text) = 0;
    virtual QString description() const = 0;
    virtual Id id() const = 0;
    virtual QAction* action() const = 0;
    virtual Context context() const = 0;
    virtual void setAttribute(Attribute attribute) = 0;
    virtual void removeAttribute(Attribute attribute) = 0;
    virtual bool hasAttribute(Attribute attribute) const = 0;
    virtual bool isActive() const = 0;
    virtual void setKeySequence(const QKeySequence& key) = 0;
    virtual QString textWithShortcut(const QString& text) const = 0;

signals:
    void keySequenceChanged();
    void activeStateChanged();

protected:
    using QObject::QObject;
};

} // namespace Core
