// Core::Internal::Action: the one implementation of Core::Command.
// Not public: callers hold a Core::Command*.
#pragma once

#include "framework/actionmanager/command.h"
#include "framework/utils/proxyaction.h"

#include <QMap>
#include <QPointer>

namespace Core::Internal {

// Maps context ids to actions and lets one proxy stand for whichever of them the current context
// selects. Both a new context and a new registration rerun the selection, and the shortcut lives
// on the proxy, so it survives the switch.
class Action : public Command
{
    Q_OBJECT

public:
    explicit Action(Id id, QObject* parent = nullptr);

    void setDefaultKeySequence(const QKeySequence& key) override;
    QKeySequence defaultKeySequence() const override;
    QKeySequence keySequence() const override;
    void setDescription(const QString& text) override;
    QString description() const override;
    Id id() const override;
    QAction* action() const override;
    Context context() const override;
    void setAttribute(Attribute attribute) override;
    void removeAttribute(Attribute attribute) override;
    bool hasAttribute(Attribute attribute) const override;
    bool isActive() const override;
    void setKeySequence(const QKeySequence& key) override;
    QString textWithShortcut(const QString& text) const override;

    void setCurrentContext(const Context& context);
    // An empty context registers the action under the global id, which is found only if the
    // applied context contains that id.
    void addContextAction(QAction* action, const Context& context);

private:
    void updateActiveState();
    static bool isProxyAttribute(Attribute attribute);

    // The last applied context, kept so that a later registration can be resolved against it.
    Context m_context;
    uint32_t m_attributes = 0;
    Id m_id;
    QKeySequence m_defaultKey;
    QString m_description;
    // Turns true at the first setKeySequence and is not reset.
    bool m_keyInitialized = false;
    Utils::ProxyAction* m_proxy;
    QMap<Id, QPointer<QAction>> m_contextActions; // a deleted action reads as null
    // The last announced state; activeStateChanged fires only when it flips.
    bool m_active = false;
};

} // namespace Core::Internal
