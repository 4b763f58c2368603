// Release of cells: owned blocks freed once and marked, views left alone, flat sparse blocks handled.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "values/structdef.h"
#include "core/structvalue.h"
#include "values/valuecell.h"
#include "core/valsparse.h"

namespace {

// The block comes from malloc because the tests that keep it give it back with free. The cell ends
// up with plain VT_MAT flags, which the exact flag comparisons below build on.
ValueCell ownedMatrix(double x) {
    auto* p = static_cast<double*>(malloc(sizeof(double)));
    *p = x;
    ValueCell c{};
    valSetMatrix(&c, p, 1, 1);
    return c;
}

// The flags are assigned, not added, so VT_MAT goes and the one-double block is now read as a flat
// sparse value.
ValueCell flatSparse() {
    ValueCell c = ownedMatrix(emptyPlaceholder());
    c.flags = VT_SPARSEMAT | VF_EMPTY;
    return c;
}

} // namespace

TEST(Release, OwnedBlockFreedAndMarked) {
    ValueCell c = ownedMatrix(1);
    c.flags |= VF_METADATA;
    valRelease(nullptr, &c);
    EXPECT_EQ(c.data, nullptr);
    // VF_OWNERSHIP appears only after the release: it marks a block already freed. The exact
    // comparison also shows that VF_METADATA was cleared.
    EXPECT_EQ(c.flags, VT_MAT | VF_OWNERSHIP);
}

TEST(Release, StaticViewFreesNothingAndClearsOnlyMetadata) {
    ValueCell holder = ownedMatrix(3);
    // The struct copy shares the holder's block; only VF_STATIC, added next, tells the view from
    // its owner.
    ValueCell view = holder;
    view.flags |= VF_STATIC | VF_METADATA;
    valRelease(nullptr, &view);
    EXPECT_EQ(view.data, holder.data);
    EXPECT_EQ(view.flags, VT_MAT | VF_STATIC);
    EXPECT_EQ(*static_cast<double*>(holder.data), 3.0); // still readable: ASan would flag a freed block
    free(holder.data);
}

TEST(Release, WithoutMetadataKeepsTheMark) {
    ValueCell c = ownedMatrix(1);
    c.flags |= VF_METADATA;
    // The last argument, 0, keeps VF_METADATA, which valRelease clears in the first test; the
    // block is freed either way.
    valReleaseEx(nullptr, &c, 0);
    EXPECT_EQ(c.data, nullptr);
    EXPECT_EQ(c.flags, VT_MAT | VF_METADATA | VF_OWNERSHIP);
}

TEST(Release, FlatSparseBlocks) {
    ValueCell none{};
    none.flags = VT_SPARSEMAT | VF_EMPTY;
    EXPECT_EQ(valFreeSparse(&none), 1);

    ValueCell s = flatSparse();
    // Kept for comparing addresses only; the block must not be read after the release.
    void* block = s.data;
    valReleaseSparse(&s);
    EXPECT_EQ(s.data, block); // the pointer keeps its value; the marks say it is released
    EXPECT_EQ(s.flags & VF_OWNERSHIP, VF_OWNERSHIP);
    valReleaseSparse(&s); // released already: nothing freed twice

    ValueCell any = flatSparse();
    valReleaseAny(nullptr, &any);
    // Unlike valReleaseSparse, valReleaseAny also clears the pointer.
    EXPECT_EQ(any.data, nullptr);
}

TEST(Release, FlatSparseCopyIsPrivate) {
    ValueCell owner = flatSparse();
    ValueCell view = owner;
    view.flags |= VF_STATIC;
    // Stops the test on failure, since both cells would then still share one block and the two
    // free calls below would free it twice.
    ASSERT_EQ(valCopySparse(&view), 0);
    EXPECT_NE(view.data, owner.data);
    EXPECT_TRUE(valOwnsBlock(&view));
    // The placeholder's bits form a NaN, which is unequal even to itself, so the bits are compared
    // as an integer.
    EXPECT_EQ(std::bit_cast<uint64_t>(*static_cast<double*>(view.data)), 0x7fffffff0000ffffull);
    free(view.data);
    free(owner.data);
}

TEST(Release, SparseObjectsWithoutData) {
    ValueCell object{};
    object.flags = VT_SPARSEMAT;
    EXPECT_EQ(valCopySparse(&object), 1);
    EXPECT_EQ(valFreeSparse(&object), 1);
    SparseMatrix* out = nullptr;
    // A null source gives 567, the error that sparse status 1 maps to in the table test below.
    EXPECT_EQ(sparseToComplex(nullptr, &out), 567);
}

TEST(Release, StructureMembersAndBlockFreed) {
    // A 1x2 structure of two members: a matrix and a scalar, each element.
    constexpr uint32_t kMembers = 2;
    // Members lie element by element: with two members each, element 1 starts at index 2, so
    // matrices are at 0 and 2 and scalars at 1 and 3.
    auto* members = static_cast<StructMember*>(calloc(2 * kMembers, sizeof(StructMember)));
    for (int e = 0; e < 2; ++e) {
        members[e * kMembers].cell = ownedMatrix(e);
        // A structure's release has to free its member blocks even when they carry VF_STATIC,
        // unlike the release of a lone view.
        members[e * kMembers].cell.flags |= VF_STATIC;
        valSetScalar(&members[e * kMembers + 1].cell, 5);
    }
    ValueCell s{};
    s.flags = VT_OSTRUCT;
    // The member count sits in the upper 32 bits of the value field, here 0x200000000. The bits
    // must be carried over as they are; a numeric conversion would store another pattern.
    s.value = std::bit_cast<double>(uint64_t(kMembers) << 32);
    s.rows = 1;
    s.cols = 2;
    s.data = members;
    EXPECT_EQ(structMemberCount(&s), kMembers);
    valReleaseAny(nullptr, &s); // LeakSanitizer checks that every member block went
    EXPECT_EQ(s.data, nullptr);
    EXPECT_EQ(s.flags, uint32_t(VT_OSTRUCT)); // structure release leaves the marks
    EXPECT_EQ(structValueFree(nullptr, &s), 1);
}

TEST(SparseStatus, Table) {
    const std::pair<uint32_t, int32_t> cases[] = {{1, 567},   {2, 58},    {8, 568},   {14, 568},  {15, 568},
                                                  {25, 30},   {41, 48},   {478, 580}, {485, 590}, {486, 518},
                                                  {0, 554},   {3, 554},   {999, 554}};
    // Statuses 0, 3 and 999 all give the fallback error 554.
    for (auto [status, error] : cases) EXPECT_EQ(sparseStatusToError(status), error) << status;
}

TEST(MemDup, CopiesBytes) {
    const char text[] = "0123456789";
    // sizeof counts the terminating zero, 11 bytes in all, so the copy can be compared as a
    // string.
    char* p = static_cast<char*>(memDup(text, sizeof text));
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p, text);
    free(p);
}
