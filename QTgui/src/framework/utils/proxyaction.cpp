// The proxy action: mirrors its target's state, forwards its triggering, shows the shortcut.
// Not the owner of the target: a destroyed target simply reads as none.
#include "framework/utils/proxyaction.h"

namespace Utils {

// Stands in for another action: the target's state is copied into this one, and this one's
// triggering and checking are passed back to the target. setAction swaps the target, and changes
// the target reports later arrive through a queued call that copies again. Each copy first cuts
// the links to the target and restores them afterwards, so copied values do not echo back. The
// plain tool tip is kept apart from the displayed one, which is rebuilt from it.
ProxyAction::ProxyAction(QObject* parent) : QAction(parent)
{
    connect(this, &QAction::changed, this, &ProxyAction::refreshToolTip);
    refreshState();
}

void ProxyAction::setAction(QAction* action)
{
    if (m_target == action)
        return;
    disconnectTarget();
    m_target = action;
    connectTarget();
    refreshState();
    emit currentActionChanged(action);
}

QAction* ProxyAction::targetAction() const { return m_target; }

// Copies the presentation whatever the Follow attributes say, plus checkability, but not the
// checked, enabled or visible state. The action does not become the target.
void ProxyAction::initializeFrom(QAction* action) { refreshFromTarget(action, true); }

void ProxyAction::setAttribute(Attribute attribute)
{
    m_attributes |= attribute;
    refreshState();
}

void ProxyAction::removeAttribute(Attribute attribute)
{
    m_attributes &= ~Attributes(attribute);
    refreshState();
}

bool ProxyAction::hasAttribute(Attribute attribute) const { return m_attributes & attribute; }

void ProxyAction::setShowShortcutInToolTip(bool show)
{
    m_showShortcut = show;
    refreshToolTip();
}

bool ProxyAction::shortcutVisibleInToolTip() const { return m_showShortcut; }

void ProxyAction::connectTarget()
{
    if (!m_target)
        return;
    // Queued, so a run of setter calls on the target is over before the copy is made; the slot
    // then reads whichever target is set at that moment.
    connect(m_target, &QAction::changed, this, &ProxyAction::onTargetChanged, Qt::QueuedConnection);
    // Emits the target's signal without calling its trigger(), so the target does not toggle
    // itself; the next connection passes the checked state on.
    connect(this, &QAction::triggered, m_target, &QAction::triggered);
    connect(this, &QAction::toggled, m_target, &QAction::setChecked);
}

void ProxyAction::disconnectTarget()
{
    if (!m_target)
        return;
    disconnect(m_target, &QAction::changed, this, &ProxyAction::onTargetChanged);
    disconnect(this, &QAction::triggered, m_target, &QAction::triggered);
    disconnect(this, &QAction::toggled, m_target, &QAction::setChecked);
}

void ProxyAction::onTargetChanged() { refreshFromTarget(m_target, false); }

void ProxyAction::refreshState()
{
    if (m_target) {
        refreshFromTarget(m_target, false);
        return;
    }
    if (hasAttribute(HideWithoutAction))
        setVisible(false);
    setEnabled(false);
}

void ProxyAction::refreshFromTarget(QAction* action, bool initialize)
{
    if (!action)
        return;
    disconnectTarget();
    disconnect(this, &QAction::changed, this, &ProxyAction::refreshToolTip);
    copyPresentation(action, initialize);
    setCheckable(action->isCheckable());
    if (!initialize) {
        setChecked(action->isChecked());
        setEnabled(action->isEnabled());
        setVisible(action->isVisible());
    }
    connectTarget();
    connect(this, &QAction::changed, this, &ProxyAction::refreshToolTip);
}

void ProxyAction::copyPresentation(QAction* action, bool initialize)
{
    if (initialize) {
        setSeparator(action->isSeparator());
        setMenuRole(action->menuRole());
    }
    if (initialize || hasAttribute(FollowIcon)) {
        setIcon(action->icon());
        setIconText(action->iconText());
        setIconVisibleInMenu(action->isIconVisibleInMenu());
    }
    if (initialize || hasAttribute(FollowText)) {
        setText(action->text());
        m_toolTip = action->toolTip();
        refreshToolTip();
        setStatusTip(action->statusTip());
        setWhatsThis(action->whatsThis());
    }
}

void ProxyAction::refreshToolTip()
{
    if (m_rebuildingToolTip)
        return;
    // setToolTip emits changed, which can lead back here; the flag ends that loop. Starting from
    // m_toolTip keeps shortcuts from piling up: "Step In" with F8 gets one F8, however often this
    // runs.
    m_rebuildingToolTip = true;
    const QKeySequence key = shortcut();
    setToolTip(m_showShortcut && !key.isEmpty() ? toolTipWithShortcut(m_toolTip, key) : m_toolTip);
    m_rebuildingToolTip = false;
}

QString ProxyAction::toolTipWithShortcut(const QString& text, const QKeySequence& shortcut)
{
    QString tip = text;
    // "Find && Replace" is shown as "Find & Replace".
    tip.replace(QLatin1String("&&"), QLatin1String("&"));
    return QStringLiteral("%1 <span style=\"color: gray; font-size: small\">%2</span>")
        .arg(tip, shortcut.toString(QKeySequence::NativeText));
}

} // namespace Utils
