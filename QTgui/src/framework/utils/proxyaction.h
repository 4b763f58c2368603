// The action that menus, tool bars and shortcuts hold while the action doing the work changes.
// Not a registry of actions: the action manager chooses the target, this class only mirrors it.
#pragma once

#include <QAction>
#include <QKeySequence>
#include <QPointer>

namespace Utils {

class ProxyAction : public QAction
{
    Q_OBJECT

public:
    enum Attribute {
        HideWithoutAction = 0x01, // hidden while there is no target
        FollowText = 0x02,        // text, tool tip, status tip and what's-this follow the target
        FollowIcon = 0x04         // icon, icon text and icon-in-menu follow the target
    };
    Q_DECLARE_FLAGS(Attributes, Attribute)

    explicit ProxyAction(QObject* parent = nullptr);

    void setAction(QAction* action);
    QAction* targetAction() const;
    void initializeFrom(QAction* action);

    void setAttribute(Attribute attribute);
    void removeAttribute(Attribute attribute);
    bool hasAttribute(Attribute attribute) const;

    void setShowShortcutInToolTip(bool show);
    bool shortcutVisibleInToolTip() const;

    static QString toolTipWithShortcut(const QString& text, const QKeySequence& shortcut);

signals:
    void currentActionChanged(QAction* action);

private:
    void connectTarget();
    void disconnectTarget();
    void onTargetChanged();
    void refreshState();
    void refreshFromTarget(QAction* action, bool initialize);
    void refreshToolTip();
    void copyPresentation(QAction* action, bool initialize);

    QPointer<QAction> m_target;
    Attributes m_attributes;
    bool m_showShortcut = false;
    QString m_toolTip;
    bool m_rebuildingToolTip = false;
};

} // namespace Utils

Q_DECLARE_OPERATORS_FOR_FLAGS(Utils::ProxyAction::Attributes)
