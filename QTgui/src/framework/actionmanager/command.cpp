// The command of one action id: proxy, key sequences, attributes and the context walk.
// Not the owner of the registered actions: their creators keep them.
#include "framework/actionmanager/command_p.h"

#include "framework/coreconstants.h"
#include "framework/utils/mnemonics.h"

namespace Core::Internal {

// The proxy's changed signal drives the active state, so enabling, hiding or retargeting the proxy
// reaches activeStateChanged without a call from outside.
Action::Action(Id id, QObject* parent) : Command(parent), m_id(id), m_proxy(new Utils::ProxyAction(this))
{
    m_proxy->setShowShortcutInToolTip(true);
    connect(m_proxy, &QAction::changed, this, &Action::updateActiveState);
}

void Action::setDefaultKeySequence(const QKeySequence& key)
{
    // The default takes effect only while no sequence has been set: after setKeySequence(Ctrl+D),
    // a default of Ctrl+S is recorded below but Ctrl+D stays on the proxy.
    if (!m_keyInitialized)
        setKeySequence(key);
    m_defaultKey = key;
}

QKeySequence Action::defaultKeySequence() const { return m_defaultKey; }

QKeySequence Action::keySequence() const { return m_proxy->shortcut(); }

void Action::setDescription(const QString& text) { m_description = text; }

QString Action::description() const
{
    // An explicit description wins, then the proxy's text without its mnemonic marks, then the id,
    // so the proxy text may change the result as contexts switch.
    if (!m_description.isEmpty())
        return m_description;
    const QString text = Utils::stripMnemonics(m_proxy->text());
    return text.isEmpty() ? m_id.toString() : text;
}

Id Action::id() const { return m_id; }

QAction* Action::action() const { return m_proxy; }

Context Action::context() const { return m_context; }

bool Action::isProxyAttribute(Attribute attribute)
{
    return attribute == HideWithoutAction || attribute == FollowText || attribute == FollowIcon;
}

void Action::setAttribute(Attribute attribute)
{
    m_attributes |= uint32_t(attribute);
    // The bit value is cast unchanged, so the flags here and in Utils::ProxyAction must keep equal
    // numbers.
    if (isProxyAttribute(attribute))
        m_proxy->setAttribute(Utils::ProxyAction::Attribute(attribute));
}

void Action::removeAttribute(Attribute attribute)
{
    m_attributes &= ~uint32_t(attribute);
    if (isProxyAttribute(attribute))
        m_proxy->removeAttribute(Utils::ProxyAction::Attribute(attribute));
}

bool Action::hasAttribute(Attribute attribute) const { return (uint32_t(attribute) & m_attributes) != 0; }

bool Action::isActive() const { return m_active; }

void Action::setKeySequence(const QKeySequence& key)
{
    // Set even for an empty key, so a deliberately cleared shortcut is not refilled by a later
    // default.
    m_keyInitialized = true;
    m_proxy->setShortcut(key);
    emit keySequenceChanged();
}

QString Action::textWithShortcut(const QString& text) const
{
    return Utils::ProxyAction::toolTipWithShortcut(text, keySequence());
}

void Action::setCurrentContext(const Context& context)
{
    m_context = context;
    QAction* current = nullptr;
    for (Id id : context) {
        // The first id with a live action wins: for context (A, B) with an action only under B,
        // B's is taken. A deleted action reads as null and the walk goes on.
        if (QAction* candidate = m_contextActions.value(id)) {
            current = candidate;
            break;
        }
    }
    m_proxy->setAction(current);
    updateActiveState();
}

void Action::addContextAction(QAction* action, const Context& context)
{
    if (action->menuRole() == QAction::TextHeuristicRole)
        action->setMenuRole(QAction::NoRole);
    // Only the first registered action seeds the proxy, and this must be tested before the inserts
    // below.
    if (m_contextActions.isEmpty())
        m_proxy->initializeFrom(action);
    if (context.isEmpty()) {
        m_contextActions.insert(Id(Constants::C_GLOBAL), action);
    } else {
        // One action may serve several ids; a second registration under the same id replaces the
        // first.
        for (Id id : context)
            m_contextActions.insert(id, action);
    }
    // Repeats the walk, since the new action may match the context already applied.
    setCurrentContext(m_context);
}

void Action::updateActiveState()
{
    const bool active = m_proxy->isEnabled() && m_proxy->isVisible() && !m_proxy->isSeparator();
    if (active == m_active)
        return;
    // Stored before the signal, so a slot that asks isActive() sees the new value.
    m_active = active;
    emit activeStateChanged();
}

} // namespace Core::Internal
