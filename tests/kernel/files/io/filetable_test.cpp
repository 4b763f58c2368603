/*
 * Exercises a workspace's table of open files and the descriptor functions beside it, on real
 * files in a temporary folder. The fixture gives each test its own folder, workspace and run
 * state; fileTable calls turn a path into a slot number that later calls take, while fileIo calls
 * work on a bare descriptor. Trace text reaches the tests through the thread's output hook, which
 * the fixture installs and later puts back.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>
#include <unistd.h>

#include "core/sourcefiles.h"
#include "files/io/closeall.h"
#include "files/io/fileio.h"
#include "files/io/filetable.h"
#include "state/execstate.h"
#include "state/threadslots.h"
#include "state/workspace.h"
#include "filebytes.h"

namespace {

// The hook receives only the text, so the output gathers in a global, which SetUp empties for each
// test.
std::string gOutput;
void onOutput(const char* t) { gOutput += t; }

// The count includes "." and ".." and the descriptor that opendir itself uses. These are the same
// on every call, so only a comparison of two counts means anything.
int openDescriptors() {
    int n = 0;
    DIR* d = opendir("/proc/self/fd");
    while (d && readdir(d)) ++n;
    if (d) closedir(d);
    return n;
}

class FileTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X's, so this must be a writable array.
        char tmpl[] = "/tmp/orvex-filetable-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        ws = std::make_unique<Workspace>();
        ws->sourceFiles = srcFileTableCreate();
        st = std::make_unique<ExecState>();
        st->ws = ws.get();
        // The registered name and the line number 7 are what the trace lines print as the place of
        // the call.
        st->fileId = uint32_t(srcFileRegister(ws->sourceFiles, "prog.ovs"));
        st->line = 7;
        // The slots belong to the thread and outlive the fixture, so they are copied before the
        // hook is changed and restored in TearDown.
        saved = engThreadSlots();
        engThreadSlots().programOutput = &onOutput;
        gOutput.clear();
    }
    void TearDown() override {
        // Runs first, while the workspace, the run state and the source names are still alive,
        // because tests may leave slots open and a traced close names its source file. The folder
        // goes last.
        stmt_closeall(ws.get(), st.get());
        srcFileTableFree(ws->sourceFiles);
        engThreadSlots() = saved;
        std::string cmd = "rm -rf '" + dir + "'";
        (void)std::system(cmd.c_str());
    }
    std::string path(const std::string& leaf) const { return dir + "/" + leaf; }

    std::string dir;
    std::unique_ptr<Workspace> ws;
    std::unique_ptr<ExecState> st;
    EngineThreadSlots saved;
};

TEST_F(FileTableTest, FullTableRefusesTheNextOpenerAndKeepsExistingFiles) {
    // Slots run from 4 to 100, so 97 files fill the table.
    for (int i = 0; i < 97; ++i) {
        int32_t h = fileTableCreate(ws.get(), st.get(), path("f" + std::to_string(i)).c_str());
        ASSERT_EQ(h, FILE_TABLE_FIRST_SLOT + i);
    }
    spit(path("keep"), "precious");
    // Taken with the table full, so that the same count after the three refused openers shows that
    // none of them kept a descriptor.
    const int before = openDescriptors();
    EXPECT_EQ(fileTableOpen(ws.get(), st.get(), path("keep").c_str(), 0), -1);
    EXPECT_EQ(fileTableOpenFd(ws.get(), st.get(), path("keep").c_str(), 2), -1);
    EXPECT_EQ(fileTableStreamOpen(ws.get(), st.get(), path("keep").c_str(), "rb"), -1);
    EXPECT_EQ(openDescriptors(), before) << "the newly opened file is closed again";
    // Creating would empty an existing file, so a full table has to be noticed before the file is
    // touched; the content check below shows it was.
    EXPECT_EQ(fileTableCreate(ws.get(), st.get(), path("keep").c_str()), -1);
    EXPECT_EQ(fileTableCreateFd(ws.get(), st.get(), path("keep").c_str()), -1);
    EXPECT_EQ(slurpText(path("keep")), "precious") << "a full table never deletes a file";

    EXPECT_EQ(fileTableClose(ws.get(), st.get(), 50), 0);
    EXPECT_EQ(fileTableOpen(ws.get(), st.get(), path("keep").c_str(), 0), 50) << "the lowest free slot";
}

TEST_F(FileTableTest, ClosingChecksTheSlotAndItsForm) {
    spit(path("a"), "abc");
    // The file exists, so it is the mode 3 that is refused.
    EXPECT_EQ(fileTableOpen(ws.get(), st.get(), path("a").c_str(), 3), -1);
    EXPECT_EQ(fileTableOpen(ws.get(), st.get(), path("missing").c_str(), 0), -1);
    int32_t h = fileTableOpen(ws.get(), st.get(), path("a").c_str(), 0);
    // Slot 4 is the first one, which shows that the two failed opens used up no slot.
    ASSERT_EQ(h, 4);
    EXPECT_EQ(ws->files[h].mode, 0);
    // The wrong kind of close must leave the slot open, since the right one still succeeds on the
    // next line.
    EXPECT_EQ(fileTableStreamClose(ws.get(), st.get(), h), -1) << "an operating-system file";
    EXPECT_EQ(fileTableClose(ws.get(), st.get(), h), 0);
    EXPECT_EQ(fileTableClose(ws.get(), st.get(), h), -1) << "closed twice";

    int32_t s = fileTableStreamOpen(ws.get(), st.get(), path("a").c_str(), "rb");
    ASSERT_EQ(s, 4);
    EXPECT_EQ(ws->files[s].kind, FILE_KIND_C_STREAM);
    EXPECT_STREQ(ws->files[s].openMode, "rb");
    EXPECT_EQ(fileTableClose(ws.get(), st.get(), s), -1) << "a stream slot";
    EXPECT_EQ(fileTableStreamClose(ws.get(), st.get(), s), 0);
    // 0, 2 and 3 lie below the first slot, 101 is one past the last, and -5 must not index the
    // table at all.
    for (int32_t bad : {0, 2, 3, 101, -5}) {
        EXPECT_EQ(fileTableClose(ws.get(), st.get(), bad), -1) << bad;
        EXPECT_EQ(fileTableStreamClose(ws.get(), st.get(), bad), -1) << bad;
        EXPECT_EQ(fileTableSeek(ws.get(), bad, 0, 0), -1) << bad;
    }

    // Cleared first, so that ENOENT can only come from this call. A stream that can't be opened
    // gives 0, unlike the -1 of a full table or of a failed fileTableOpen.
    st->lastFileError = 0;
    EXPECT_EQ(fileTableStreamOpen(ws.get(), st.get(), path("missing").c_str(), "rb"), 0);
    EXPECT_EQ(st->lastFileError, ENOENT);
}

TEST_F(FileTableTest, TraceLinesNameTheFileLineSourceAndHandle) {
    ws->traceFiles = 1;
    std::string a = path("a");
    int32_t h = fileTableCreate(ws.get(), st.get(), a.c_str());
    ASSERT_EQ(h, 4);
    int32_t o = fileTableOpen(ws.get(), st.get(), a.c_str(), 1);
    int32_t s = fileTableStreamOpen(ws.get(), st.get(), a.c_str(), "r");
    fileTableClose(ws.get(), st.get(), h);
    fileTableStreamClose(ws.get(), st.get(), s);
    // Slots 4 and 6 are closed by now and 5 is still open, so the lowest free slot is 4 again.
    EXPECT_EQ(fileTableOpen(ws.get(), nullptr, a.c_str(), 0), 4) << "no run state: no line";
    // The text is compared exactly, spacing included: descriptor opens and closes are padded to
    // the width of "create", but a stream open has a single space. Slot 5 is never closed in the
    // test, so it has no close line.
    EXPECT_EQ(gOutput, "create " + a + " at line 7 in prog.ovs with handle 4\n" +
                           "open   " + a + " at line 7 in prog.ovs with handle " + std::to_string(o) + "\n" +
                           "open " + a + " at line 7 in prog.ovs with handle 6\n" +
                           "close  " + a + " at line 7 in prog.ovs with handle 4\n" +
                           "close  " + a + " at line 7 in prog.ovs with handle 6\n");
}

TEST_F(FileTableTest, DescriptorWritesGoIn64KiBPiecesAndTableWritesInOne) {
    // One byte more than 64 KiB: the descriptor form writes 65536 bytes and then 1, which makes
    // two calls, and the plain form writes everything in one.
    std::string data(65537, 'x');
    struct Case {
        bool fdForm;
        uint64_t calls;
    } cases[] = {{true, 2}, {false, 1}};
    for (const Case& c : cases) {
        std::string p = path(c.fdForm ? "fd" : "plain");
        int32_t h = c.fdForm ? fileTableCreateFd(ws.get(), st.get(), p.c_str()) : fileTableCreate(ws.get(), st.get(), p.c_str());
        ASSERT_GT(h, 0);
        // The counter runs on across writes, so only the difference counts.
        uint64_t before = fileIoWriteCalls();
        EXPECT_EQ(fileTableWrite(ws.get(), h, data.data(), data.size()), data.size());
        EXPECT_EQ(fileIoWriteCalls() - before, c.calls) << c.fdForm;
        // An empty write returns 0 and adds nothing, as the final content check confirms.
        EXPECT_EQ(fileTableWrite(ws.get(), h, data.data(), 0), 0u);
        EXPECT_EQ(fileTableClose(ws.get(), st.get(), h), 0);
        EXPECT_EQ(slurpText(p), data);
    }
}

TEST_F(FileTableTest, ReadsAndSeeksUse64BitOffsets) {
    std::string p = path("big");
    int32_t h = fileTableCreate(ws.get(), st.get(), p.c_str());
    ASSERT_EQ(h, 4);
    // The offset is 5368709123; cut to 32 bits it would be 1073741827, so a narrowed offset shows
    // up in the results below.
    const int64_t far = (int64_t(5) << 30) + 3; // beyond 32-bit offsets; the file stays sparse
    EXPECT_EQ(fileTableSeek(ws.get(), h, far, 0), far);
    EXPECT_EQ(fileTableWrite(ws.get(), h, "z", 1), 1u);
    // The third argument chooses the base: 0 the start, 1 the current position, 2 the end. One
    // byte written at far puts the end at far + 1; 3 is no base and is refused.
    EXPECT_EQ(fileTableSeek(ws.get(), h, 0, 2), far + 1);
    EXPECT_EQ(fileTableSeek(ws.get(), h, -1, 1), far);
    char c = 0;
    EXPECT_EQ(fileTableRead(ws.get(), h, &c, 1), 1);
    EXPECT_EQ(c, 'z');
    EXPECT_EQ(fileTableRead(ws.get(), h, &c, 1), 0) << "at the end";
    EXPECT_EQ(fileTableSeek(ws.get(), h, 0, 3), -1);
    EXPECT_EQ(fileTableClose(ws.get(), st.get(), h), 0);

    spit(path("ten"), "0123456789");
    int fd = fileIoOpen(path("ten").c_str(), FILEIO_READ);
    char buf[16] = {};
    // Asks for 16 bytes in pieces of 3 and gets 3 + 3 + 3 + 1 = 10. The zeroed buffer ends the
    // text for the comparison.
    EXPECT_EQ(fileIoRead(fd, buf, 16, 3), 10) << "pieces of 3, short at the end";
    EXPECT_STREQ(buf, "0123456789");
    EXPECT_EQ(fileIoSize(fd), 10);
    fileIoClose(fd);
    EXPECT_EQ(fileIoOpen(path("ten").c_str(), 4), -1);
}

TEST_F(FileTableTest, LockHeldByAnotherProcessFailsAfterTheRetries) {
    std::string p = path("locked");
    spit(p, "data");
    int ready[2], release[2];
    // One pipe tells the parent that the child holds the lock, the other tells the child to let
    // go. Without them the parent might try the lock too early or too late.
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(release), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Opened after the fork, so the lock belongs to the child's own open file and the parent
        // holds no share in it.
        int fd = open(p.c_str(), O_RDWR);
        char b = flock(fd, LOCK_EX) == 0 ? 'y' : 'n';
        (void)!write(ready[1], &b, 1);
        (void)!read(release[0], &b, 1);
        // Leaves without the exit handlers and buffered output that the child inherited from the
        // test program.
        _exit(0);
    }
    char b = 0;
    ASSERT_EQ(read(ready[0], &b, 1), 1);
    ASSERT_EQ(b, 'y');
    int fd = fileIoOpen(p.c_str(), FILEIO_READWRITE);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(fileIoLockRetry(fd, 2, 1), -1);
    (void)!write(release[1], "x", 1);
    int status = 0;
    // The child's lock goes when its descriptor closes at exit, so the next attempt has to wait
    // for that exit.
    waitpid(child, &status, 0);
    EXPECT_EQ(fileIoLockRetry(fd, 2, 1), 0) << "free once the other process ends";
    EXPECT_EQ(fileIoUnlock(fd), 0);
    fileIoClose(fd);
    for (int f : {ready[0], ready[1], release[0], release[1]}) close(f);

    int a = fileIoOpenLocked(p.c_str(), FILEIO_READWRITE);
    ASSERT_GE(a, 0);
    // A second open of the same file conflicts with the first even inside one process, because the
    // lock belongs to the open file and not to the process.
    int other = fileIoOpen(p.c_str(), FILEIO_READWRITE);
    EXPECT_EQ(fileIoLockRetry(other, 0, 1), -1) << "an open without sharing holds the lock";
    fileIoClose(other);
    fileIoClose(a);
}

TEST_F(FileTableTest, AtomicWriteReplacesOnlyAWholeFile) {
    std::string p = path("target");
    spit(p, "old");
    FileIoAtomic a;
    ASSERT_EQ(fileIoAtomicBegin(&a, p.c_str()), 0);
    EXPECT_EQ(fileIoWrite(a.fd, "partial", 7), 7);
    // Passing false gives up the new content: the result is -1 and the target keeps "old",
    // although the write itself succeeded.
    EXPECT_EQ(fileIoAtomicEnd(&a, false), -1);
    EXPECT_EQ(slurpText(p), "old");
    ASSERT_EQ(fileIoAtomicBegin(&a, p.c_str()), 0);
    EXPECT_EQ(fileIoWrite(a.fd, "new", 3), 3);
    EXPECT_EQ(fileIoAtomicEnd(&a, true), 0);
    EXPECT_EQ(slurpText(p), "new");
    int entries = 0;
    DIR* d = opendir(dir.c_str());
    while (dirent* e = readdir(d)) entries += e->d_name[0] != '.';
    closedir(d);
    EXPECT_EQ(entries, 1) << "no temporary file is left";
    // Starting already fails when the folder doesn't exist, before there is anything to write.
    EXPECT_EQ(fileIoAtomicBegin(&a, path("no/such/folder/x").c_str()), -1);
}

TEST_F(FileTableTest, AtomicWriteOfANewFileNamesItOnlyWhenWhole) {
    // A new file: nothing at the name until the end, nothing at all after a failure; written in
    // steps larger than one writeback step.
    const std::string p = path("fresh");
    // Five bytes more than one step, so the write has to go on past a step boundary.
    const std::string big(size_t(FILEIO_WRITEBACK_STEP) + 5, 'x');
    FileIoAtomic a;
    ASSERT_EQ(fileIoAtomicBegin(&a, p.c_str()), 0);
    EXPECT_FALSE(a.replaces);
    EXPECT_EQ(fileIoAtomicWrite(&a, "partial", 7), 7);
    EXPECT_NE(access(p.c_str(), F_OK), 0) << "no name before the end";
    EXPECT_EQ(fileIoAtomicEnd(&a, false), -1);
    EXPECT_NE(access(p.c_str(), F_OK), 0) << "a failed new file leaves nothing";
    ASSERT_EQ(fileIoAtomicBegin(&a, p.c_str()), 0);
    EXPECT_EQ(fileIoAtomicWrite(&a, big.data(), big.size()), int64_t(big.size()));
    EXPECT_EQ(fileIoAtomicEnd(&a, true), 0);
    EXPECT_EQ(slurpText(p), big);
    // A file that appears at the name while the new one is written is replaced whole.
    const std::string q = path("raced");
    ASSERT_EQ(fileIoAtomicBegin(&a, q.c_str()), 0);
    EXPECT_EQ(fileIoAtomicWrite(&a, "mine", 4), 4);
    // The name was free when the write began and is taken now, so the end can't rely on what the
    // beginning found. The longer text would leave a tail behind if the new content were merely
    // written over it.
    spit(q, "theirs, longer");
    EXPECT_EQ(fileIoAtomicEnd(&a, true), 0);
    EXPECT_EQ(slurpText(q), "mine");
    // A replacement written in steps keeps the old file on failure.
    ASSERT_EQ(fileIoAtomicBegin(&a, p.c_str()), 0);
    // The name now holds the file finished above, so this write counts as a replacement.
    EXPECT_TRUE(a.replaces);
    EXPECT_EQ(fileIoAtomicWrite(&a, "short", 5), 5);
    EXPECT_EQ(fileIoAtomicEnd(&a, false), -1);
    EXPECT_EQ(slurpText(p), big);
    int entries = 0;
    DIR* d = opendir(dir.c_str());
    while (dirent* e = readdir(d)) entries += e->d_name[0] != '.';
    closedir(d);
    // The two are "fresh" and "raced".
    EXPECT_EQ(entries, 2) << "no temporary file is left";
}

TEST_F(FileTableTest, StepWritesWithWritebackLandAtTheirPosition) {
    // More than one step from a position inside the file: the bytes before it stay, the position
    // counts every byte written.
    const std::string p = path("steps");
    spit(p, "head");
    const int fd = fileIoOpen(p.c_str(), FILEIO_READWRITE);
    ASSERT_GE(fd, 0);
    std::string big(size_t(2 * FILEIO_WRITEBACK_STEP) + 3, 'y');
    // The different last byte reveals a final piece of 3 bytes that is lost or lands in the wrong
    // place.
    big.back() = 'z';
    ASSERT_EQ(fileIoSeek(fd, 2, 0), 2);
    // Must start equal to the descriptor's position, here 2; the call moves it on by the bytes
    // written, to 2 + big.size().
    uint64_t at = 2;
    EXPECT_EQ(fileIoWriteSteps(fd, big.data(), big.size(), true, &at), int64_t(big.size()));
    EXPECT_EQ(at, 2 + big.size());
    EXPECT_EQ(fileIoClose(fd), 0);
    // Only "he" is left of "head", because writing began at offset 2.
    EXPECT_EQ(slurpText(p), "he" + big);
}

TEST_F(FileTableTest, MappingsCoverTheWholeFile) {
    spit(path("m"), "1 2 3");
    spit(path("e"), "");
    for (auto [leaf, text] : {std::pair<const char*, const char*>{"m", "1 2 3"}, {"e", ""}}) {
        int fd = fileIoOpen(path(leaf).c_str(), FILEIO_READ);
        FileIoMapping m;
        ASSERT_EQ(fileIoMapRead(fd, &m), 0);
        // The system can't map zero bytes, so an empty file may come back with a null pointer and
        // size 0; an empty literal then takes its place.
        EXPECT_EQ(std::string(m.data ? m.data : "", m.size), text);
        fileIoUnmap(&m);
        fileIoClose(fd);
    }
}

} // namespace

// A replacing slot leaves the old file whole at its name until the close, which puts the new one
// there; after a write that fell short the close removes the new file and keeps the old one.
TEST_F(FileTableTest, ReplacingSlotsTakeTheNameAtTheClose) {
    const std::string p = path("r.dat");
    spit(p, "old");
    struct Case {
        bool fdForm, failWrite;
        const char* after;
        int32_t closed;
    } cases[] = {{false, false, "new", 0}, {true, false, "new", 0}, {false, true, "old", -1}, {true, true, "old", -1}};
    for (const Case& c : cases) {
        // Restores the old content, since an earlier case may have left "new" at the name.
        spit(p, "old");
        const int32_t h = c.fdForm ? fileTableReplaceFd(ws.get(), st.get(), p.c_str())
                                   : fileTableReplace(ws.get(), st.get(), p.c_str());
        ASSERT_GT(h, 0);
        // This write succeeds even in the failing cases, so the close can't go by the last good
        // write: it has to remember that a later one fell short.
        EXPECT_EQ(fileTableWrite(ws.get(), h, "new", 3), 3u);
        if (c.failWrite) {
            const int fd = fileTableFd(ws.get(), h), ro = ::open(p.c_str(), O_RDONLY);
            // dup2 keeps the descriptor number, so the table goes on using its slot without
            // noticing the change.
            ASSERT_GE(dup2(ro, fd), 0); // the slot's descriptor now refuses writes
            ::close(ro);
            EXPECT_LT(fileTableWrite(ws.get(), h, "x", 1), 1u);
        }
        EXPECT_EQ(slurpText(p), "old") << "until the close";
        EXPECT_EQ(fileTableClose(ws.get(), st.get(), h), c.closed);
        EXPECT_EQ(slurpText(p), c.after) << c.fdForm << c.failWrite;
        DIR* d = opendir(dir.c_str());
        int files = 0;
        while (dirent* ent = readdir(d)) files += ent->d_name[0] != '.';
        closedir(d);
        EXPECT_EQ(files, 1) << "no temporary file left";
    }
    // A new name: no file until the close.
    const int32_t h = fileTableReplace(ws.get(), st.get(), path("fresh.dat").c_str());
    // Looked at while the slot is still open; the name appears only with the close below.
    EXPECT_NE(access(path("fresh.dat").c_str(), F_OK), 0);
    EXPECT_EQ(fileTableClose(ws.get(), st.get(), h), 0);
    EXPECT_EQ(access(path("fresh.dat").c_str(), F_OK), 0);
}
