// The 32-bit writer through a workspace's table of open files: the bytes of oxawrite but the
// revision, the refusals that leave the archive untouched, and the lock of the other writers.
#include <gtest/gtest.h>

#include <memory>

#include "archive/oxa32.h"
#include "archive/oxaaccess.h"
#include "archive/oxawrite.h"
#include "files/io/fileio.h"
#include "files/io/filetable.h"
#include "oxatestdir.h"
#include "state/workspace.h"

namespace {

class Oxa32 : public OxaDir {
protected:
    std::unique_ptr<Workspace> ws = std::make_unique<Workspace>();
    // Writes v under var and frees it on success and on refusal alike, so callers hand over fresh
    // cells. After each write no slot of the file table may still be in use, which catches an
    // archive left open on a failing path.
    int32_t write32(const std::string& leaf, ValueCell v, const char* var) {
        ValueCell n = stringCell(var);
        const int32_t s = oxaWrite32(ws.get(), nullptr, name(leaf), &v, &n);
        freeCell(v);
        freeCell(n);
        for (int32_t slot = FILE_TABLE_FIRST_SLOT; slot <= 100; ++slot) EXPECT_FALSE(fileTableInUse(ws.get(), slot));
        return s;
    }
};

TEST_F(Oxa32, SameBytesAsOxawriteButTheRevision) {
    create("a.oxa");
    create("b.oxa");
    ValueCell m = matCell(2, 3, {1, 2, 3, 4, 5, 6});
    ASSERT_EQ(write("a.oxa", &m, "x"), 0);
    freeCell(m);
    ASSERT_EQ(write32("b.oxa", matCell(2, 3, {1, 2, 3, 4, 5, 6}), "x"), 0);
    Bytes a = slurp(path("a.oxa")), b = slurp(path("b.oxa"));
    ASSERT_EQ(a.size(), 128u + 48 + 144);
    // The entry follows 128 header bytes and 48 data bytes, so its revision lies at 176 + 16. The
    // 32-bit writer stores 0 there; setting it to OXA_REVISION lets the whole files be compared.
    EXPECT_EQ(at<uint32_t>(b, 176 + 16), 0u);
    put<uint32_t>(b, 176 + 16, OXA_REVISION);
    EXPECT_EQ(a, b);
    EXPECT_EQ(write32("b.oxa", scalarCell(1), "X"), OXA_DUPLICATE);
}

TEST_F(Oxa32, RefusalsLeaveTheArchiveUntouched) {
    // A data area reaching 2^31 with the block and directory: refused, nothing written.
    create("far.oxa");
    Bytes far = slurp(path("far.oxa"));
    // Byte 96 holds the data size. The data would end 200 bytes below the limit; the 64-byte block
    // brings that to 136 below, and the 144-byte directory then goes 8 past it, so only counting
    // both gives the refusal.
    put<int64_t>(far, 40 + 56, int64_t(OXA32_LIMIT) - 128 - 200);
    spit(path("far.oxa"), far);
    EXPECT_EQ(write32("far.oxa", matCell(1, 8, std::vector<double>(8, 1.0)), "x"), OXA_UNSUPPORTED);
    EXPECT_EQ(slurp(path("far.oxa")), far);
    put<int64_t>(far, 40 + 56, int64_t(OXA32_LIMIT));
    spit(path("far.oxa"), far);
    EXPECT_EQ(write32("far.oxa", scalarCell(1), "x"), OXA_UNSUPPORTED);
    EXPECT_EQ(slurp(path("far.oxa")), far);
    // The other byte order.
    create("s.oxa", true);
    const Bytes swapped = slurp(path("s.oxa"));
    EXPECT_EQ(write32("s.oxa", scalarCell(1), "x"), OXA_SWAPPED_32);
    EXPECT_EQ(slurp(path("s.oxa")), swapped);
    EXPECT_EQ(write32("none.oxa", scalarCell(1), "x"), OXA_CANNOT_OPEN);
}

TEST_F(Oxa32, HeldArchiveIsNotOpened) {
    create("h.oxa");
    const int fd = fileIoOpenLocked(path("h.oxa").c_str(), FILEIO_READWRITE);
    ASSERT_GE(fd, 0);
    // The refusal comes from the descriptor held above; the same write succeeds once it is closed.
    EXPECT_EQ(write32("h.oxa", scalarCell(1), "x"), OXA_CANNOT_OPEN);
    fileIoClose(fd);
    EXPECT_EQ(write32("h.oxa", scalarCell(1), "x"), 0);
}

} // namespace
