// The foreign-library table: the dlibrary statement's modes and listing, name forms, the
// address cache's stamps, unloading against calls in flight, and outf.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "state/execstate.h"
#include "core/messages.h"
#include "engine/foreignlib.h"
#include "base/globallocks.h"
#include "engine/orvex.h"
#include "state/threadslots.h" // engStdoutHook, engStderrHook
#include "state/workspace.h"
#include "output/outfile.h"
#include "engine_test_env.h"

namespace {
// Drives stmt_dlibrary with hand-built code words and checks its result, the table count and the
// text caught by the output hooks. The fixture resets the library table and makes a fresh
// workspace for each test; its run() encodes a statement, executes it and checks the code
// position. Tests that look up functions or use the address cache hold dlibMutex meanwhile. The
// outf tests read the same captured text, and the last one also reads an output file.
const std::string BUILD_HOME = ORVEX_TEST_HOME;
const std::string DLIBS = ORVEX_TEST_DLIBS;

// The hooks append, so a test that compares exact text after earlier output clears these first.
std::string output;
std::string errors;
void captureOut(const char* t) { output += t; }
void captureErr(const char* t) { errors += t; }

// The compiled words of one dlibrary statement after its opcode.
std::vector<uint32_t> statement(int32_t mode, const std::vector<std::string>& names) {
    std::vector<uint32_t> w{uint32_t(names.size()), uint32_t(mode)};
    for (const std::string& n : names) {
        // The length counts bytes, while the text is zero-padded to whole words: "other" gives 5,
        // then two words whose last three bytes are zero.
        w.push_back(uint32_t(n.size()));
        std::vector<uint32_t> bytes((n.size() + 3) / 4, 0);
        std::memcpy(bytes.data(), n.data(), n.size());
        w.insert(w.end(), bytes.begin(), bytes.end());
    }
    return w;
}

struct ForeignFixture : ::testing::Test {
    std::unique_ptr<Workspace> ws = std::make_unique<Workspace>();
    void SetUp() override {
        ORVEX_Shutdown();
        engNoDlclose.store(0);
        dlibReleaseAll();
        ws->screenOn = 1;
        std::strcpy(ws->dlibPath, DLIBS.c_str());
        ORVEX_SetOutputHook(captureOut);
        ORVEX_SetErrorOutputHook(captureErr);
        output.clear();
        errors.clear();
    }
    void TearDown() override {
        // Unloading keeps the libraries while this flag is set, so it is cleared before the
        // unload.
        engNoDlclose.store(0);
        run(DLIB_MODE_UNLOAD, {});
        ORVEX_Shutdown();
        // The hooks go back last, so text from the unload and the shutdown still lands in the
        // captured strings.
        ORVEX_SetOutputHook(engStdoutHook);
        ORVEX_SetErrorOutputHook(engStderrHook);
    }
    // Runs the statement; checks that the code position lands behind its words.
    int32_t run(int32_t mode, const std::vector<std::string>& names) {
        std::vector<uint32_t> words = statement(mode, names);
        const uint32_t* pc = words.data();
        int32_t r = stmt_dlibrary(ws.get(), nullptr, &pc);
        // Listing and unloading consume just the name count and the mode. The other modes also
        // pass the names: adding "other" ends at 2 + 1 + 2 = 5 words.
        size_t expectedEnd = (mode == DLIB_MODE_LIST || mode == DLIB_MODE_UNLOAD) ? 2 : words.size();
        EXPECT_EQ(size_t(pc - words.data()), expectedEnd);
        return r;
    }
};
} // namespace

TEST_F(ForeignFixture, ListingWithNothingLoaded) {
    // An empty path is listed as "./".
    ws->dlibPath[0] = '\0';
    EXPECT_EQ(run(DLIB_MODE_LIST, {}), 0);
    EXPECT_EQ(output, "Dynamic library path: ./\n\nLibraries:   (none)\n\n");
}

TEST_F(ForeignFixture, ListingWithDefaultAndLoadedLibraries) {
    ASSERT_EQ(ORVEX_SetHome(BUILD_HOME.c_str()), 0);
    // Drops anything SetHome reported, so the search below sees only what initialising wrote.
    errors.clear();
    ASSERT_EQ(ORVEX_Initialize(), 0);
    // Both default libraries open without a report.
    EXPECT_EQ(errors.find("ERROR: Opening default dynamic library"), std::string::npos) << errors;
    output.clear();
    EXPECT_EQ(run(DLIB_MODE_LIST, {}), 0);
    EXPECT_EQ(output, "Dynamic library path: " + DLIBS + "\n\nLibraries:   " + BUILD_HOME + "orvex.so\n   " +
                          BUILD_HOME + "sheetio.so\n\n");
    // Replacing leaves the default libraries in place: they are still listed, now after the loaded
    // one and indented by 13 spaces, the width of "Libraries:" and its three blanks.
    ASSERT_EQ(run(DLIB_MODE_REPLACE, {"dlibtest"}), 0);
    output.clear();
    run(DLIB_MODE_LIST, {});
    EXPECT_EQ(output, "Dynamic library path: " + DLIBS + "\n\nLibraries:   " + DLIBS + "libdlibtest.so\n" +
                          "             " + BUILD_HOME + "orvex.so\n             " + BUILD_HOME + "sheetio.so\n\n");
    std::lock_guard<std::mutex> g(dlibMutex);
    EXPECT_NE(dlibFindFunction("dlcsvload"), nullptr); // searched in the companion library too
    EXPECT_NE(dlibFindFunction("sheetio_read"), nullptr); // and in the spreadsheet connector
}

TEST_F(ForeignFixture, LoadModesAndNameForms) {
    EXPECT_EQ(run(DLIB_MODE_REPLACE, {"dlibtest"}), 0);    // lib<name>.so in dlib_path
    EXPECT_EQ(dlibTableCount(), 1);
    EXPECT_EQ(run(DLIB_MODE_ADD, {"other"}), 0);          // <name>.so, keeps the first
    EXPECT_EQ(dlibTableCount(), 2);
    EXPECT_EQ(run(DLIB_MODE_ADD, {"other.so"}), 0);       // with a period: as written, already loaded
    EXPECT_EQ(run(DLIB_MODE_ADD, {DLIBS + "libdlibtest.so"}), 0); // a path: as written
    EXPECT_EQ(dlibTableCount(), 2);
    EXPECT_EQ(errors, "");
    EXPECT_EQ(run(DLIB_MODE_REPLACE, {"other"}), 0);      // unloads the others first
    EXPECT_EQ(dlibTableCount(), 1);
    {
        // The block gives the mutex back before the unload statement runs.
        std::lock_guard<std::mutex> g(dlibMutex);
        EXPECT_NE(dlibFindFunction("dlibtest_answer"), nullptr);
    }
    EXPECT_EQ(run(DLIB_MODE_UNLOAD, {}), 0);
    EXPECT_EQ(dlibTableCount(), 0);
}

TEST_F(ForeignFixture, MissingLibraryAmongOthersFailsTheStatement) {
    // The missing name stands in the middle to show that loading goes on past it: the first and
    // third make two entries, yet the result is -1.
    EXPECT_EQ(run(DLIB_MODE_REPLACE, {"dlibtest", "nosuchlib", "other"}), -1);
    EXPECT_EQ(dlibTableCount(), 2);
    EXPECT_NE(errors.find("LoadLibrary error"), std::string::npos);
    EXPECT_NE(errors.find("nosuchlib.so"), std::string::npos);
}

TEST_F(ForeignFixture, OverlongNameRefusedWithoutOverrun) {
    // Sits exactly on the limit: with its terminating NUL this name would need DLIB_NAME_LEN + 1
    // bytes. It must leave no table entry.
    std::string longName(DLIB_NAME_LEN, 'n');
    EXPECT_EQ(run(DLIB_MODE_ADD, {longName}), -1);
    EXPECT_EQ(dlibTableCount(), 0);
    EXPECT_NE(errors.find("486"), std::string::npos);
}

TEST_F(ForeignFixture, NoDlcloseKeepsLibrariesAndAdds) {
    ASSERT_EQ(run(DLIB_MODE_REPLACE, {"dlibtest"}), 0);
    engNoDlclose.store(1);
    EXPECT_EQ(run(DLIB_MODE_UNLOAD, {}), 0);
    EXPECT_EQ(dlibTableCount(), 1);
    // With nothing unloaded, replacing acts like adding: one kept library plus the new one makes
    // two.
    EXPECT_EQ(run(DLIB_MODE_REPLACE, {"other"}), 0);
    EXPECT_EQ(dlibTableCount(), 2);
    engNoDlclose.store(0);
}

TEST_F(ForeignFixture, BadModeIsAnInternalError) {
    // Built by hand because run() would also check where the code position lands, which is left
    // open for a refused mode.
    std::vector<uint32_t> words{0, 4};
    const uint32_t* pc = words.data();
    EXPECT_EQ(stmt_dlibrary(ws.get(), nullptr, &pc), -1);
    EXPECT_NE(errors.find("Internal executer error 190"), std::string::npos);
}

TEST_F(ForeignFixture, CacheStampsNeverMatchAReusedEntry) {
    int32_t indexA = -1, indexB = -1;
    uint32_t genA = 0, serA = 0, genB = 0, serB = 0;
    int dummyA = 0, dummyB = 0;
    std::lock_guard<std::mutex> g(dlibMutex);
    // Adding writes index, generation and serial back through the site's pointers; a later lookup
    // needs all three to match.
    dlibCacheAdd(DlibCallSite{&indexA, &genA, &serA}, &dummyA);
    EXPECT_EQ(dlibCacheLookup(indexA, genA, serA), &dummyA);
    EXPECT_EQ(dlibCacheLookup(-1, 0, 0), nullptr); // a site as compiled
    dlibCacheClear();
    dlibCacheAdd(DlibCallSite{&indexB, &genB, &serB}, &dummyB); // same index, made at once
    EXPECT_EQ(indexB, indexA);
    // Site A still holds the index that B now uses, so only the other stamps can tell them apart.
    // Without them A would get B's address.
    EXPECT_EQ(dlibCacheLookup(indexA, genA, serA), nullptr);
    EXPECT_EQ(dlibCacheLookup(indexB, genB, serB), &dummyB);
    // The entries point at local variables, so they are dropped before those go out of scope.
    dlibCacheClear();
}

TEST_F(ForeignFixture, UnloadWaitsForCallsInFlightAndRefusesFromInsideOne) {
    ASSERT_EQ(run(DLIB_MODE_REPLACE, {"dlibtest"}), 0);
    {
        std::lock_guard<std::mutex> g(dlibMutex);
        dlibCallEnter(); // this thread is inside a foreign function
    }
    // Waiting here would never end, since the call in flight belongs to this same thread; the
    // statement fails and keeps the library.
    EXPECT_EQ(run(DLIB_MODE_UNLOAD, {}), -1);
    EXPECT_EQ(dlibTableCount(), 1);
    std::atomic<bool> unloaded{false};
    std::thread other([&] {
        std::vector<uint32_t> words = statement(DLIB_MODE_UNLOAD, {});
        const uint32_t* pc = words.data();
        stmt_dlibrary(nullptr, nullptr, &pc);
        unloaded = true;
    });
    // The other thread cannot finish while our call is in flight.
    for (int i = 0; i < 1000 && !unloaded.load(); ++i) std::this_thread::yield();
    EXPECT_FALSE(unloaded.load());
    EXPECT_EQ(dlibTableCount(), 1);
    // Must come before the join: the other thread's unload waits for this call to end, so joining
    // first would hang.
    dlibCallLeave();
    other.join();
    EXPECT_TRUE(unloaded.load());
    EXPECT_EQ(dlibTableCount(), 0);
}

TEST_F(ForeignFixture, OutfCutsOverlongText) {
    std::string text(1500, 'o');
    outf(ws.get(), nullptr, "%s", text.c_str());
    // The 1500 characters are cut to 1023, which with a terminating NUL fill 1024 bytes, and the
    // cut is reported on the error hook.
    EXPECT_EQ(errors, "Overwrite in outf()\a\n");
    EXPECT_EQ(output, std::string(1023, 'o'));
    output.clear();
    ws->screenOn = 0;
    outf(ws.get(), nullptr, "hidden");
    EXPECT_EQ(output, "");
}

TEST_F(ForeignFixture, OutfCopiesToTheOpenOutputFile) {
    // A writable array, because mkdtemp replaces the six X characters in place.
    char dir[] = "/tmp/outfXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    auto st = std::make_unique<ExecState>();
    st->ws = ws.get();
    // The name is set before outfileReset, which works from the state's file name.
    std::snprintf(st->outputFileName, sizeof st->outputFileName, "%s/out.txt", dir);
    ASSERT_EQ(outfileReset(ws.get(), st.get()), 1);
    outf(ws.get(), st.get(), "Libraries:%s\n", "   (none)");
    ws->screenOn = 0; // the file still gets the text
    outf(ws.get(), st.get(), "quiet\n");
    // Closed before reading, so that buffered text has reached the file.
    ASSERT_EQ(outfileClose(ws.get(), st.get()), 1);
    EXPECT_EQ(output, "Libraries:   (none)\n");
    FILE* f = std::fopen(st->outputFileName, "rb");
    ASSERT_NE(f, nullptr);
    char buf[128] = {};
    size_t n = std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    // The file gets "\r\n" for each "\n", while the screen text above keeps the plain "\n".
    // Opening with "rb" keeps the bytes unchanged for this comparison.
    EXPECT_EQ(std::string(buf, n), "Libraries:   (none)\r\nquiet\r\n");
    // The file goes first, as rmdir removes only an empty folder.
    std::remove(st->outputFileName);
    rmdir(dir);
}
