// The embedding interface's desktop entries: the source folder of "#includedir" in compiled text,
// and the graph-save and viewer hooks behind plotsave and showpqg.
#include "progs_fixture.h"

#include <string>

namespace {

struct DesktopHooks : HostWorkspace {};

// The last hook call as one line of text. Both recording hooks overwrite it, so a test compares it
// right after the statement that triggers the hook.
std::string savedCall;
// The parameters stand in the order the hook receives them, the second element of the size before
// the first. The trailing buffer and its size are ignored, and 0 reports success.
int32_t recordSave(const char* file, double second, double first, int32_t unit, int32_t dpi, char*, int32_t) {
    savedCall = std::string(file) + " " + std::to_string(int(second)) + " " + std::to_string(int(first)) + " " +
                std::to_string(unit) + " " + std::to_string(dpi);
    return 0;
}
int32_t recordView(const char* file, const char* options) {
    savedCall = std::string(file) + "|" + options;
    return 0;
}

TEST_F(DesktopHooks, SourceFolderIsWhereIncludedirLooksForText) {
    const std::string dir = makeTestFolder("srcfolder");
    writeWholeFile(dir + "incl_piece.v", "incl_value = 42;\n");
    ASSERT_EQ(ORVEX_SetSourceFolder(wh, dir.c_str()), 0);
    EXPECT_EQ(run("#includedir\n"), 0) << lastRunErrors; // the folder joins the source path
    EXPECT_EQ(run("run incl_piece.v;"), 0) << lastRunErrors;
    EXPECT_EQ(global("incl_value"), 42);
    // A path of exactly ORVEX_PATH_LEN characters is already too long.
    EXPECT_EQ(ORVEX_SetSourceFolder(wh, std::string(ORVEX_PATH_LEN, 'x').c_str()), 486);
    EXPECT_EQ(ORVEX_SetSourceFolder(nullptr, ""), 495);
    EXPECT_EQ(ORVEX_SetSourceFolder(wh, ""), 0);
}

TEST_F(DesktopHooks, PlotsaveHandsSecondThenFirstElement) {
    ORVEX_SetGraphSaveHook(recordSave);
    EXPECT_EQ(run("plotsave(\"g.png\", 10|8, 2, 300);"), 0);
    // The size 10|8 has first element 10 and second element 8, so the recorded text reads 8 10.
    EXPECT_EQ(savedCall, "g.png 8 10 2 300");
    EXPECT_EQ(run("plotsave(\"h.png\", 3|4);"), 0);
    // The unit and resolution left out of the statement arrive as zeros.
    EXPECT_EQ(savedCall, "h.png 4 3 0 0");
    // The setter takes no workspace handle, so the hook is cleared by hand and later tests do not
    // reach recordSave.
    ORVEX_SetGraphSaveHook(nullptr);
}

TEST_F(DesktopHooks, ShowpqgHandsItsTwoStrings) {
    ORVEX_SetViewerHook(recordView);
    EXPECT_EQ(run("showpqg(\"a.tkf\", \"tkfview m\");"), 0);
    EXPECT_EQ(savedCall, "a.tkf|tkfview m");
    ORVEX_SetViewerHook(nullptr);
}

} // namespace
