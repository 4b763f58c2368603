// The shared engine start of the desktop tests that scan source text.
// Not a test of its own.
#include "enginefixture.h"

#include "common/guiutils.h"
#include "pkgfixture.h"

#include <gtest/gtest.h>

namespace {

// The engine on a home copy, its main workspace freed at exit (with the workspace's files in the
// temporary folder) before the home copy is removed.
struct StartedEngine {
    TempHome home;
    WorkspaceHandle* ws = nullptr;

    StartedEngine()
    {
        ORVEX_GlobalInit();
        ORVEX_SetHome(home.path().toLocal8Bit().constData());
        EXPECT_EQ(ORVEX_Initialize(), 0);
        ws = ORVEX_CreateWorkspace("main");
        setMainWorkspace(ws);
    }
    ~StartedEngine()
    {
        setMainWorkspace(nullptr);
        if (ws)
            ORVEX_FreeWorkspace(ws);
    }
};

} // namespace

WorkspaceHandle* startedMainWorkspace()
{
    static StartedEngine engine;
    return engine.ws;
}
