// Requests 1001 and 1002 through the host functions: the viewer's arguments, the Mesa folder,
// the exit code of a viewer waited for, and missing layout or macro files.
#include <cstdlib>

#include "bridgefixture.h"

namespace {

using Launch = BridgeTest;

const std::vector<std::string> CLOSING{"-nobanner", "-alternatetitle", "ORVEXplot"};

std::vector<std::string> joined(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST_F(Launch, MacroRequestWithAnEmptyMacroGivesTheHomeAndTheClosingOptions) {
    std::string home = makeViewerHome(0);
    char message[BRG_MESSAGE_LEN];
    EXPECT_EQ(ORVEXplot(home.c_str(), "", 1, 0, message, 0), 0);
    EXPECT_STREQ(message, "");
    EXPECT_EQ(viewerArgs(), joined({"-h", home}, CLOSING));
}

TEST_F(Launch, MacroFileComesAfterDashP) {
    std::string home = makeViewerHome(0);
    write("run.mcr", "#!MC 1410\n");
    char message[BRG_MESSAGE_LEN];
    EXPECT_EQ(ORVEXplot(home.c_str(), path("run.mcr").c_str(), 1, 0, message, 0), 0);
    EXPECT_EQ(viewerArgs(), joined({"-h", home, "-p", path("run.mcr")}, CLOSING));
}

TEST_F(Launch, LayoutRequestGivesLayoutThenDataInOrder) {
    std::string home = makeViewerHome(0);
    write("view.lay", "layout");
    char message[BRG_MESSAGE_LEN];
    EXPECT_EQ(ORVEXplotOpenLayoutFile(home.c_str(), path("view.lay").c_str(), "data.plt", 1, 0, message, 0), 0);
    EXPECT_EQ(viewerArgs(), joined({"-h", home, path("view.lay"), "data.plt"}, CLOSING));
}

TEST_F(Launch, MesaFolderAddsMesaBeforeNobanner) {
    std::string home = makeViewerHome(0, true);
    char message[BRG_MESSAGE_LEN];
    EXPECT_EQ(ORVEXplot(home.c_str(), "", 1, 0, message, 0), 0);
    EXPECT_EQ(viewerArgs(), joined({"-h", home, "-mesa"}, CLOSING));
}

// Status and message of the reply, one line per case.
struct ViewerCase {
    const char* name;
    int viewerExit;
    bool wait;
    bool withLayout;      // request 1002 with a layout file that does not exist
    bool withMacro;       // request 1001 with a macro file that does not exist
    int32_t status;
    const char* message;
    bool viewerStarted;
};

TEST_F(Launch, ViewerStatusTable) {
    const ViewerCase cases[] = {
        {"waited viewer exits 3", 3, true, false, false, 8, "", true},
        {"waited viewer exits 0", 0, true, false, false, 0, "", true},
        {"missing layout file", 0, true, true, false, 1,
         "ORVEXplotOpenLayoutFile: Unable to open Tecplot layout file 'none.lay'", false},
        {"missing macro file", 0, true, false, true, 3,
         "ORVEXplot: Unable to open Tecplot macro file 'none.mcr'", false},
        // Last: the viewer may start after the reply, and reads its script then.
        {"viewer not waited for", 3, false, false, false, 0, "", true},
    };
    for (const ViewerCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::remove(path("viewer.args").c_str());
        std::string home = makeViewerHome(c.viewerExit, false, c.wait);
        char message[BRG_MESSAGE_LEN];
        int32_t rc = c.withLayout ? ORVEXplotOpenLayoutFile(home.c_str(), "none.lay", "d.plt", c.wait, 0, message, 0)
                                  : ORVEXplot(home.c_str(), c.withMacro ? "none.mcr" : "", c.wait, 0, message, 0);
        EXPECT_EQ(rc, c.status);
        EXPECT_STREQ(message, c.message);
        if (c.wait) {
            EXPECT_EQ(exists("viewer.args"), c.viewerStarted);
        }
    }
}

TEST_F(Launch, MissingViewerGivesStatusEight) {
    char message[BRG_MESSAGE_LEN];
    EXPECT_EQ(ORVEXplot(path("nohome").c_str(), "", 0, 0, message, 0), 8);
}

TEST_F(Launch, ViewerProgramCanBeConfigured) {
    std::string home = makeViewerHome(0);
    setenv("ORVEX_TECPLOT_VIEWER", (home + "/bin/tecplot").c_str(), 1);
    char message[BRG_MESSAGE_LEN];
    EXPECT_EQ(ORVEXplot(path("elsewhere").c_str(), "", 1, 0, message, 0), 0);
    EXPECT_EQ(viewerArgs(), joined({"-h", path("elsewhere")}, CLOSING));
}

} // namespace
