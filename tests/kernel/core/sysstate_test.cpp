// sysstate's column-metainfo cases, which need a dataframe value that programs cannot make yet.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "cells.h"
#include "core/dispatch.h"
#include "values/freedblocks.h"
#include "core/sysstate.h"
#include "files/dataframes/colmetaregistry.h"
#include "files/dataframes/dfservices.h"
#include "values/colmetainfo.h"
#include "state/execstate.h"
#include "state/workspace.h"

namespace {

// Supplies a workspace with a column-metainfo registry holding one record for the two columns with
// ids 7 and 9. The tests call the built-in directly on a small stack.
struct SysStateMeta : ::testing::Test {
    std::unique_ptr<Workspace> wsBox = std::make_unique<Workspace>();
    // Initialised from wsBox, so it must stay declared after it.
    Workspace* ws = wsBox.get();
    std::unique_ptr<ExecState> exec = std::make_unique<ExecState>();
    std::vector<ValueCell> stack = std::vector<ValueCell>(16);
    FreedBlockSet* freed = nullptr;
    ColumnMetainfo* mi = nullptr;

    void SetUp() override {
        vmInitDispatch();
        ws->stackSize = 16;
        // The registry has to exist before a metainfo record can be made in it.
        ASSERT_EQ(dfRegistryCreate(ws), 0);
        exec->ws = ws;
        exec->frame = &exec->frames[0];
        freedBlockSetCreate(&freed);
        mi = dfNewMetainfo(ws, 2);
        ASSERT_NE(mi, nullptr);
        mi->columnIds[0] = 7;
        mi->columnIds[1] = 9;
        mi->refCount = 3; // held elsewhere: releasing the argument does not free it
    }
    void TearDown() override {
        freeCell(stack[1]);
        dfRegistryFree(ws);
        freedBlockSetDestroy(&freed);
    }
    ValueCell dataframe() {
        // What makes this 1 by 2 matrix a dataframe is the flag together with the value word,
        // which carries the id of the metainfo record as a double.
        ValueCell c = matCell(1, 2, {1, 2});
        c.flags |= VF_METADATA;
        c.value = double(mi->id);
        return c;
    }
    // Places the query number in cell 1 and its argument in cell 2. The result replaces cell 1
    // without the old content being released here, so a test frees each result before the next
    // call.
    int32_t call(double which, ValueCell y) {
        stack[1] = matCell(1, 1, {which});
        stack[2] = y;
        return intr_sysstate(ws, exec.get(), stack.data(), &freed, exec->frame, 2);
    }
};

TEST_F(SysStateMeta, DataframeQueries) {
    ASSERT_EQ(call(8881, dataframe()), 1);
    EXPECT_EQ(stack[1].value, double(mi->id));
    freeCell(stack[1]);

    ASSERT_EQ(call(8882, dataframe()), 1);
    ASSERT_EQ(stack[1].rows, 2);
    EXPECT_EQ(static_cast<double*>(stack[1].data)[0], 7);
    EXPECT_EQ(static_cast<double*>(stack[1].data)[1], 9);
    freeCell(stack[1]);

    // The count by the id alone; an unknown id gives an empty matrix.
    ASSERT_EQ(call(8883, matCell(1, 1, {double(mi->id)})), 1);
    // Still the count of 3 from SetUp, although two dataframe arguments have been passed in by
    // now.
    EXPECT_EQ(stack[1].value, 3);
    freeCell(stack[1]);
    // No record has this id, yet the query succeeds: it returns 1 and an empty matrix, not an
    // error.
    ASSERT_EQ(call(8883, matCell(1, 1, {double(mi->id) + 100})), 1);
    EXPECT_TRUE(stack[1].flags & VF_EMPTY);
}

TEST_F(SysStateMeta, NonDataframesAreTypeMismatches) {
    // A plain matrix lacks the metadata flag, so its number is not taken for an id by this query,
    // whereas 8883 accepts a bare number.
    EXPECT_EQ(call(8881, matCell(1, 1, {1})), -ERR_TYPE_MISMATCH);
    EXPECT_EQ(call(8882, stringCell("df")), -ERR_TYPE_MISMATCH);
    EXPECT_EQ(call(8883, stringCell("df")), -ERR_TYPE_MISMATCH);
}

} // namespace
