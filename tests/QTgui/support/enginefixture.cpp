// The shared engine start of the desktop tests that scan source text.
// Not a test of its own.
#include "enginefixture.h"

#include "common/guiutils.h"
#include "pkgfixture.h"

#include <gtest/gtest.h>

WorkspaceHandle* startedMainWorkspace()
{
    static WorkspaceHandle* ws = [] {
        static TempHome home;
        ORVEX_GlobalInit();
        ORVEX_SetHome(home.path().toLocal8Bit().constData());
        EXPECT_EQ(ORVEX_Initialize(), 0);
        WorkspaceHandle* w = ORVEX_CreateWorkspace("main");
        setMainWorkspace(w);
        return w;
    }();
    return ws;
}
