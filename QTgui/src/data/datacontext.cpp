// The data page's view of the interpreter: the session, the main workspace and the idle test.
// Not the executor (execution/commandaction.h).
#include "data/datacontext.h"

#include "common/guiutils.h"
#include "execution/commandaction.h"
#include "execution/hostinterfaces.h"
#include "framework/objectregistry.h"

#include <memory>

SymbolContext desktopSymbolContext()
{
    return SymbolContext{CommandAction::instance()->debugSession, mainWorkspace()};
}

SymbolData* openShownSymbol(const QString& path, const QString& frameProcedure)
{
    if (frameProcedure.isEmpty()) return openSymbolByName(desktopSymbolContext(), path);
    auto* debugger = registeredInterface<DebugPageInterface>();
    std::unique_ptr<SymbolData> local(debugger ? debugger->localSymbolData(path) : nullptr);
    if (!local || local->frameProcedure != frameProcedure) return nullptr;
    return local.release();
}

bool interpreterIdle() { return CommandAction::instance()->mode() == OrvexIdle; }
