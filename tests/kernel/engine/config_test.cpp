// The configuration file reader, through workspace creation: line forms, comments,
// continuations, every value form, name references and their failures.
#include <cstdlib>
#include <functional>
#include <string>

#include <gtest/gtest.h>
#include <strings.h>
#include <unistd.h>

#include "engine/configfile.h"
#include "engine/orvex.h"
#include "state/workspace.h"
#include "engine_test_env.h"

namespace {
const std::string HOME = "/cfg/home/";

// One creation attempt and what it left behind. The handle is null when creation failed, otherwise
// the caller must free it, and the log text covers this attempt alone.
struct Created {
    WorkspaceHandle* wh;
    int32_t error;
    std::string logAdded;
};

// Creates a workspace whose orvex.cfg holds `text` (read through ORVEX25_CFG).
Created createWithConfig(const std::string& text, const std::string& home = HOME) {
    std::string folder = makeTestFolder("cfg");
    writeWholeFile(folder + "orvex.cfg", text);
    // The path must end in a separator up to here, because the file name was appended to it
    // directly.
    folder.pop_back(); // ORVEX25_CFG without its trailing separator
    setenv("ORVEX25_CFG", folder.c_str(), 1);
    // Set on every call, so a home folder passed by an earlier call cannot carry over into a case
    // that relies on the default.
    ORVEX_SetHome(home.c_str());
    // The length of the log before creation marks where the new text starts. This relies on the
    // log only growing: if it became shorter, substr would throw.
    std::string before = readWholeFile(engineLogPath());
    // Clears any error left by an earlier case, so the number read after creation belongs to this
    // attempt.
    ORVEX_SetError(0);
    WorkspaceHandle* wh = ORVEX_CreateWorkspace("cfg");
    Created c{wh, ORVEX_GetError(), readWholeFile(engineLogPath()).substr(before.size())};
    // The variable is process-wide. Left set, it would still name this folder for workspaces
    // created later by other means.
    unsetenv("ORVEX25_CFG");
    return c;
}

// One row of a table run by runCases. The check is called only when error is 0, so rows that
// expect a failure pass nullptr for it, while a row that expects success must supply one.
struct ConfigCase {
    const char* name;
    std::string text;
    int32_t error; // 0: the workspace is created
    std::function<void(const Workspace&)> check;
    const char* logHas; // text the engine log must receive, or null for no line at all
};

// The current folder with a trailing slash, the form in which tmpPath is compared when the
// configured folder does not exist.
std::string cwdSlash() {
    char buf[1024];
    return std::string(getcwd(buf, sizeof buf)) + "/";
}

// Supplies the environment that the references in the configuration texts resolve against, and the
// loop that runs a table of cases. Each case gets its own folder and workspace, so rows do not
// depend on one another.
struct ConfigFixture : ::testing::Test {
    void SetUp() override {
        setenv("CFG_TEST_DIR", "/from/env", 1);
        // Gives $(PACKAGEDIR) a value before any PACKAGEDIR line of the file has been read, so a
        // test can tell the two sources apart.
        setenv("PACKAGEDIR", "/env/pkg", 1);
        // Each expansion leaves one reference in place: x$(CFG_LOOP) becomes xx$(CFG_LOOP), and so
        // on. Only a limit in the reader can end it.
        setenv("CFG_LOOP", "x$(CFG_LOOP)", 1);
        // Each expansion turns one reference into two, so the text grows much faster than with
        // CFG_LOOP.
        setenv("CFG_DOUBLE", "$(CFG_DOUBLE)$(CFG_DOUBLE)", 1);
        unsetenv("CFG_UNDEFINED");
        // A key in the environment of whoever runs the tests could otherwise end up in the
        // workspaces created here.
        unsetenv("ORVEX_FRED_API_KEY");
    }
    void TearDown() override {
        for (const char* v : {"CFG_TEST_DIR", "PACKAGEDIR", "CFG_LOOP", "CFG_DOUBLE"}) unsetenv(v);
    }
    // Runs the rows in order, with the row's name attached to any failure. A null handle where
    // success was expected returns from this function at once, so the rows after it are not run.
    // The other mismatches are recorded and the loop goes on.
    void runCases(const ConfigCase* cases, size_t n) {
        for (size_t i = 0; i < n; ++i) {
            const ConfigCase& c = cases[i];
            SCOPED_TRACE(c.name);
            Created r = createWithConfig(c.text);
            if (c.error) {
                EXPECT_EQ(r.wh, nullptr);
                EXPECT_EQ(r.error, c.error);
            } else {
                ASSERT_NE(r.wh, nullptr) << r.logAdded;
                c.check(*r.wh->body->ws);
            }
            if (c.logHas) {
                EXPECT_NE(r.logAdded.find(c.logHas), std::string::npos) << r.logAdded;
            } else if (!c.error) {
                // A successful case without an expected text must leave the log unchanged, which
                // catches stray warnings. A failing case without one has its log left unchecked.
                EXPECT_EQ(r.logAdded, "");
            }
            ORVEX_FreeWorkspace(r.wh);
        }
    }
};
} // namespace

// Pins the layout of the key table: CFG_KEY_COUNT keys, followed by the variable name and the file
// name. The fixed positions 0, 40 and 73 make the test fail when a key is inserted or removed
// ahead of them.
TEST(ConfigKeys, TableHoldsTheKeysInOrderThenTheTwoNames) {
    EXPECT_STREQ(configKeyTable[0], "src_path");
    EXPECT_STREQ(configKeyTable[40], "maxglobals");
    EXPECT_STREQ(configKeyTable[73], "PACKAGEDIR");
    EXPECT_STREQ(configKeyTable[CFG_KEY_COUNT - 1], "fred_api_key");
    EXPECT_STREQ(configKeyTable[CFG_KEY_COUNT], "ORVEX25_CFG");
    EXPECT_STREQ(configKeyTable[CFG_KEY_COUNT + 1], "orvex.cfg");
    // Keys are matched without regard to case, so two entries differing only in case would be
    // ambiguous. Each pair is compared once, and the two names after the keys are left out.
    for (int i = 0; i < CFG_KEY_COUNT; ++i)
        for (int j = i + 1; j < CFG_KEY_COUNT; ++j)
            EXPECT_NE(strcasecmp(configKeyTable[i], configKeyTable[j]), 0) << configKeyTable[i];
}

TEST_F(ConfigFixture, LineForms) {
    // Other cases show the width staying at 80 when no valid value is given, so 132 proves that
    // the line was understood.
    auto width132 = [](const Workspace& ws) { EXPECT_EQ(ws.lpWidth, 132); };
    // Continuations are joined before comments are cut. In "13\", an empty line and "2\", the
    // empty line adds nothing and the last backslash is dropped, which gives 132. In "/x # c \"
    // followed by "/more", the second line becomes part of the comment, so only /x remains. A NUL
    // ends the value but not the file: the lpwidth line after it is still read.
    const ConfigCase cases[] = {
        {"blank separator, key in capitals", "LPWIDTH 132\n", 0, width132, nullptr},
        {"one equals sign", "lpwidth=132\n", 0, width132, nullptr},
        {"two equals signs with blanks", "lpwidth == 132\n", 0, width132, nullptr},
        {"tab", "\tlpwidth\t132\n", 0, width132, nullptr},
        {"CR LF, no final line end", "screen = off\r\nlpwidth = 132", 0,
         [](const Workspace& ws) { EXPECT_EQ(ws.lpWidth, 132); EXPECT_EQ(ws.screenOn, 0); }, nullptr},
        {"last line ends with a backslash", "screen = off\nlpwidth = 13\\\n\n2\\", 0,
         [](const Workspace& ws) { EXPECT_EQ(ws.lpWidth, 132); EXPECT_EQ(ws.screenOn, 0); }, nullptr},
        {"comment after value and comment-only line", "# only a comment\nlib_path = /a/b   # why\n", 0,
         [](const Workspace& ws) { EXPECT_STREQ(ws.libPath, "/a/b"); }, nullptr},
        {"path cut at #", "lib_path = /a#b\n", 0, [](const Workspace& ws) { EXPECT_STREQ(ws.libPath, "/a"); },
         nullptr},
        {"continued line loses everything after #", "lib_path = /x # c \\\n/more\nlpwidth 132\n", 0,
         [](const Workspace& ws) { EXPECT_STREQ(ws.libPath, "/x"); EXPECT_EQ(ws.lpWidth, 132); }, nullptr},
        {"unknown and ignored keys write nothing", "no_such_key = 1\ntab_size = 4\n", 0,
         [](const Workspace& ws) { EXPECT_EQ(ws.lpWidth, 80); }, nullptr},
        {"value ends at a NUL", std::string("lib_path = /a") + '\0' + "/b\nlpwidth 132\n", 0,
         [](const Workspace& ws) { EXPECT_STREQ(ws.libPath, "/a"); EXPECT_EQ(ws.lpWidth, 132); }, nullptr},
        {"ORVEXDIR emptied by a NUL keeps the home folder", std::string("ORVEXDIR = ") + '\0' + "/x\n", 0,
         [](const Workspace& ws) { EXPECT_STREQ(ws.homeDir, "/cfg/home/"); }, nullptr},
    };
    runCases(cases, std::size(cases));
}

TEST_F(ConfigFixture, ValueForms) {
    // A bad value does not stop creation: lpwidth keeps its 80 and the log gets a line. Some
    // results are easy to misread. For on/off keys "none" counts as on and "yes" as off.
    // "dat_fmt_version 92" is read from the "2" and gives 96, while "v92" gives 92. autoloadState
    // is 2 for autoload alone, 1 with autodelete added and 0 for autodelete alone. The policy
    // check compares the whole word, so 0x5 also proves that the key set to off left its bit
    // clear.
    const ConfigCase cases[] = {
        {"lpwidth too large keeps 80", "lpwidth 300\n", 0, [](const Workspace& ws) { EXPECT_EQ(ws.lpWidth, 80); },
         "Invalid value for 'lpwidth' in configuration file, ignored."},
        {"lpwidth negative keeps 80", "lpwidth -1\n", 0, [](const Workspace& ws) { EXPECT_EQ(ws.lpWidth, 80); },
         "Invalid value for 'lpwidth'"},
        {"on/off: none is on", "screen none\n", 0, [](const Workspace& ws) { EXPECT_EQ(ws.screenOn, 1); }, nullptr},
        {"on/off: yes is off", "line_numbers yes\n", 0, [](const Workspace& ws) { EXPECT_EQ(ws.lineNumbers, 0); },
         nullptr},
        {"compiler_trace line", "compiler_trace line\n", 0,
         [](const Workspace& ws) { EXPECT_EQ(ws.compilerTrace, COMPILER_TRACE_LINE); }, nullptr},
        {"compiler_trace off wins", "compiler_trace line off\n", 0,
         [](const Workspace& ws) { EXPECT_EQ(ws.compilerTrace, COMPILER_TRACE_OFF); }, nullptr},
        {"compiler_trace unknown", "compiler_trace loud\n", 0,
         [](const Workspace& ws) { EXPECT_EQ(ws.compilerTrace, COMPILER_TRACE_OFF); },
         "Invalid value for 'compiler_trace' in configuration file, ignored."},
        {"dat_fmt_version v92", "dat_fmt_version v92\n", 0,
         [](const Workspace& ws) { EXPECT_EQ(ws.datFmtVersion, 92); }, nullptr},
        {"dat_fmt_version 92 reads from its second character", "dat_fmt_version 92\n", 0,
         [](const Workspace& ws) { EXPECT_EQ(ws.datFmtVersion, 96); }, nullptr},
        {"loadexe_path folder", "loadexe_path C:\\x\n", 0,
         [](const Workspace& ws) { EXPECT_STREQ(ws.loadexePath, "C:/x/"); }, nullptr},
        {"empty dlib_path stays empty", "dlib_path =\n", 0,
         [](const Workspace& ws) { EXPECT_STREQ(ws.dlibPath, ""); }, nullptr},
        {"tmp_path missing folder gives the current one", "tmp_path /no/such/folder\n", 0,
         [](const Workspace& ws) { EXPECT_EQ(std::string(ws.tmpPath), cwdSlash()); }, nullptr},
        {"autodelete alone", "autodelete on\n", 0, [](const Workspace& ws) { EXPECT_EQ(ws.autoloadState, 0); },
         nullptr},
        {"autoload and autodelete", "autoload on\nautodelete on\n", 0,
         [](const Workspace& ws) { EXPECT_EQ(ws.autoloadState, 1); }, nullptr},
        {"autoload alone", "autoload on\n", 0, [](const Workspace& ws) { EXPECT_EQ(ws.autoloadState, 2); }, nullptr},
        {"file permissions are octal", "file_permissions 0640\n", 0,
         [](const Workspace& ws) { EXPECT_EQ(ws.filePermissions, 0640); }, nullptr},
        {"coreleft in MiB", "coreleft_val 2\n", 0,
         [](const Workspace& ws) { EXPECT_DOUBLE_EQ(ws.coreleft, 2.0 * 1048576.0); }, nullptr},
        {"policy bits each their own",
         "policy_allow_fn_iter on\npolicy_check_df_header_dupes on\npolicy_scalar_df_indexing off\n", 0,
         [](const Workspace& ws) { EXPECT_EQ(ws.policy, 0x5u); }, nullptr},
        {"chained plus minus", "chained_plus_minus on\n", 0,
         [](const Workspace& ws) { EXPECT_EQ(ws.chainedOps[0].enabled, 1); }, nullptr},
        {"fred_api_key cut to 32", "fred_api_key " + std::string(40, 'k') + "\n", 0,
         [](const Workspace& ws) { EXPECT_EQ(std::string(ws.fredApiKey), std::string(32, 'k')); }, nullptr},
        {"make off is overridden", "make off\n", 0, [](const Workspace& ws) { EXPECT_EQ(ws.make, 1); }, nullptr},
        {"printer width and crout tolerance", "crout_tol 1e-10\nchol_tol 2e-9\n", 0,
         [](const Workspace& ws) { EXPECT_DOUBLE_EQ(ws.croutTol, 1e-10); EXPECT_DOUBLE_EQ(ws.cholTol, 2e-9); },
         nullptr},
    };
    runCases(cases, std::size(cases));
}

TEST_F(ConfigFixture, SizeKeysClampedToWorkingRange) {
    // Unlike lpwidth, a size out of range is moved to the nearest limit and logged under its key.
    // The workspace then stores a derived number: maxglobals plus 1, maxlocals plus 4, twice
    // maxdeclet. So 2000 gives 2001 and 996 gives 1000. The huge value does not fit in 32 bits, so
    // it also shows that the limit is applied before any narrowing can wrap it.
    const ConfigCase cases[] = {
        {"maxglobals 0", "maxglobals 0\n", 0,
         [](const Workspace& ws) { EXPECT_EQ(ws.symbolCapacity, CFG_MIN_MAXGLOBALS + 1); },
         "Value for 'maxglobals' in configuration file out of range"},
        {"maxlocals 0", "maxlocals 0\n", 0,
         [](const Workspace& ws) { EXPECT_EQ(ws.stackSize, CFG_MIN_MAXLOCALS + 4); }, "'maxlocals'"},
        {"maxglobals huge", "maxglobals 99999999999\n", 0,
         [](const Workspace& ws) { EXPECT_EQ(ws.symbolCapacity, CFG_MAX_SIZE + 1); }, "'maxglobals'"},
        {"maxdeclet negative", "maxdeclet -5\n", 0,
         [](const Workspace& ws) { EXPECT_EQ(ws.declBufferSize, 2 * CFG_MIN_MAXDECLET); }, "'maxdeclet'"},
        {"df cache 0", "df_lru_cache_size 0\n", 0,
         [](const Workspace& ws) { EXPECT_EQ(ws.lruCapacity, CFG_MIN_LRU); }, "'df_lru_cache_size'"},
        {"in range untouched", "maxglobals 2000\nmaxlocals 996\n", 0,
         [](const Workspace& ws) { EXPECT_EQ(ws.symbolCapacity, 2001); EXPECT_EQ(ws.stackSize, 1000); }, nullptr},
    };
    runCases(cases, std::size(cases));
}

TEST_F(ConfigFixture, NameReferences) {
    // The home folder is stored with a trailing separator, but a reference to it yields the folder
    // without one, so "$(ORVEXDIR)|" becomes "/cfg/home|". An ORVEXDIR line counts only when it
    // starts in the first column and has an equals sign. The rows with an error number expect the
    // whole creation to fail, unlike a bad value, which is just ignored. Error 486 covers both a
    // name of 41 characters and expansions that never come to an end.
    const ConfigCase cases[] = {
        {"environment variable", "lib_path $(CFG_TEST_DIR)/lib\n", 0,
         [](const Workspace& ws) { EXPECT_STREQ(ws.libPath, "/from/env/lib"); }, nullptr},
        {"ORVEXDIR in pass 2 has no trailing separator", "alt_editor $(ORVEXDIR)|\n", 0,
         [](const Workspace& ws) { EXPECT_STREQ(ws.editor, "/cfg/home|"); }, nullptr},
        {"backslash keeps the reference, a later one still expands", "alt_editor \\$(CFG_TEST_DIR) $(CFG_TEST_DIR)\n",
         0, [](const Workspace& ws) { EXPECT_STREQ(ws.editor, "\\$(CFG_TEST_DIR) /from/env"); }, nullptr},
        {"PACKAGEDIR applies to later lines only",
         "alt_editor $(PACKAGEDIR)\nPACKAGEDIR /pkg\nunix_shell $(PACKAGEDIR)\n", 0,
         [](const Workspace& ws) {
             // This line stands before the PACKAGEDIR line, so it still gets the value from the
             // environment. The unix_shell line comes after it and gets /pkg.
             EXPECT_STREQ(ws.editor, "/env/pkg");
             EXPECT_STREQ(ws.unixShell, "/pkg");
             EXPECT_STREQ(ws.packageDir, "/pkg");
         },
         nullptr},
        {"ORVEXDIR line sets the home folder", "ORVEXDIR = $(CFG_TEST_DIR)/o\nalt_editor $(ORVEXDIR)\n", 0,
         [](const Workspace& ws) { EXPECT_STREQ(ws.homeDir, "/from/env/o/"); EXPECT_STREQ(ws.editor, "/from/env/o"); },
         nullptr},
        {"ORVEXDIR line with leading blank is not one", "  ORVEXDIR = /other\n", 0,
         [](const Workspace& ws) { EXPECT_STREQ(ws.homeDir, "/cfg/home/"); }, nullptr},
        {"ORVEXDIR line without equals sign is not one", "ORVEXDIR /other\n", 0,
         [](const Workspace& ws) { EXPECT_STREQ(ws.homeDir, "/cfg/home/"); }, nullptr},
        {"undefined variable", "lib_path $(CFG_UNDEFINED)\n", 498, nullptr, nullptr},
        {"dollar without parenthesis", "lib_path $CFG_TEST_DIR\n", 29, nullptr, nullptr},
        {"reference without closing parenthesis", "lib_path $(CFG_TEST_DIR\n", 497, nullptr, nullptr},
        {"name of 41 characters", "lib_path $(" + std::string(41, 'N') + ")\n", 486, nullptr, nullptr},
        {"empty name", "lib_path $()\n", 498, nullptr, nullptr},
        {"ORVEXDIR inside the ORVEXDIR line", "ORVEXDIR = $(ORVEXDIR)/x\n", 499, nullptr, "get_orvexdir() failed"},
        {"self-referencing variable", "lib_path $(CFG_LOOP)\n", 486, nullptr, nullptr},
        {"doubling variable", "lib_path $(CFG_DOUBLE)\n", 486, nullptr, nullptr},
    };
    runCases(cases, std::size(cases));
}

// A home folder whose name holds ';' and a backslash: a list splits at the line's own ';' and at
// an environment variable's, never inside the folder a reference names, which keeps its bytes.
TEST_F(ConfigFixture, PathListsKeepTheHomeFolderWhole) {
    setenv("CFG_LIST", "/a;/b\\c", 1);
    const std::string home = "/cfg/se;mi\\home";
    Created r = createWithConfig("src_path = $(ORVEXDIR)/src;$(CFG_LIST)\n"
                                 "extra_lib_path = $(ORVEXDIR)\\lib;x\\y\nlib_path = $(ORVEXDIR)/lib\n",
                                 home);
    // Both settings are process-wide and are put back before the first assertion that can leave
    // the test, so a failure here does not spill into later tests.
    unsetenv("CFG_LIST");
    ORVEX_SetHome(HOME.c_str());
    ASSERT_NE(r.wh, nullptr) << r.logAdded;
    const Workspace& ws = *r.wh->body->ws;
    // The entry is quoted because the home folder in it contains the list separator. The
    // variable's text is split at its own ';' into /a and /b\c, and the backslash of the second
    // becomes a slash.
    EXPECT_STREQ(ws.srcPathConfigured, "\"/cfg/se;mi\\home/src\";/a;/b/c");
    // The backslash typed in the line before "lib" is converted, while the one inside the home
    // folder stays as it is.
    EXPECT_STREQ(ws.extraLibPathConfigured, "\"/cfg/se;mi\\home/lib\";x/y");
    // lib_path holds a single path, not a list, so the ';' in the folder needs no quotes.
    EXPECT_STREQ(ws.libPath, "/cfg/se;mi\\home/lib");
    ORVEX_FreeWorkspace(r.wh);
}

TEST_F(ConfigFixture, AccessKeyNeverLoggedAndMayComeFromEnvironment) {
    // At 24 characters it is under the 32 at which keys are cut, so the searches and the
    // comparison below work on the complete text.
    const std::string secret = "S3cretKeyValue0123456789";
    // The width 999 is invalid on purpose. It forces a log line during the same creation that
    // reads the key, so finding no key in the log means something.
    Created r = createWithConfig("fred_api_key " + secret + "\nlpwidth 999\n");
    ASSERT_NE(r.wh, nullptr);
    EXPECT_NE(r.logAdded.find("lpwidth"), std::string::npos);
    EXPECT_EQ(r.logAdded.find(secret), std::string::npos);
    ORVEX_FreeWorkspace(r.wh);
    // Searches the whole log again after the workspace is gone, which also covers anything written
    // while it was being freed.
    EXPECT_EQ(readWholeFile(engineLogPath()).find(secret), std::string::npos);

    setenv("ORVEX_FRED_API_KEY", secret.c_str(), 1);
    // This file has no fred_api_key line, so the key can only come from the environment.
    r = createWithConfig("screen on\n");
    ASSERT_NE(r.wh, nullptr);
    EXPECT_EQ(std::string(r.wh->body->ws->fredApiKey), secret);
    ORVEX_FreeWorkspace(r.wh);
    unsetenv("ORVEX_FRED_API_KEY");
}

// These settings live in process-wide atomics, not in the workspace, so they outlast the one that
// set them.
TEST_F(ConfigFixture, ProcessWideSettings) {
    Created r = createWithConfig("outwidth 100\nhex_tid on\ngui_working_dir cwd\n");
    ASSERT_NE(r.wh, nullptr);
    EXPECT_EQ(engOutWidth.load(), 100);
    EXPECT_EQ(engHexTid.load(), 1);
    EXPECT_EQ(engGuiWorkingDir.load(), 1);
    ORVEX_FreeWorkspace(r.wh);
    // The second file starts from what the first one left. The rejected outwidth 300 and the
    // unknown folder word therefore keep 100 and 1 from before, while the valid hex_tid off takes
    // effect.
    r = createWithConfig("outwidth 300\nhex_tid off\ngui_working_dir somewhere\n");
    EXPECT_EQ(engOutWidth.load(), 100);
    EXPECT_EQ(engHexTid.load(), 0);
    EXPECT_EQ(engGuiWorkingDir.load(), 1);
    EXPECT_NE(r.logAdded.find("Invalid value for 'gui_working_dir' in configuration file, set to 'cwd' or 'last'."),
              std::string::npos);
    ORVEX_FreeWorkspace(r.wh);
    // Puts the width and the folder mode back for the tests that follow in this process. The
    // hex_tid setting needs no such step, as the second file has already turned it off.
    engOutWidth.store(256);
    engGuiWorkingDir.store(2);
}
