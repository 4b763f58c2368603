#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "core/sourcefiles.h"

namespace {
struct TableFixture : ::testing::Test {
    SourceFileTable* t = srcFileTableCreate();
    ~TableFixture() override { srcFileTableFree(t); }
    std::string name(int32_t id) {
        char buf[SRCFILE_NAME_BUF] = "unchanged";
        srcFileNameById(t, id, buf, sizeof buf);
        return buf;
    }
};
} // namespace

TEST_F(TableFixture, IdsInRegistrationOrderNamesWithLetterCase) {
    EXPECT_EQ(srcFileRegister(t, "b"), 1);
    EXPECT_EQ(srcFileRegister(t, "a"), 2);
    EXPECT_EQ(srcFileRegister(t, "B"), 3); // another file on Linux
    EXPECT_EQ(srcFileRegister(t, "b"), 1);
    EXPECT_EQ(srcFileIdByName(t, "A"), 0);
    EXPECT_EQ(srcFileIdByName(t, "B"), 3);
    EXPECT_EQ(srcFileIdByName(t, "c"), 0);
    EXPECT_EQ(name(1), "b");
    EXPECT_EQ(name(2), "a");
    EXPECT_EQ(name(3), "B");
}

TEST_F(TableFixture, NameByIdResults) {
    char buf[16] = "keep";
    EXPECT_EQ(srcFileNameById(t, 1, buf, sizeof buf), 1); // empty table
    srcFileRegister(t, "x.orv");
    EXPECT_EQ(srcFileNameById(t, 0, buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "");
    strcpy(buf, "keep");
    EXPECT_EQ(srcFileNameById(t, 9, buf, sizeof buf), 1);
    EXPECT_STREQ(buf, "keep");
    EXPECT_EQ(srcFileNameById(nullptr, 1, buf, sizeof buf), 1);
    EXPECT_EQ(srcFileIdByName(nullptr, "x.orv"), 0);
}

TEST_F(TableFixture, LongNamesKeptWholeAndCutOnlyByTheCallersBuffer) {
    std::string longName(3000, 'p');
    int32_t id = srcFileRegister(t, longName.c_str());
    EXPECT_EQ(srcFileIdByName(t, longName.c_str()), id);
    char small[8];
    EXPECT_EQ(srcFileNameById(t, id, small, sizeof small), 0);
    EXPECT_STREQ(small, "ppppppp");
}

TEST_F(TableFixture, DirectoryLiterals) {
    int32_t bare = srcFileRegister(t, "prog.orv");
    int32_t deep = srcFileRegister(t, "/data/x.prg");
    int32_t back = srcFileRegister(t, "C:\\data\\y.prg");
    struct Case { int32_t id; int32_t quoted; const char* text; } cases[] = {
        {bare, 0, "prog.orv/"}, {deep, 1, "\"/data/\""}, {deep, 0, "/data/"}, {back, 0, "C:/data/"},
    };
    for (const Case& c : cases) {
        char buf[SRCFILE_NAME_BUF] = "";
        srcFileDirById(t, c.id, buf, sizeof buf, c.quoted);
        EXPECT_STREQ(buf, c.text) << c.id;
    }
    char empty[8] = "";
    pathQuoteEscaped(empty, sizeof empty, 1);
    EXPECT_STREQ(empty, "\"/\"");
}

TEST_F(TableFixture, ConcurrentRegistrationGivesUniqueIds) {
    std::vector<std::thread> threads;
    for (int k = 0; k < 4; ++k) // four threads register the same 100 names
        threads.emplace_back([this] {
            for (int i = 0; i < 200; ++i) srcFileRegister(t, ("f" + std::to_string(i % 100)).c_str());
        });
    for (auto& th : threads) th.join();
    for (int i = 0; i < 100; ++i) {
        int32_t id = srcFileIdByName(t, ("f" + std::to_string(i)).c_str());
        EXPECT_GE(id, 1);
        EXPECT_LE(id, 100);
    }
    EXPECT_EQ(srcFileRegister(t, "new"), 101);
}
