// Column records of the metadata registry: ids, generic and unique names under the
// duplicate-header policy, shared records and their counts, detaching stored and fresh values.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "values/blockalloc.h"
#include "values/valuecell.h"
#include "files/dataframes/colmetaregistry.h"
#include "values/dfmeta.h"
#include "files/dataframes/dfrecords.h"
#include "values/dfrelease.h"
#include "files/dataframes/dfregistry.h"
#include "files/dataframes/dfservices.h"
#include "files/dataframes/dftext.h"
#include "hashpool/hashtables.h"
#include "state/workspace.h"

namespace {

struct Records : ::testing::Test {
    std::unique_ptr<Workspace> box = std::make_unique<Workspace>();
    Workspace* ws = box.get();
    void SetUp() override {
        ws->lruCapacity = 8;
        ASSERT_EQ(dfRegistryCreate(ws), 0);
    }
    void TearDown() override { dfRegistryFree(ws); }

    std::vector<std::string> names(const ColumnMetainfo* mi) {
        std::vector<std::string> out;
        for (int64_t i = 0; i < mi->columnCount; ++i) {
            const ColumnMetadata* r = dfSlotRecord(ws, mi, i);
            out.push_back(r && r->name ? r->name : "-");
        }
        return out;
    }
    ValueCell frame(ColumnMetainfo* mi, int64_t rows = 1) {
        ValueCell c{};
        auto* d = static_cast<double*>(valBlockAlloc(8 * size_t(rows * mi->columnCount)));
        for (int64_t k = 0; k < rows * mi->columnCount; ++k) d[k] = double(k);
        valSetMatrix(&c, d, rows, mi->columnCount);
        c.flags |= VF_METADATA;
        c.value = double(mi->id);
        return c;
    }
};

TEST_F(Records, IdsStartAtOneAndAgainAfterAClear) {
    ColumnMetainfo* mi = dfNewMetainfo(ws, 1);
    ColumnMetadata* r = dfNewColumnMeta(ws);
    EXPECT_EQ(mi->id, 1u);
    EXPECT_EQ(r->id, 1u);
    EXPECT_EQ(dfNewMetainfo(ws, 1)->id, 2u);
    dfRegistryClear(ws);
    EXPECT_EQ(dfFindMetainfo(ws, 1), nullptr);
    EXPECT_EQ(dfNewMetainfo(ws, 1)->id, 1u);
    EXPECT_EQ(dfNewColumnMeta(ws)->id, 1u);
}

TEST_F(Records, AnEmptySlotReadsAsAnUnnamedNumberColumn) {
    ColumnMetainfo* mi = dfNewMetainfo(ws, 2);
    ValueCell c = frame(mi);
    EXPECT_EQ(dfColumnKind(ws, &c, 0), DF_KIND_NUMBER);
    EXPECT_EQ(dfCellRecord(ws, &c, 1), nullptr);
    EXPECT_EQ(dfElementText(ws, &c, 1, 0, nullptr, 0), nullptr);
    dfDetachMetainfo(ws, &c);
    valRelease(ws, &c);
}

TEST_F(Records, DuplicateNamesFollowThePolicy) {
    const struct {
        uint32_t policy;
        std::vector<std::string> want;
    } cases[] = {
        {0, {"a", "a", "a"}},
        {POLICY_CHECK_DF_HEADER_DUPES, {"a", "a_2", "a_3"}},
    };
    for (const auto& t : cases) {
        ws->policy = t.policy;
        ColumnMetainfo* mi = dfNewMetainfo(ws, 3);
        for (int64_t i = 0; i < 3; ++i) ASSERT_NE(dfNewNamedColumnMeta(ws, mi, i, "a"), nullptr);
        EXPECT_EQ(names(mi), t.want) << t.policy;
        dfFreeMetainfo(ws, mi);
    }
}

TEST_F(Records, GenericNamesAvoidNamesTakenInTheSameMetainfo) {
    ColumnMetainfo* mi = dfNewMetainfo(ws, 3);
    ASSERT_NE(dfNewNamedColumnMeta(ws, mi, 0, "X2"), nullptr);
    ASSERT_EQ(dfSetGenericColumnName(ws, mi, 1), 0);
    ASSERT_EQ(dfSetGenericColumnName(ws, mi, 2), 0);
    EXPECT_EQ(names(mi), (std::vector<std::string>{"X2", "X2_2", "X3"}));
    // Another metainfo may use the same names.
    ColumnMetainfo* other = dfNewMetainfo(ws, 1);
    ASSERT_NE(dfNewNamedColumnMeta(ws, other, 0, "X2"), nullptr);
    EXPECT_EQ(names(other), (std::vector<std::string>{"X2"}));
}

TEST_F(Records, LongNamesStayWholeAndAreCutWhenMadeUnique) {
    ws->policy = POLICY_CHECK_DF_HEADER_DUPES;
    const std::string forty(40, 'n');
    ColumnMetainfo* mi = dfNewMetainfo(ws, 3);
    ASSERT_NE(dfNewNamedColumnMeta(ws, mi, 0, forty.c_str()), nullptr);
    ASSERT_NE(dfNewNamedColumnMeta(ws, mi, 1, forty.c_str()), nullptr);
    ASSERT_NE(dfNewNamedColumnMeta(ws, mi, 2, forty.c_str()), nullptr);
    const auto got = names(mi);
    EXPECT_EQ(got[0], forty);
    EXPECT_EQ(got[1], std::string(31, 'n')); // the first candidate is the name cut to 31
    EXPECT_EQ(got[2], std::string(29, 'n') + "_2");
    EXPECT_EQ(dfNameLookup(ws, mi, got[2].c_str()), 2);
}

TEST_F(Records, RegisteringASharedRecordUnderThePolicyCopiesIt) {
    ColumnMetainfo* a = dfNewMetainfo(ws, 1);
    ColumnMetadata* r = dfNewNamedColumnMeta(ws, a, 0, "k");
    ws->policy = POLICY_CHECK_DF_HEADER_DUPES;
    ColumnMetainfo* b = dfNewMetainfo(ws, 2);
    b->columnIds[0] = b->columnIds[1] = r->id;
    dfRegisterColumnMeta(ws, b, 0);
    dfRegisterColumnMeta(ws, b, 1);
    EXPECT_EQ(b->columnIds[0], r->id);
    EXPECT_NE(b->columnIds[1], r->id);
    EXPECT_EQ(names(b), (std::vector<std::string>{"k", "k_2"}));
    EXPECT_EQ(r->refCount, 2); // a's slot and b's first slot
    dfFreeMetainfo(ws, b);
    EXPECT_EQ(r->refCount, 1);
    dfFreeMetainfo(ws, a);
    EXPECT_EQ(dfFindColumnMeta(ws, 1), nullptr);
}

TEST_F(Records, DetachFreesOnlyAMetainfoThatNobodyStored) {
    ColumnMetainfo* stored = dfNewMetainfo(ws, 1);
    dfRetainMetainfo(ws, stored->id); // a symbol holds it
    ValueCell held = frame(stored);
    dfDetachMetainfo(ws, &held);
    EXPECT_NE(dfFindMetainfo(ws, stored->id), nullptr);
    valRelease(ws, &held);
    ColumnMetainfo* fresh = dfNewMetainfo(ws, 1);
    const uint32_t id = fresh->id;
    ValueCell result = frame(fresh);
    dfDetachMetainfo(ws, &result);
    EXPECT_EQ(dfFindMetainfo(ws, id), nullptr);
    EXPECT_FALSE(result.flags & VF_METADATA);
    valRelease(ws, &result);
}

TEST_F(Records, LabelSetsAreSharedAndOutliveTheFirstRecord) {
    ColumnMetainfo* a = dfNewMetainfo(ws, 1);
    ColumnMetadata* r = dfNewNamedColumnMeta(ws, a, 0, "c");
    r->kind = DF_KIND_CATEGORY;
    ASSERT_EQ(dfNewLabelSetSized(ws, r, 2), 0);
    tbbIntStrHashInsert(r->labels->map, 0, "lo");
    ColumnMetainfo* b = dfNewMetainfo(ws, 1);
    ColumnMetadata* s = dfNewNamedColumnMeta(ws, b, 0, "d");
    s->kind = DF_KIND_STRING;
    dfShareColumnLabels(ws, s, r);
    EXPECT_EQ(s->labels, r->labels);
    EXPECT_EQ(r->labels->refCount, 2);
    dfFreeMetainfo(ws, a);
    ValueCell c = frame(b);
    EXPECT_STREQ(dfElementText(ws, &c, 0, 0, nullptr, 0), "lo");
    valRelease(ws, &c); // owned and unstored: frees b, its record and the last label-set reference
    EXPECT_EQ(dfFindColumnMeta(ws, 2), nullptr);
}

TEST_F(Records, ElementTextsOfCategoryAndDateColumns) {
    ColumnMetainfo* mi = dfNewMetainfo(ws, 2);
    ColumnMetadata* cat = dfNewNamedColumnMeta(ws, mi, 0, "c");
    cat->kind = DF_KIND_CATEGORY;
    ASSERT_EQ(dfNewLabelSetSized(ws, cat, 1), 0);
    tbbIntStrHashInsert(cat->labels->map, 0, "zero");
    ColumnMetadata* date = dfNewNamedColumnMeta(ws, mi, 1, "d");
    date->kind = DF_KIND_DATE;
    char buf[64];
    // A code without a label: its number with a buffer, nothing without one.
    EXPECT_STREQ(dfCodeToText(ws, cat, 7, buf, sizeof buf), "7");
    EXPECT_EQ(dfCodeToText(ws, cat, 7, nullptr, 0), nullptr);
    EXPECT_EQ(dfCodeToText(ws, cat, missingValue(), buf, sizeof buf), nullptr);
    EXPECT_STREQ(dfCodeToText(ws, date, 86400, buf, sizeof buf), "1970-01-02");
    EXPECT_STREQ(dfCodeToText(ws, date, missingValue(), buf, sizeof buf, "fb"), "fb");
    dfFreeMetainfo(ws, mi);
}

TEST(HashTables, SeededHashChainsAndLabelMaps) {
    const double a = 1.0, b = 2.0;
    EXPECT_EQ(hashpoolHash64(&a, 8, 0), hashpoolHash64(&a, 8, 0));
    EXPECT_NE(hashpoolHash64(&a, 8, 0), hashpoolHash64(&a, 8, 1));
    // Chained keys depend on the order of the fields.
    EXPECT_NE(hashpoolHash64(&b, 8, hashpoolHash64(&a, 8, 0)), hashpoolHash64(&a, 8, hashpoolHash64(&b, 8, 0)));
    IntStrHash* m = tbbIntStrHashCreate();
    tbbIntStrHashInsert(m, 5, "x");
    tbbIntStrHashInsert(m, 3, "x");
    tbbIntStrHashInsert(m, 9, "y");
    EXPECT_EQ(tbbIntStrHashKeyFromValue(m, "x"), 3);
    EXPECT_EQ(tbbIntStrHashKeyFromValue(m, "z"), HASHPOOL_ABSENT);
    int32_t* codes;
    const char** texts;
    int64_t n;
    ASSERT_EQ(tbbIntStrHashPairs(m, &codes, &texts, &n), 0);
    ASSERT_EQ(n, 3);
    EXPECT_EQ(codes[0], 3);
    EXPECT_EQ(codes[2], 9);
    EXPECT_STREQ(texts[2], "y");
    free(codes);
    free(texts);
    IntStrHash* c = tbbIntStrHashClone(m);
    EXPECT_TRUE(tbbIntStrHashEqual(m, c));
    tbbIntStrHashInsert(c, 1, "w");
    EXPECT_FALSE(tbbIntStrHashEqual(m, c));
    StrIntHash* r = tbbIntStrHashReverseMapShallow(m);
    EXPECT_EQ(tbbGenericStrIntHashValue(r, "x"), 3);
    tbbGenericStrIntHashFree(r);
    tbbIntStrHashFree(c);
    tbbIntStrHashFree(m);
}

} // namespace

namespace {

// Single elements under the scalar-indexing policy carry a one-column metainfo from the cache.
TEST_F(Records, ElementCacheKeysNeverMixPairsAndHitsAreReused) {
    ColumnMetainfo* big = dfNewMetainfo(ws, 18);
    for (int64_t i = 0; i < 18; ++i) ASSERT_EQ(dfSetGenericColumnName(ws, big, i), 0);
    ColumnMetainfo* small = dfNewMetainfo(ws, 2);
    ASSERT_NE(dfNewNamedColumnMeta(ws, small, 0, "first"), nullptr);
    ASSERT_NE(dfNewNamedColumnMeta(ws, small, 1, "second"), nullptr);
    ValueCell a = frame(big), b = frame(small);
    dfRetainMetainfo(ws, big->id);
    dfRetainMetainfo(ws, small->id);
    auto element = [&](const ValueCell& src, int64_t column) {
        ValueCell r{};
        EXPECT_EQ(dfScalarElementMeta(ws, &r, &src, 7.0, column), 0);
        const ColumnMetainfo* mi = dfFindMetainfo(ws, uint32_t(r.value));
        std::string name = mi && mi->columnCount == 1 ? dfSlotRecord(ws, mi, 0)->name : "?";
        const uint32_t id = uint32_t(r.value);
        valRelease(ws, &r);
        return std::make_pair(id, name);
    };
    const auto e18 = element(a, 18);
    const auto e1 = element(b, 1);
    EXPECT_EQ(e18.second, "X18");
    EXPECT_EQ(e1.second, "first");
    EXPECT_NE(e18.first, e1.first);
    EXPECT_EQ(element(a, 18).first, e18.first); // the cached metainfo again
    valRelease(ws, &a);
    valRelease(ws, &b);
}

} // namespace
