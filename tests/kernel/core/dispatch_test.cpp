#include <gtest/gtest.h>

#include <bit>
#include <cmath>

#include "core/dispatch.h"
#include "values/valuecell.h"

namespace {
int32_t fakeHandler(VmContext&, int32_t top) { return top + 1; }
}

TEST(Dispatch, RegistersOnceAndRefusesOutOfRange) {
    EXPECT_TRUE(vmRegisterHandler(4000, fakeHandler));
    EXPECT_FALSE(vmRegisterHandler(4000, fakeHandler));
    EXPECT_FALSE(vmRegisterHandler(VM_OPCODE_LIMIT, fakeHandler));
    VmContext ctx{};
    EXPECT_EQ(vmDispatchTable[4000].handler(ctx, 2), 3);
}

// Each directory registers its own opcodes once: a second registration would be refused and its
// handler silently never run.
TEST(Dispatch, NoSubsystemRegistrationIsRefused) { EXPECT_EQ(vmRefusedRegistrations(), 0u); }

TEST(ValueCellCoding, NanCodedValues) {
    EXPECT_EQ(std::bit_cast<uint64_t>(missingValue()), 0x7fffffff00000000ull);
    EXPECT_TRUE(isNanCoded(nanCode(117)));
    EXPECT_EQ(dblLowWord(nanCode(117)), 117u);
    // The missing value is a quiet NaN carrying code 0, apart from the other coded values.
    EXPECT_TRUE(std::isnan(missingValue()));
    EXPECT_TRUE(isNanCoded(missingValue()));
    EXPECT_EQ(dblLowWord(missingValue()), 0u);
    EXPECT_NE(std::bit_cast<uint64_t>(missingValue()), std::bit_cast<uint64_t>(emptyPlaceholder()));
}
