// The Command mode's name, icon, priority, id, context and widget.
// Not the mode manager that places it.
#include "execution/commandmode.h"

#include "app/objectregistry.h"
#include "execution/commandpage.h"
#include "qtc/utils/themedicon.h"

namespace {

constexpr int COMMAND_MODE_PRIORITY = 100; // first on the mode selector
constexpr int TOOL_BAR_STYLE = Utils::ThemedIcon::Tinted | Utils::ThemedIcon::Shadowed | Utils::ThemedIcon::CutOutline;

} // namespace

CommandMode::CommandMode(QObject* parent) : Core::IMode(parent)
{
    setObjectName(QStringLiteral("CommandMode"));
    setDisplayName(tr("Command"));
    const QString image = QStringLiteral(":/images/command.png");
    const Utils::ThemedIcon classic(image);
    const Utils::ThemedIcon flat({{image, Utils::Theme::IconsBaseColor}}, TOOL_BAR_STYLE);
    const Utils::ThemedIcon flatActive({{image, Utils::Theme::IconsModeCommandActiveColor}}, TOOL_BAR_STYLE);
    setIcon(Utils::createModeIcon(classic, flat, flatActive));
    setPriority(COMMAND_MODE_PRIORITY);
    setId("Command");
    setContext(Core::Context("Core.CommandMode"));
    setWidget(registeredObject<CommandPage>());
}
