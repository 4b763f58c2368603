// The Help mode's name, icon, priority, id, context and widget.
// Not the mode manager that places it.
#include "projecttools/helpmode.h"

#include "app/appconstants.h"
#include "app/objectregistry.h"
#include "projecttools/helppage.h"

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
