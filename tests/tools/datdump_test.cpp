// datdump as a process: the line layout for empty, full and partial lines, the character
// column, a missing file among good ones and the usage status.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

#include "toolrun.h"

namespace {

TEST(Datdump, DumpsEachFileInTurn) {
    ToolDir d;
    d.write("empty", "");
    d.write("sixteen", "ABCDEFGHIJKLMNOP");
    d.write("seventeen", std::string("A\nC\xc8") + "EFGHIJKLMNOPQ");
    const ToolResult r = d.run(DATDUMP_EXE, {"empty", "sixteen", "gone", "seventeen"});
    EXPECT_EQ(r.status, 1); // a file not found, the others dumped
    EXPECT_EQ(r.out,
              "(empty)\n\n\n"
              "(sixteen)\n"
              "00000000:  41 42 43 44 45 46 47 48 - 49 4a 4b 4c 4d 4e 4f 50      ABCDEFGH - IJKLMNOP\n\n\n"
              "(gone)  not found\n"
              "(seventeen)\n"
              "00000000:  41 0a 43 c8 45 46 47 48 - 49 4a 4b 4c 4d 4e 4f 50      A.C.EFGH - IJKLMNOP\n"
              "00000010:  51                                                    Q\n\n");
}

// A folder among the files: named with the reason where its dump would stand, the status 1, the
// other files dumped.
TEST(Datdump, AFolderIsRefusedWithTheReason) {
    ToolDir d;
    d.write("sixteen", "ABCDEFGHIJKLMNOP");
    ASSERT_EQ(mkdir((d.path() + "/sub").c_str(), 0700), 0);
    const ToolResult r = d.run(DATDUMP_EXE, {"sub", "sixteen"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out,
              "(sub)  cannot be read: Is a directory\n"
              "(sixteen)\n"
              "00000000:  41 42 43 44 45 46 47 48 - 49 4a 4b 4c 4d 4e 4f 50      ABCDEFGH - IJKLMNOP\n\n\n");
}

TEST(Datdump, PartialLineOfMoreThanEightBytes) {
    ToolDir d;
    d.write("ten", "0123456789");
    const ToolResult r = d.run(DATDUMP_EXE, {"ten"});
    EXPECT_EQ(r.out, "(ten)\n00000000:  30 31 32 33 34 35 36 37 - 38 39                        "
                     "01234567 - 89\n\n");
}

// A dump of several megabytes goes out in large blocks, not in stdio's default pieces: the
// write(2) calls of the run, as the shell that reaped datdump counts them in /proc.
TEST(Datdump, LargeFileIsWrittenInLargeBlocks) {
    ToolDir d;
    std::string bytes((1 << 22) - 3, '\0'); // the last line is a partial one of 13 bytes
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = char('a' + i % 26);
    d.write("big", bytes);
    const ToolResult r = d.run("/bin/sh", {"-c", std::string(DATDUMP_EXE) + " big > dump; cat /proc/$$/io"});
    ASSERT_EQ(r.status, 0) << r.err;
    long long writes = -1, written = -1;
    std::istringstream io(r.out);
    for (std::string key; io >> key;) {
        if (key == "syscw:") io >> writes;
        else if (key == "wchar:") io >> written;
    }
    const std::string dump = d.read("dump");
    ASSERT_GE(written, (long long)dump.size());
    EXPECT_LT(writes, written / 32768) << "write calls for " << written << " bytes";
    EXPECT_TRUE(dump.starts_with("(big)\n00000000:  61 62 63 64 65 66 67 68 - 69 6a 6b 6c 6d 6e 6f 70      "
                                 "abcdefgh - ijklmnop\n00000010:  71 72"));
    EXPECT_TRUE(dump.ends_with("\n003ffff0:  75 76 77 78 79 7a 61 62 - 63 64 65 66 67" + std::string(15, ' ') +
                               "uvwxyzab - cdefg\n\n"))
        << dump.substr(dump.size() - 120);
}

// Standard output on a full disk (a file-size limit of 0, SIGXFSZ ignored; standard error through a
// pipe, which the limit leaves alone): the write that fails, at the last flush or in the middle of
// a dump larger than the output buffer, is a message and status 1.
TEST(Datdump, AFullDiskIsAMessageAndAFailure) {
    ToolDir d;
    d.write("ten", "0123456789");
    d.write("big", std::string(size_t(1) << 20, 'x'));
    for (const char* file : {"ten", "big"}) {
        const ToolResult r = d.run("/bin/bash", {"-c", std::string("set -o pipefail; (ulimit -f 0; trap '' XFSZ; exec ") +
                                                           DATDUMP_EXE + " " + file + " 2>&1 >dump.txt) | cat >&2"});
        EXPECT_EQ(r.status, 1) << file;
        EXPECT_EQ(r.err, "datdump: cannot write the dump: " + std::string(std::strerror(EFBIG)) + "\n") << file;
    }
}

TEST(Datdump, NoArgumentGivesUsageAnd255) {
    ToolDir d;
    const ToolResult r = d.run(DATDUMP_EXE, {});
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.out, "Usage:  datdump file1 file2...\n");
}

} // namespace

namespace {

// --help prints the usage and ends with 0; a flag that is none prints it on standard error,
// ends with 1 and dumps nothing; after -- every name is a file.
TEST(Datdump, HelpUnknownFlagsAndNamesAfterTheDoubleDash) {
    const struct {
        const char* what;
        std::vector<std::string> args;
        int status;
        const char* out;
        const char* err;
    } cases[] = {
        {"--help", {"--help"}, 0, "Usage:  datdump file1 file2...\n        datdump --help      # this text\n"
                                  "        datdump -- files... # names that begin with '-'\n", ""},
        {"an unknown flag", {"a.bin", "-x"}, 1, "", "datdump: unknown flag -x\nUsage:  datdump file1 file2...\n"},
        {"a name after --", {"--", "-x"}, 1, "(-x)  not found\n", ""},
    };
    for (const auto& c : cases) {
        ToolDir d;
        const ToolResult r = d.run(DATDUMP_EXE, c.args);
        EXPECT_EQ(r.status, c.status) << c.what;
        EXPECT_EQ(r.out, c.out) << c.what;
        EXPECT_EQ(r.err.rfind(c.err, 0), 0u) << c.what << ": " << r.err;
    }
}

} // namespace
