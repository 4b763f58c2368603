// The Command mode's name, icon, priority, id, context and widget.
// Not the mode manager that places it.
#include "command/commandmode.h"

#include "command/commandpage.h"
#include "common/appconstants.h"
#include "framework/objectregistry.h"

namespace {

constexpr int COMMAND_MODE_PRIORITY = 100; // first on the mode selector

} // namespace

CommandMode::CommandMode(QObject* parent) : Core::IMode(parent)
{
    setObjectName(QStringLiteral("CommandMode"));
    setDisplayName(tr("Command"));
    setIcon(modeIcon(DesktopMode::Command));
    setPriority(COMMAND_MODE_PRIORITY);
    setId("Command");
    setContext(Core::Context("Core.CommandMode"));
    setWidget(registeredObject<CommandPage>());
}
