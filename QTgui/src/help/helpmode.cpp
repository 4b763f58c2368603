// The Help mode's name, icon, priority, id, context and widget.
// Not the mode manager that places it.
#include "help/helpmode.h"

#include "common/appconstants.h"
#include "framework/objectregistry.h"
#include "help/helppage.h"

namespace {

constexpr int HELP_MODE_PRIORITY = 70;

} // namespace

HelpMode::HelpMode(QObject* parent) : Core::IMode(parent)
{
    setObjectName(QStringLiteral("HelpMode"));
    setDisplayName(tr("Help"));
    setIcon(modeIcon(DesktopMode::Help));
    setPriority(HELP_MODE_PRIORITY);
    setId("Help");
    setContext(Core::Context("Core.HelpMode"));
    setWidget(registeredObject<HelpPage>());
}
