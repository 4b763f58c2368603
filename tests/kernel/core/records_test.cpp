#include <gtest/gtest.h>

#include "state/program.h"
#include "values/structdef.h"
#include "state/callframe.h"
#include "base/errortable.h"
#include "core/symbols.h"
#include "state/execstate.h"
#include "state/threadslots.h"
#include "state/workspace.h"

TEST(ThreadSlots, DefaultsWithoutHooks) {
    EXPECT_EQ(engInputChar(), -1);
    EXPECT_EQ(engInputString(nullptr, 0), -1);
    EXPECT_EQ(engCursorPosition(), 1);
    EXPECT_EQ(engSetLastError(ERR_INVALID_DRIVE_SPECIFIER), 0);
    EXPECT_EQ(engSetLastError(0), ERR_INVALID_DRIVE_SPECIFIER);
}
