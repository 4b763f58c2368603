// Core::IMode: the context object describing one mode of the mode selector.
// Not the mode manager: placing and switching modes belongs there.
#pragma once

#include "framework/icontext.h"

#include <QIcon>
#include <QMenu>

namespace Core {

class IMode : public IContext
{
    Q_OBJECT
    Q_PROPERTY(bool enabled READ isEnabled WRITE setEnabled)

public:
    explicit IMode(QObject* parent = nullptr);
    ~IMode() override;

    QString displayName() const { return m_displayName; }
    QIcon icon() const { return m_icon; }
    QMenu* menu() const { return m_menu; }
    int priority() const { return m_priority; }
    Id id() const { return m_id; }
    bool isEnabled() const { return m_enabled; }

    void setDisplayName(const QString& name) { m_displayName = name; }
    void setIcon(const QIcon& icon) { m_icon = icon; }
    void setMenu(QMenu* menu) { m_menu = menu; } // the mode deletes it
    void setPriority(int priority) { m_priority = priority; }
    void setId(Id id) { m_id = id; }
    void setEnabled(bool enabled);

signals:
    void enabledStateChanged(bool enabled);

private:
    QString m_displayName;
    QIcon m_icon;
    QMenu* m_menu = nullptr;
    int m_priority = -1; // higher priorities stand first on the mode selector
    Id m_id;
    bool m_enabled = true;
};

} // namespace Core
