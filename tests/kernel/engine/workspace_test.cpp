// The host's path through the interface (set-up, home, initialise, create a workspace) and
// workspace creation and release.
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/enginepaths.h"
#include "base/errortable.h"
#include "engine/orvex.h"
#include "state/workspace.h"
#include "engine_test_env.h"

namespace {
const std::string BUILD_HOME = ORVEX_TEST_HOME;

bool exists(const std::string& path) {
    struct stat st{};
    return stat(path.c_str(), &st) == 0;
}

int filesIn(const std::string& folder) {
    int n = 0;
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.') ++n;
        closedir(d);
    }
    return n;
}

struct WorkspaceFixture : ::testing::Test {
    void SetUp() override {
        unsetenv("ORVEX25_CFG");
        ORVEX_Shutdown();
        ASSERT_EQ(ORVEX_SetHome(BUILD_HOME.c_str()), 0);
        ASSERT_EQ(ORVEX_Initialize(), 0);
    }
    void TearDown() override {
        unsetenv("ORVEX25_CFG");
        ORVEX_Shutdown();
    }
};
} // namespace

TEST_F(WorkspaceFixture, HostStartsOnTheBuiltHomeFolder) {
    char info[ORVEX_PATH_LEN];
    ASSERT_EQ(ORVEX_GetKernelInfo(info, "KERNEL_VERSION"), 0);
    EXPECT_STREQ(info, "25.0.1");
    WorkspaceHandle* wh = ORVEX_CreateWorkspace("one");
    ASSERT_NE(wh, nullptr) << readWholeFile(engineLogPath());
    char name[ORVEX_PATH_LEN];
    EXPECT_STREQ(ORVEX_GetWorkspaceName(wh, name), "one");
    const Workspace& ws = *wh->body->ws;
    EXPECT_EQ(ws.symbolCount, 1);
    EXPECT_EQ(ws.symbolCapacity, 1501);
    EXPECT_EQ(ws.stackSize, 2000);
    EXPECT_EQ(ws.lpWidth, 80);
    EXPECT_EQ(ws.complexChar, 'i');
    EXPECT_STREQ(ws.missingPrint, ".");
    EXPECT_EQ(ws.make, 1);
    EXPECT_EQ(std::string(ws.homeDir), BUILD_HOME);
    EXPECT_EQ(std::string(ws.libPath), BUILD_HOME + "lib");
    EXPECT_DOUBLE_EQ(ws.imagTol, 2.23e-16);
    const char* streams[] = {"__stdin__", "__stdout__", "__stderr__"};
    for (int slot = 1; slot <= 3; ++slot) {
        EXPECT_EQ(ws.files[slot].kind, FILE_KIND_C_STREAM);
        EXPECT_EQ(ws.files[slot].state, FILE_STATE_STREAM);
        EXPECT_STREQ(ws.files[slot].name, streams[slot - 1]);
    }
    EXPECT_EQ(ws.files[2].fp, stdout);
    ORVEX_FreeWorkspace(wh);
}

TEST_F(WorkspaceFixture, MissingConfigurationFails28WithTheLogLines) {
    std::string empty = makeTestFolder("nocfg");
    setenv("ORVEX25_CFG", empty.c_str(), 1);
    std::string before = readWholeFile(engineLogPath());
    ORVEX_SetError(0);
    EXPECT_EQ(ORVEX_CreateWorkspace("one"), nullptr);
    EXPECT_EQ(ORVEX_GetError(), ERR_CANT_OPEN_CONFIGURATION_FILE);
    std::string added = readWholeFile(engineLogPath()).substr(before.size());
    std::string first = " 0028 Can't open configuration file : '" + empty + "orvex.cfg'\n";
    std::string second = " 0028 Can't open configuration file : 'read_config_file() in ORVEX_CreateWorkspace()'\n";
    size_t p1 = added.find(first), p2 = added.find(second);
    ASSERT_NE(p1, std::string::npos) << added;
    ASSERT_NE(p2, std::string::npos) << added;
    EXPECT_LT(p1, p2);
}

TEST_F(WorkspaceFixture, ConfigFolderWithoutTrailingSeparator) {
    std::string folder = makeTestFolder("cfgdir");
    writeWholeFile(folder + "orvex.cfg", "lpwidth 100\nmake off\n");
    folder.pop_back();
    setenv("ORVEX25_CFG", folder.c_str(), 1);
    WorkspaceHandle* wh = ORVEX_CreateWorkspace(std::string(2000, 'n').c_str());
    ASSERT_NE(wh, nullptr);
    EXPECT_EQ(wh->body->ws->lpWidth, 100);
    EXPECT_EQ(wh->body->ws->make, 1); // switched on whatever the file says
    char name[ORVEX_PATH_LEN];
    EXPECT_EQ(std::string(ORVEX_GetWorkspaceName(wh, name)), std::string(1023, 'n'));
    ORVEX_SetWorkspaceName(wh, std::string(2000, 'm').c_str());
    EXPECT_EQ(std::string(ORVEX_GetWorkspaceName(wh, name)), std::string(1023, 'm'));
    ORVEX_FreeWorkspace(wh);
}

TEST_F(WorkspaceFixture, SerialNumbersAndErrorFiles) {
    WorkspaceHandle* a = ORVEX_CreateWorkspace("a");
    WorkspaceHandle* b = ORVEX_CreateWorkspace("b");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(b->body->ws->serial, a->body->ws->serial + 1);
    std::string ea = a->body->ws->errorFile, eb = b->body->ws->errorFile;
    EXPECT_NE(ea, eb);
    char own[ENG_PATH_LEN];
    ASSERT_NE(engUserTempDir(own), nullptr);
    EXPECT_EQ(ea.rfind(std::string(own) + "orvex.", 0), 0u) << ea << ": in the user's own temporary folder";
    EXPECT_EQ(ea.substr(ea.size() - 4), ".err");
    ORVEX_FreeWorkspace(a);
    ORVEX_FreeWorkspace(b);
}

// Unset err_path and tmp_path mean the user's own folder in the temporary folder; configured
// folders stay as the user set them, without a folder of their own below.
TEST_F(WorkspaceFixture, ErrorFileAndScratchFolderDefaultToTheUsersOwnFolder) {
    char own[ENG_PATH_LEN];
    ASSERT_NE(engUserTempDir(own), nullptr);
    const std::string errDir = makeTestFolder("errdir"), tmpDir = makeTestFolder("tmpdir");
    struct Case {
        std::string settings, errorPrefix, tmpPath;
    } cases[] = {
        {"err_path =\ntmp_path =\n", std::string(own) + "orvex.", own},
        {"err_path = " + errDir + "\ntmp_path = " + tmpDir + "\n", errDir + "orvex.", tmpDir},
    };
    for (const Case& c : cases) {
        std::string folder = makeTestFolder("cfgdir");
        writeWholeFile(folder + "orvex.cfg", c.settings);
        setenv("ORVEX25_CFG", folder.c_str(), 1);
        WorkspaceHandle* wh = ORVEX_CreateWorkspace("w");
        ASSERT_NE(wh, nullptr) << c.settings;
        EXPECT_EQ(std::string(wh->body->ws->errorFile).rfind(c.errorPrefix, 0), 0u) << wh->body->ws->errorFile;
        EXPECT_EQ(std::string(wh->body->ws->tmpPath), c.tmpPath);
        ORVEX_FreeWorkspace(wh);
    }
}

TEST_F(WorkspaceFixture, SerialNumbersUniqueAcrossThreads) {
    constexpr int THREADS = 8;
    std::vector<WorkspaceHandle*> made(THREADS);
    std::vector<std::thread> threads;
    for (int i = 0; i < THREADS; ++i)
        threads.emplace_back([&, i] { made[i] = ORVEX_CreateWorkspace("t"); });
    for (auto& t : threads) t.join();
    std::set<int64_t> serials;
    for (WorkspaceHandle* wh : made) {
        ASSERT_NE(wh, nullptr);
        serials.insert(wh->body->ws->serial);
    }
    EXPECT_EQ(serials.size(), size_t(THREADS));
    for (WorkspaceHandle* wh : made) ORVEX_FreeWorkspace(wh);
}

TEST_F(WorkspaceFixture, FreeDeletesErrorFileAndRefusesFreedHandle) {
    ORVEX_FreeWorkspace(nullptr); // nothing happens
    std::string folder = makeTestFolder("errfile");
    std::string cfgFolder = makeTestFolder("errcfg");
    writeWholeFile(cfgFolder + "orvex.cfg", "err_path " + folder + "\n");
    setenv("ORVEX25_CFG", cfgFolder.c_str(), 1);
    WorkspaceHandle* wh = ORVEX_CreateWorkspace("e");
    ASSERT_NE(wh, nullptr);
    std::string errFile = wh->body->ws->currentErrorFile;
    EXPECT_EQ(errFile.rfind(folder + "orvex.", 0), 0u);
    writeWholeFile(errFile, "an error\n");
    ORVEX_FreeWorkspace(wh);
    EXPECT_FALSE(exists(errFile));
    ORVEX_SetError(0);
    ORVEX_FreeWorkspace(wh); // freed: refused through the registry, never read
    EXPECT_EQ(ORVEX_GetError(), ERR_WORKSPACE_INACTIVE_CORRUPT);
}

TEST_F(WorkspaceFixture, PrinterPagesGoToSpoolCommandWithoutShellOrNowhere) {
    std::string folder = makeTestFolder("print");
    // Default: no device, no command: a pending line goes nowhere and leaves no file behind.
    char cwd[1024];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    WorkspaceHandle* wh = ORVEX_CreateWorkspace("p");
    ASSERT_NE(wh, nullptr);
    std::strcpy(wh->body->ws->lprintLine, "pending");
    wh->body->ws->lpColumn = 7;
    std::strcpy(wh->body->ws->tmpPath, folder.c_str());
    ORVEX_FreeWorkspace(wh);
    EXPECT_FALSE(exists(std::string(cwd) + "/LPT1"));
    EXPECT_EQ(filesIn(folder), 0); // no spool file left behind

    // A spool command receives the page (line, CR LF, form feed) as its last argument.
    std::string script = folder + "spool.sh";
    std::string out = folder + "printed";
    writeWholeFile(script, "#!/bin/sh\ncat \"$1\" > '" + out + "'\n");
    chmod(script.c_str(), 0755);
    std::string cfgFolder = makeTestFolder("printcfg");
    writeWholeFile(cfgFolder + "orvex.cfg", "unix_spooler_cmd " + script + "\ntmp_path " + folder + "\n");
    setenv("ORVEX25_CFG", cfgFolder.c_str(), 1);
    wh = ORVEX_CreateWorkspace("p");
    ASSERT_NE(wh, nullptr);
    std::strcpy(wh->body->ws->lprintLine, "hello; rm -rf x");
    wh->body->ws->lpColumn = 15;
    ORVEX_FreeWorkspace(wh);
    EXPECT_EQ(readWholeFile(out), "hello; rm -rf x\r\n\f");
}
