// The data page's view of the interpreter: the session, the main workspace and the idle test.
// Not the executor (execution/commandaction.h).
#include "data/datacontext.h"

#include "common/guiutils.h"
#include "execution/commandaction.h"

SymbolContext desktopSymbolContext()
{
    return SymbolContext{CommandAction::instance()->debugSession, mainWorkspace()};
}

bool interpreterIdle() { return CommandAction::instance()->mode() == OrvexIdle; }
