// datdump as a process: the line layout for empty, full and partial lines, the character
// column, a missing file among good ones and the usage status.
#include <gtest/gtest.h>

#include "toolrun.h"

namespace {

TEST(Datdump, DumpsEachFileInTurn) {
    ToolDir d;
    d.write("empty", "");
    d.write("sixteen", "ABCDEFGHIJKLMNOP");
    d.write("seventeen", std::string("A\nC\xc8") + "EFGHIJKLMNOPQ");
    const ToolResult r = d.run(DATDUMP_EXE, {"empty", "sixteen", "gone", "seventeen"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out,
              "(empty)\n\n\n"
              "(sixteen)\n"
              "00000000:  41 42 43 44 45 46 47 48 - 49 4a 4b 4c 4d 4e 4f 50      ABCDEFGH - IJKLMNOP\n\n\n"
              "(gone)  not found\n"
              "(seventeen)\n"
              "00000000:  41 0a 43 c8 45 46 47 48 - 49 4a 4b 4c 4d 4e 4f 50      A.C.EFGH - IJKLMNOP\n"
              "00000010:  51                                                    Q\n\n");
}

TEST(Datdump, PartialLineOfMoreThanEightBytes) {
    ToolDir d;
    d.write("ten", "0123456789");
    const ToolResult r = d.run(DATDUMP_EXE, {"ten"});
    EXPECT_EQ(r.out, "(ten)\n00000000:  30 31 32 33 34 35 36 37 - 38 39                        "
                     "01234567 - 89\n\n");
}

TEST(Datdump, NoArgumentGivesUsageAnd255) {
    ToolDir d;
    const ToolResult r = d.run(DATDUMP_EXE, {});
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.out, "Usage:  datdump file1 file2...\n");
}

} // namespace
