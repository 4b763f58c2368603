// Updating and packing: the placement rules on the bytes of small archives, the block mover on
// overlapping ranges longer than its buffer, and the byte-swapped archive kept the exact twin of
// the native one through every change.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <dirent.h>
#include <sys/resource.h>
#include <functional>
#include <string>
#include <vector>

#include "archive/oxaaccess.h"
#include "archive/oxaupdate.h"
#include "archive/oxawrite.h"
#include "files/io/fileio.h"
#include "oxatestdir.h"

namespace {

constexpr size_t DIRSIZE_AT = 40 + 56, COUNT_AT = 40 + 16;

class OxaUpdate : public OxaDir {
public:
    int32_t update(const std::string& leaf, ValueCell v, const char* var, bool pack) {
        OxaArchive a;
        int32_t s = oxaOpenArchive(name(leaf), FILEIO_READWRITE, &a);
        if (!s) s = oxaUpdateValue(&a, path(leaf).c_str(), nullptr, &v, var, pack);
        freeCell(v);
        return s;
    }
    int32_t pack(const std::string& leaf) {
        OxaArchive a;
        int32_t s = oxaOpenArchive(name(leaf), FILEIO_READWRITE, &a);
        if (!s) s = oxaPack(&a, path(leaf).c_str());
        return s;
    }
    int32_t put(const std::string& leaf, ValueCell v, const char* var) {
        const int32_t s = write(leaf, &v, var);
        freeCell(v);
        return s;
    }
    // Entry of var in this machine's order.
    ArchiveEntry entryOf(const std::string& leaf, const char* var) {
        OxaArchive a;
        ArchiveEntry e{};
        EXPECT_EQ(find(leaf, var, &a, &e), 0) << var;
        return e;
    }
    int64_t dataSize(const std::string& leaf) { return at<int64_t>(slurp(path(leaf)), DIRSIZE_AT); }
    // Three 2x2 matrices a, b, c of 32 bytes each, blocks in that order.
    void abc(const std::string& leaf, bool swapped = false) {
        create(leaf, swapped);
        ASSERT_EQ(put(leaf, matCell(2, 2, {1, 2, 3, 4}), "a"), 0);
        ASSERT_EQ(put(leaf, matCell(2, 2, {5, 6, 7, 8}), "b"), 0);
        ASSERT_EQ(put(leaf, matCell(2, 2, {9, 10, 11, 12}), "c"), 0);
    }
};

TEST_F(OxaUpdate, SameSizeRewritesInPlace) {
    abc("x.oxa");
    const Bytes before = slurp(path("x.oxa"));
    ASSERT_EQ(update("x.oxa", matCell(1, 4, {-1, -2, -3, -4}), "B", false), 0);
    const Bytes after = slurp(path("x.oxa"));
    ASSERT_EQ(after.size(), before.size());
    EXPECT_TRUE(std::equal(before.begin(), before.begin() + 128, after.begin()));
    EXPECT_EQ(at<double>(after, 128 + 32), -1.0);
    const ArchiveEntry e = entryOf("x.oxa", "b");
    EXPECT_EQ(e.dataOffset, 32);
    EXPECT_EQ(e.rows, 1);
    EXPECT_EQ(e.columns, 4);
    EXPECT_EQ(e.entryIndex, 2);
}

TEST_F(OxaUpdate, SmallerLeavesGapThatPackRemoves) {
    abc("x.oxa");
    ASSERT_EQ(update("x.oxa", matCell(1, 1, {42}), "a", false), 0);
    EXPECT_EQ(dataSize("x.oxa"), 96);
    EXPECT_EQ(entryOf("x.oxa", "a").dataSize, 8);
    const size_t len = slurp(path("x.oxa")).size();
    ASSERT_EQ(pack("x.oxa"), 0);
    EXPECT_EQ(slurp(path("x.oxa")).size(), len - 24);
    EXPECT_EQ(dataSize("x.oxa"), 72);
    EXPECT_EQ(entryOf("x.oxa", "b").dataOffset, 8);
    EXPECT_EQ(entryOf("x.oxa", "c").dataOffset, 40);
    OxaArchive a;
    ArchiveEntry e{};
    ASSERT_EQ(find("x.oxa", "c", &a, &e), 0);
    double v[4];
    ASSERT_EQ(oxaReadAt(&a, 128 + 40, v, sizeof v), 0);
    EXPECT_EQ(v[3], 12.0);
}

TEST_F(OxaUpdate, GapOfTheLastBlockStays) {
    abc("x.oxa");
    ASSERT_EQ(update("x.oxa", stringCell("hi"), "c", false), 0);
    const Bytes before = slurp(path("x.oxa"));
    EXPECT_EQ(dataSize("x.oxa"), 96);
    EXPECT_EQ(pack("x.oxa"), 0);
    EXPECT_EQ(slurp(path("x.oxa")), before);
    // A string replacing a matrix keeps nothing of the matrix's fields.
    const ArchiveEntry e = entryOf("x.oxa", "c");
    EXPECT_EQ(e.type, OXA_STRING);
    EXPECT_EQ(e.elementFormat, 0);
    EXPECT_EQ(e.rows, 0);
    EXPECT_EQ(e.columns, 3);
    EXPECT_EQ(e.complexFlag, 0);
}

TEST_F(OxaUpdate, GrowingPlacement) {
    abc("x.oxa");
    // Even the last block grows at the end, so the old value stays whole until the header
    // commits: its old place becomes a gap, the file ends right after the directory.
    ASSERT_EQ(update("x.oxa", matCell(2, 3, {1, 2, 3, 4, 5, 6}), "c", false), 0);
    EXPECT_EQ(entryOf("x.oxa", "c").dataOffset, 96);
    EXPECT_EQ(dataSize("x.oxa"), 144);
    EXPECT_EQ(slurp(path("x.oxa")).size(), 128u + 144 + 3 * 144);
    // Any other block moves to the end too.
    ASSERT_EQ(update("x.oxa", matCell(1, 5, {1, 2, 3, 4, 5}), "a", false), 0);
    EXPECT_EQ(entryOf("x.oxa", "a").dataOffset, 144);
    EXPECT_EQ(dataSize("x.oxa"), 184);
    // Rewritten at its new place with the same size.
    ASSERT_EQ(update("x.oxa", matCell(5, 1, {9, 9, 9, 9, 9}), "a", false), 0);
    EXPECT_EQ(entryOf("x.oxa", "a").dataOffset, 144);
    ASSERT_EQ(pack("x.oxa"), 0);
    EXPECT_EQ(entryOf("x.oxa", "b").dataOffset, 0);
    EXPECT_EQ(entryOf("x.oxa", "c").dataOffset, 32);
    EXPECT_EQ(entryOf("x.oxa", "a").dataOffset, 80);
    EXPECT_EQ(slurp(path("x.oxa")).size(), 128u + 120 + 3 * 144);
}

TEST_F(OxaUpdate, UpdateAndPack) {
    abc("x.oxa");
    // Larger, not last: the later blocks close up, the variable ends last, the directory keeps its order.
    ASSERT_EQ(update("x.oxa", matCell(1, 6, {1, 2, 3, 4, 5, 6}), "a", true), 0);
    EXPECT_EQ(entryOf("x.oxa", "b").dataOffset, 0);
    EXPECT_EQ(entryOf("x.oxa", "c").dataOffset, 32);
    EXPECT_EQ(entryOf("x.oxa", "a").dataOffset, 64);
    EXPECT_EQ(entryOf("x.oxa", "a").entryIndex, 1);
    EXPECT_EQ(dataSize("x.oxa"), 112);
    // Smaller, last: the file ends right after the directory.
    ASSERT_EQ(update("x.oxa", scalarCell(7), "a", true), 0);
    EXPECT_EQ(dataSize("x.oxa"), 72);
    EXPECT_EQ(slurp(path("x.oxa")).size(), 128u + 72 + 3 * 144);
    // Smaller, first: every later block moves down behind it.
    ASSERT_EQ(update("x.oxa", scalarCell(1), "b", true), 0);
    EXPECT_EQ(entryOf("x.oxa", "c").dataOffset, 8);
    EXPECT_EQ(entryOf("x.oxa", "a").dataOffset, 40);
    EXPECT_EQ(slurp(path("x.oxa")).size(), 128u + 48 + 3 * 144);
}

TEST_F(OxaUpdate, Statuses) {
    create("e.oxa");
    EXPECT_EQ(update("e.oxa", scalarCell(1), "a", false), OXA_NO_VARIABLES);
    EXPECT_EQ(update("e.oxa", scalarCell(1), "a", true), OXA_NO_VARIABLES);
    EXPECT_EQ(pack("e.oxa"), OXA_NO_VARIABLES);
    abc("x.oxa");
    const Bytes before = slurp(path("x.oxa"));
    EXPECT_EQ(update("x.oxa", scalarCell(1), "zz", false), OXA_NOT_FOUND);
    ValueCell proc{};
    proc.flags = VT_PROC;
    OxaArchive a;
    ASSERT_EQ(oxaOpenArchive(name("x.oxa"), FILEIO_READWRITE, &a), 0);
    EXPECT_EQ(oxaUpdateValue(&a, path("x.oxa").c_str(), nullptr, &proc, "a", false), OXA_UNSUPPORTED);
    a.oxaClose();
    EXPECT_EQ(slurp(path("x.oxa")), before);
}

// The bytes of a gap hold what was there before, in the order it was written: zeroed in both
// twins, by the native directory.
void clearGaps(const Bytes& native, Bytes* a, Bytes* b) {
    const int64_t count = at<int64_t>(native, COUNT_AT), size = at<int64_t>(native, DIRSIZE_AT);
    std::vector<bool> used(size_t(size), false);
    for (int64_t k = 0; k < count; ++k) {
        const ArchiveEntry e = at<ArchiveEntry>(native, size_t(128 + size + 144 * k));
        for (int64_t i = 0; i < e.dataSize; ++i) used[size_t(e.dataOffset + i)] = true;
    }
    for (int64_t i = 0; i < size; ++i)
        if (!used[size_t(i)]) (*a)[size_t(128 + i)] = (*b)[size_t(128 + i)] = 0;
}

// The byte-swapped archive goes through the same changes and stays the twin of the native one.
TEST_F(OxaUpdate, SwappedArchiveIsTheTwin) {
    abc("n.oxa");
    abc("s.oxa", true);
    ASSERT_EQ(oxaToSwapped(slurp(path("n.oxa"))), slurp(path("s.oxa")));
    const std::vector<std::function<int32_t(const std::string&)>> steps = {
        [&](const std::string& f) { return update(f, matCell(1, 1, {3}), "a", false); },
        [&](const std::string& f) { return update(f, matCell(1, 5, {1, 2, 3, 4, 5}), "b", false); },
        [&](const std::string& f) { return update(f, matCell(3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9}), "c", false); },
        [&](const std::string& f) { return pack(f); },
        [&](const std::string& f) { return update(f, matCell(2, 4, {1, 2, 3, 4, 5, 6, 7, 8}), "A", true); },
        [&](const std::string& f) { return update(f, scalarCell(2), "c", true); },
    };
    for (size_t k = 0; k < steps.size(); ++k) {
        ASSERT_EQ(steps[k]("n.oxa"), 0) << k;
        ASSERT_EQ(steps[k]("s.oxa"), 0) << k;
        const Bytes native = slurp(path("n.oxa"));
        Bytes twin = oxaToSwapped(native), swapped = slurp(path("s.oxa"));
        ASSERT_EQ(twin.size(), swapped.size()) << k;
        clearGaps(native, &twin, &swapped);
        ASSERT_EQ(twin, swapped) << "after step " << k;
    }
    EXPECT_EQ(update("s.oxa", scalarCell(1), std::string(79, 'q').c_str(), false), OXA_NOT_FOUND);
}

// A write that falls short (the file size limit) leaves the archive byte for byte as it was and
// no temporary file behind; the archive stays usable.
TEST_F(OxaUpdate, FailedWritesLeaveTheOldArchive) {
    const std::vector<std::function<int32_t(OxaUpdate*)>> calls = {
        [](OxaUpdate* t) { return t->update("f.oxa", matCell(32, 32, std::vector<double>(1024, 1.0)), "a", false); },
        [](OxaUpdate* t) { return t->update("f.oxa", matCell(32, 32, std::vector<double>(1024, 1.0)), "a", true); },
        [](OxaUpdate* t) { return t->update("f.oxa", scalarCell(1), "a", true); },
        [](OxaUpdate* t) { return t->pack("f.oxa"); },
    };
    for (size_t k = 0; k < calls.size(); ++k) {
        abc("f.oxa");
        ASSERT_EQ(update("f.oxa", scalarCell(3), "b", false), 0); // a gap for the pack
        const Bytes before = slurp(path("f.oxa"));
        rlimit saved{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
        auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lim = saved;
        lim.rlim_cur = before.size() - 100;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &lim), 0);
        const int32_t s = calls[k](this);
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);
        EXPECT_EQ(s, OXA_SHORT_WRITE) << k;
        EXPECT_EQ(slurp(path("f.oxa")), before) << k;
        DIR* d = opendir(dir.c_str());
        int files = 0;
        while (dirent* ent = readdir(d)) files += ent->d_name[0] != '.';
        closedir(d);
        EXPECT_EQ(files, 1) << k;
        EXPECT_EQ(calls[k](this), 0) << k;
    }
}

// A descriptor of the archive that packing replaced no longer names the file at the path; the
// openers of writers take the new file.
TEST_F(OxaUpdate, ReplacedArchiveIsOpenedAgain) {
    abc("x.oxa");
    ASSERT_EQ(update("x.oxa", scalarCell(1), "a", false), 0);
    const int fd = fileIoOpen(path("x.oxa").c_str(), FILEIO_READ);
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(oxaStillAtPath(fd, path("x.oxa").c_str()));
    ASSERT_EQ(pack("x.oxa"), 0);
    EXPECT_FALSE(oxaStillAtPath(fd, path("x.oxa").c_str()));
    fileIoClose(fd);
    EXPECT_EQ(update("x.oxa", scalarCell(2), "b", false), 0);
    EXPECT_EQ(entryOf("x.oxa", "b").dataSize, 8);
}

// Moves longer than the buffer, up and down, overlapping or not, keep every byte.
TEST_F(OxaUpdate, MoveBlockKeepsEveryByte) {
    const uint64_t M = OXA_MOVE_PIECE;
    struct Case {
        uint64_t src, dst, n;
    } cases[] = {
        {0, 1000, 2 * M + 77},      // up by less than the length
        {5000, 3, 3 * M + 1},       // down, overlapping
        {10, 3 * M, M / 2},         // up, apart
        {M + 5, M + 5 + M, M},      // up by exactly the length
        {7, 7, M + 1},              // onto itself
    };
    for (const Case& c : cases) {
        const uint64_t size = std::max(c.src, c.dst) + c.n + 16;
        Bytes img(size);
        for (uint64_t k = 0; k < size; ++k) img[k] = static_cast<unsigned char>((k * 131 + k / 977) & 0xff);
        spit(path("m.bin"), img);
        Bytes want = img;
        std::memmove(want.data() + c.dst, img.data() + c.src, c.n);
        const int fd = fileIoOpen(path("m.bin").c_str(), FILEIO_READWRITE);
        ASSERT_GE(fd, 0);
        std::vector<unsigned char> buf(M);
        EXPECT_EQ(oxaMoveBlock(fd, buf.data(), c.src, c.dst, c.n), 0);
        // A source past the end reads short.
        EXPECT_EQ(oxaMoveBlock(fd, buf.data(), size, 0, 8), OXA_SHORT_READ);
        fileIoClose(fd);
        EXPECT_TRUE(slurp(path("m.bin")) == want) << c.src << " -> " << c.dst;
    }
}

} // namespace

// Where no copy can be made beside the archive (here a second hard link, which a rename would
// split), packing moves the blocks inside the file: the same bytes as the copy gives, in both
// byte orders, and the link kept.
TEST_F(OxaUpdate, PacksInPlaceWhereNoCopyCanBeMade) {
    const std::vector<std::function<int32_t(const std::string&)>> steps = {
        [&](const std::string& f) { return update(f, matCell(1, 5, {1, 2, 3, 4, 5}), "b", false); },
        [&](const std::string& f) { return update(f, scalarCell(3), "a", false); },
        [&](const std::string& f) { return pack(f); },
        [&](const std::string& f) { return update(f, matCell(3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9}), "a", true); },
        [&](const std::string& f) { return update(f, scalarCell(2), "b", true); },
    };
    for (bool swapped : {false, true}) {
        abc("copy.oxa", swapped);
        abc("here.oxa", swapped);
        ASSERT_EQ(link(path("here.oxa").c_str(), path("link.oxa").c_str()), 0);
        for (size_t k = 0; k < steps.size(); ++k) {
            ASSERT_EQ(steps[k]("copy.oxa"), 0) << k;
            ASSERT_EQ(steps[k]("here.oxa"), 0) << k;
            EXPECT_EQ(slurp(path("here.oxa")), slurp(path("copy.oxa"))) << "swapped " << swapped << ", step " << k;
        }
        EXPECT_EQ(slurp(path("link.oxa")), slurp(path("here.oxa")));
        EXPECT_EQ(entryOf("here.oxa", "a").dataSize, 72);
        std::remove(path("link.oxa").c_str());
    }
}
