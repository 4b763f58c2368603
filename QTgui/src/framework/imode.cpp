// Core::IMode: the enabled flag that signals only on a change, and the owned menu.
// Not a page: each page's mode subclass fills the fields.
#include "framework/imode.h"

namespace Core {

IMode::IMode(QObject* parent) : IContext(parent) {}

IMode::~IMode() { delete m_menu; }

void IMode::setEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    emit enabledStateChanged(enabled);
}

} // namespace Core
