// Unique and temporary names: each file is created exclusively, kept and handed to the caller.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "base/tempfiles.h"

namespace {

class TempFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/orvex-temp-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = std::string(tmpl) + "/";
    }
    void TearDown() override { (void)std::system(("rm -rf '" + dir + "'").c_str()); }
    std::string dir;
};

mode_t modeOf(const char* path) {
    struct stat st{};
    return stat(path, &st) == 0 ? (st.st_mode & 0777) : mode_t(-1);
}

} // namespace

TEST_F(TempFilesTest, UniqueNameForm) {
    char name[TEMP_NAME_MAX];
    uniqueName(name, sizeof name, dir.c_str(), "pre", ".tmp");
    const std::string rest = std::string(name).substr(dir.size());
    EXPECT_TRUE(std::regex_match(rest, std::regex("pre[0-9a-f]{4,}[0-9a-f]{8}[0-9a-f]{8}[0-9a-f]{5,}\\.tmp"))) << rest;
    char small[8];
    uniqueName(small, sizeof small, dir.c_str(), "pre", ".tmp");
    EXPECT_EQ(strlen(small), 7u); // cut to the buffer
}

TEST_F(TempFilesTest, TwoUniqueFilesDifferAndBothExist) {
    char a[TEMP_NAME_MAX];
    char b[TEMP_NAME_MAX];
    ASSERT_EQ(createUniqueFile(a, sizeof a, dir.c_str(), "u", ".dat", nullptr), 0);
    ASSERT_EQ(createUniqueFile(b, sizeof b, dir.c_str(), "u", ".dat", nullptr), 0);
    EXPECT_STRNE(a, b);
    EXPECT_EQ(modeOf(a), mode_t(0600)); // kept, private
    EXPECT_EQ(modeOf(b), mode_t(0600));
}

TEST_F(TempFilesTest, UniqueFileIsHandedOverOpen) {
    char name[TEMP_NAME_MAX];
    int fd = -1;
    ASSERT_EQ(createUniqueFile(name, sizeof name, dir.c_str(), "h", "", &fd), 0);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "abc", 3), 3);
    close(fd);
    struct stat st{};
    ASSERT_EQ(stat(name, &st), 0);
    EXPECT_EQ(st.st_size, 3); // the descriptor is the named file
}

TEST_F(TempFilesTest, UniqueFileFailureLeavesNoName) {
    char name[TEMP_NAME_MAX] = "stale";
    int fd = 7;
    EXPECT_EQ(createUniqueFile(name, sizeof name, (dir + "missing/").c_str(), "x", "", &fd), ENOENT);
    EXPECT_STREQ(name, "");
    EXPECT_EQ(fd, -1);
}

TEST_F(TempFilesTest, TempFileNameCreatesItsFile) {
    char a[TEMP_NAME_MAX];
    char b[TEMP_NAME_MAX];
    ASSERT_EQ(tempFileName(a, sizeof a, dir.c_str(), "t", nullptr), 0);
    ASSERT_EQ(tempFileName(b, sizeof b, dir.c_str(), "t", nullptr), 0);
    EXPECT_STRNE(a, b);
    EXPECT_EQ(std::string(a).substr(0, dir.size() + 1), dir + "t");
    EXPECT_EQ(modeOf(a), mode_t(0600));
    // A folder that does not exist falls back to the temporary folder.
    char c[TEMP_NAME_MAX];
    ASSERT_EQ(tempFileName(c, sizeof c, (dir + "missing").c_str(), "orvex-tt", nullptr), 0);
    EXPECT_EQ(std::string(c).find(dir + "missing"), std::string::npos);
    EXPECT_EQ(modeOf(c), mode_t(0600));
    unlink(c);
}

// The lists that killed processes left: only a regular file named by a pid that has ended goes.
TEST_F(TempFilesTest, RemovesOnlyTheFilesOfEndedProcesses) {
    // A pid that no process has: pids stay below pid_max (a reaped child's pid could be taken again
    // by another process of a busy machine).
    std::string dead = "4194304"; // the kernel's largest pid_max
    if (FILE* f = std::fopen("/proc/sys/kernel/pid_max", "r")) {
        char b[32] = {};
        if (std::fgets(b, sizeof b, f)) dead = std::to_string(std::atol(b));
        std::fclose(f);
    }
    const std::string self = std::to_string(getpid());
    const auto make = [&](const std::string& name) {
        const int fd = open((dir + name).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        ASSERT_GE(fd, 0) << name;
        close(fd);
    };
    make("orvex_used." + dead + ".aB3dE6");
    make("orvex_used." + self + ".fG7hI9");
    make("orvex_used.jK1lM2"); // no process in its name
    make("other." + dead + ".nO4pQ5");
    make("target");
    ASSERT_EQ(symlink((dir + "target").c_str(), (dir + "orvex_used." + dead + ".link00").c_str()), 0);
    ASSERT_EQ(mkdir((dir + "orvex_used." + dead + ".dir000").c_str(), 0700), 0);

    removeEndedProcessFiles(dir.c_str(), "orvex_used.");

    struct stat st{};
    EXPECT_NE(lstat((dir + "orvex_used." + dead + ".aB3dE6").c_str(), &st), 0) << "its process has ended";
    for (const std::string& kept : {"orvex_used." + self + ".fG7hI9", std::string("orvex_used.jK1lM2"),
                                    "other." + dead + ".nO4pQ5", std::string("target"),
                                    "orvex_used." + dead + ".link00", "orvex_used." + dead + ".dir000"})
        EXPECT_EQ(lstat((dir + kept).c_str(), &st), 0) << kept;
}

// A sweep stamp: the first look renews it and says sweep, a look within the interval says not,
// an old stamp or one dated in the future says sweep again, and a link in its place is never
// followed.
TEST_F(TempFilesTest, SweepStampAllowsOneSweepAnInterval) {
    const std::string stamp = dir + "/x.sweep";
    EXPECT_FALSE(sweptWithin(dir.c_str(), "x.sweep", 3600));
    struct stat st{};
    ASSERT_EQ(stat(stamp.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_TRUE(sweptWithin(dir.c_str(), "x.sweep", 3600));
    for (time_t offset : {time_t(-7200), time_t(7200)}) {
        const timespec when[2] = {{time(nullptr) + offset, 0}, {time(nullptr) + offset, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, stamp.c_str(), when, 0), 0);
        EXPECT_FALSE(sweptWithin(dir.c_str(), "x.sweep", 3600)) << offset;
        EXPECT_TRUE(sweptWithin(dir.c_str(), "x.sweep", 3600)) << offset;
    }
    const std::string target = dir + "/target";
    ASSERT_EQ(symlink(target.c_str(), (dir + "/l.sweep").c_str()), 0);
    EXPECT_FALSE(sweptWithin(dir.c_str(), "l.sweep", 3600));
    EXPECT_FALSE(sweptWithin(dir.c_str(), "l.sweep", 3600));
    EXPECT_NE(access(target.c_str(), F_OK), 0);
}
