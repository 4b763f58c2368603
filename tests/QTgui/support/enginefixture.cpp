// The shared engine start of the desktop tests that scan source text.
// Not a test of its own.
#include "enginefixture.h"

#include "common/guiutils.h"
#include "pkgfixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

WorkspaceHandle* startedMainWorkspace()
{
    static WorkspaceHandle* ws = [] {
        // Removed at exit. The workspace lives as long as the process and may be freed by no
        // one: its temporary files (the used-files list) go into the home copy.
        static TempHome home;
        QDir(home.path()).mkdir(QStringLiteral("tmp"));
        QFile cfg(home.file(QStringLiteral("orvex.cfg")));
        if (cfg.open(QIODevice::Append)) // a later line replaces the home's own setting
            cfg.write("\ntmp_path = " + home.file(QStringLiteral("tmp/")).toLocal8Bit() + "\n");
        cfg.close();
        ORVEX_GlobalInit();
        ORVEX_SetHome(home.path().toLocal8Bit().constData());
        EXPECT_EQ(ORVEX_Initialize(), 0);
        WorkspaceHandle* w = ORVEX_CreateWorkspace("main");
        setMainWorkspace(w);
        return w;
    }();
    return ws;
}
