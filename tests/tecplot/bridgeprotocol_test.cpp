// brg's side of the wire as a process: handshake, unknown requests, both forms of zone titles,
// the debug report, and requests refused for truncated, oversized or inconsistent items.
#include <cstdio>
#include <cstring>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "bridgefixture.h"

namespace {

using Protocol = BridgeTest;

// A matrix zone of rows x cols for vars variables, values counted from 1.
std::vector<double> matrixZone(int rows, int cols, int vars) {
    std::vector<double> block{double(4 + rows * cols * vars), 6, double(rows), double(cols)};
    for (int i = 0; i < rows * cols * vars; ++i) block.push_back(i + 1);
    return block;
}

TEST_F(Protocol, WrongChallengeGetsNoAnswerAndStatusTwo) {
    RawHost h;
    ASSERT_TRUE(h.start(0, false));
    ASSERT_TRUE(h.word(BRG_HANDSHAKE_CHALLENGE + 1));
    uint32_t answer = 0;
    EXPECT_FALSE(bridgeReadWord(h.s.fromBrg, &answer));
    EXPECT_EQ(h.exitStatus(), 2);
}

TEST_F(Protocol, UnknownCommandEndsWithStatusOneAndNoReply) {
    RawHost h;
    ASSERT_TRUE(h.start(0));
    ASSERT_TRUE(h.opening(1004));
    uint32_t status = 0;
    std::string message;
    EXPECT_FALSE(h.reply(&status, &message));
    EXPECT_EQ(h.exitStatus(), 1);
}

TEST_F(Protocol, ZoneTitlesAsOneStringOrAsAnArray) {
    std::vector<double> one{1, 1};
    for (double v : matrixZone(1, 2, 1)) one.push_back(v);
    std::vector<double> two{2, 1};
    for (int z = 0; z < 2; ++z)
        for (double v : matrixZone(1, 2, 1)) two.push_back(v);
    std::vector<uint64_t> names = bridgeStringArrayBlock({"x"});
    std::vector<uint64_t> titles = bridgeStringArrayBlock({"first", "second"});
    char message[BRG_MESSAGE_LEN];
    EXPECT_EQ(ORVEXplotWritePGDDataFile(path("one.dat").c_str(), "t", "only", one.data(), one.size(), names.data(), 0,
                                        message, 0), 0) << message;
    EXPECT_NE(read("one.dat").find("ZONE T = \"only\""), std::string::npos);
    EXPECT_EQ(ORVEXplotWritePGDDataFile(path("two.dat").c_str(), "t", titles.data(), two.data(), two.size(),
                                        names.data(), 0, message, 0), 0) << message;
    std::string two_ = read("two.dat");
    EXPECT_NE(two_.find("ZONE T = \"first\""), std::string::npos);
    EXPECT_NE(two_.find("ZONE T = \"second\""), std::string::npos);
}

// Request 1001 by hand at a level, waiting for brg to end so that its report is complete.
std::string brgReportAt(BridgeTest& t, const std::string& home, uint32_t level) {
    RawHost h;
    if (!h.start(int32_t(level)) || !h.opening(BRG_REQUEST_PLOT_MACRO)) return "no session";
    WriteDataString(h.out(), home.c_str());
    WriteDataString(h.out(), "");
    WriteDataUint(h.out(), 1);
    WriteDataUint(h.out(), level);
    uint32_t status = 0;
    std::string message;
    if (!h.reply(&status, &message) || status != 0 || h.exitStatus() != 0) return "request failed";
    std::string report = t.read("brgDebugReport");
    std::remove(t.path("brgDebugReport").c_str());
    return report;
}

TEST_F(Protocol, DebugLevelsThreeAndOne) {
    std::string home = makeViewerHome(0);
    std::vector<std::string> lines = reportLines(brgReportAt(*this, home, 1));
    ASSERT_EQ(lines.size(), 3u) << lines[0];
    EXPECT_EQ(lines[0].rfind("(brg) ", 0), 0u);
    EXPECT_EQ(lines[0].substr(lines[0].size() - 19), " ------------------");
    EXPECT_EQ(lines[1], "(brg)[ 1]   brg");
    EXPECT_EQ(lines[2], "(brg)[ 2]   brg exit");

    std::string report = brgReportAt(*this, home, 3);
    for (const char* line : {"(brg)[ 1]   brg\n", "(brg)[ 2]      ClientConnectPipes()\n",
                             "(brg)[ 6]      ReadDataString()\n", "(brg)[12]      brgORVEXplot()\n",
                             "(brg)[13]         ReadDataString()\n", "         ReadDataUint() exit\n",
                             "         ORVEXplotMain() exit\n", "         WriteDataStatus()\n",
                             "      brgORVEXplot() exit\n", "   brg exit\n"})
        EXPECT_NE(report.find(line), std::string::npos) << line << "\nin\n" << report;
    EXPECT_EQ(report.find("            WriteDataUint()"), std::string::npos) << "depth 4 is beyond level 3";
}

// Items of request 1003 after the data file name and title, written by hand.
struct RefusedCase {
    const char* name;
    std::vector<double> zoneData;
    std::vector<std::string> titles;  // one element: sent as a string
    bool titlesAsArray;
    std::vector<std::string> names;
    const char* message;  // part of the reply's message
};

TEST_F(Protocol, InconsistentZoneDataIsRefusedWithStatusSix) {
    std::vector<double> full{1, 2};
    for (double v : matrixZone(3, 4, 2)) full.push_back(v);
    std::vector<double> truncated(full.begin(), full.end() - 1);
    std::vector<double> shortBlock = full;
    shortBlock[2] = 27;
    std::vector<double> twoZones = full;
    twoZones[0] = 2;
    std::vector<double> twoFull = twoZones;
    twoFull.insert(twoFull.end(), full.begin() + 2, full.end());
    std::vector<double> fraction = full;
    fraction[1] = 1.5;
    const RefusedCase cases[] = {
        {"block beyond the doubles", truncated, {"z"}, false, {"a", "b"}, "reaches beyond the 29 doubles sent"},
        {"block shorter than its values", shortBlock, {"z"}, false, {"a", "b"}, "block length 27 is less than its 28"},
        {"second zone missing", twoZones, {"z", "y"}, true, {"a", "b"}, "zone 1 starts beyond the 30 doubles"},
        {"one title for two zones", twoFull, {"z"}, false, {"a", "b"}, "one zone title for 2 zones"},
        {"fewer titles than zones", twoFull, {"z"}, true, {"a", "b"}, "1 zone titles for 2 zones"},
        {"fewer names than variables", full, {"z"}, false, {"a"}, "1 variable names for 2 variables"},
        {"variable count not whole", fraction, {"z"}, false, {"a", "b"}, "are not counts"},
        {"no counts", {1}, {"z"}, false, {"a"}, "1 doubles sent hold no zone and variable counts"},
    };
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint64_t> titles = bridgeStringArrayBlock(c.titles);
        std::vector<uint64_t> names = bridgeStringArrayBlock(c.names);
        const void* t = c.titlesAsArray ? static_cast<const void*>(titles.data()) : c.titles[0].c_str();
        RawHost h;
        ASSERT_TRUE(h.start(0));
        ASSERT_TRUE(h.opening(BRG_REQUEST_WRITE_DATA));
        ASSERT_EQ(WriteDataString(h.out(), path("refused.dat").c_str()), 0);
        ASSERT_EQ(WriteDataString(h.out(), "title"), 0);
        ASSERT_EQ(c.titlesAsArray ? WriteDataStringArray(h.out(), t, c.titles.size())
                                  : WriteDataString(h.out(), static_cast<const char*>(t)), 0);
        ASSERT_EQ(WriteDataDoubleArray(h.out(), c.zoneData.data(), c.zoneData.size()), 0);
        ASSERT_EQ(WriteDataStringArray(h.out(), names.data(), c.names.size()), 0);
        ASSERT_EQ(WriteDataUint(h.out(), 0), 0);
        uint32_t status = 0;
        std::string text;
        ASSERT_TRUE(h.reply(&status, &text));
        EXPECT_EQ(status, BRG_STATUS_REFUSED);
        EXPECT_NE(text.find(c.message), std::string::npos) << text;
        EXPECT_EQ(text.rfind("WritePGDDataFile: ", 0), 0u) << text;
        EXPECT_EQ(h.exitStatus(), 0);
        EXPECT_FALSE(exists("refused.dat"));
    }
}

// A string array whose pair lengths do not match its characters.
TEST_F(Protocol, NameLengthsBeyondTheirCharactersAreRefused) {
    std::vector<double> data{1, 1};
    for (double v : matrixZone(1, 1, 1)) data.push_back(v);
    RawHost h;
    ASSERT_TRUE(h.start(0));
    ASSERT_TRUE(h.opening(BRG_REQUEST_WRITE_DATA));
    ASSERT_EQ(WriteDataString(h.out(), path("x.dat").c_str()), 0);
    ASSERT_EQ(WriteDataString(h.out(), "title"), 0);
    ASSERT_EQ(WriteDataString(h.out(), "zone"), 0);
    ASSERT_EQ(WriteDataDoubleArray(h.out(), data.data(), data.size()), 0);
    const uint32_t words[] = {BRG_TYPE_STRING_ARRAY, 1, 3, 0, 10}; // "ab\0" sent as a name of 10 bytes
    for (uint32_t w : words) ASSERT_TRUE(h.word(w));
    ASSERT_TRUE(bridgeWriteAll(h.s.toBrg, "ab", 3));
    ASSERT_EQ(WriteDataUint(h.out(), 0), 0);
    uint32_t status = 0;
    std::string text;
    ASSERT_TRUE(h.reply(&status, &text));
    EXPECT_EQ(status, BRG_STATUS_REFUSED);
    EXPECT_EQ(text, "WritePGDDataFile: variable name #0 does not end within the 3 characters sent");
}

// Lengths beyond the limits: refused before anything is allocated, the rest never read.
struct OversizedCase {
    const char* name;
    std::vector<uint32_t> words;   // after the opening and the data file's name and title
    int32_t exitStatus;            // the failing read's code
    const char* message;
};

TEST_F(Protocol, OversizedItemsAreRefusedBeforeAllocation) {
    const OversizedCase cases[] = {
        {"zone title string", {BRG_TYPE_STRING, 0x7FFFFFFFu}, 4, "string item's length of 2147483647"},
        {"string array count", {BRG_TYPE_STRING_ARRAY, 1000000, 8}, 3, "string array's count of 1000000"},
        {"string array total", {BRG_TYPE_STRING_ARRAY, 1, 0xFFFFFFFFu}, 4, "character total of 4294967295"},
        {"double array count", {BRG_TYPE_STRING, 2, 'z', BRG_TYPE_DOUBLE_ARRAY, 0xFFFFFFF0u}, 4,
         "double array's count of 4294967280"},
    };
    for (const OversizedCase& c : cases) {
        SCOPED_TRACE(c.name);
        RawHost h;
        ASSERT_TRUE(h.start(0));
        ASSERT_TRUE(h.opening(BRG_REQUEST_WRITE_DATA));
        ASSERT_EQ(WriteDataString(h.out(), "x.dat"), 0);
        ASSERT_EQ(WriteDataString(h.out(), "title"), 0);
        for (size_t i = 0; i < c.words.size(); ++i) {
            if (c.words[i] == 'z') {
                ASSERT_TRUE(bridgeWriteAll(h.s.toBrg, "z", 2)); // the string's two bytes
                continue;
            }
            ASSERT_TRUE(h.word(c.words[i]));
        }
        uint32_t status = 0;
        std::string text;
        ASSERT_TRUE(h.reply(&status, &text));
        EXPECT_EQ(status, BRG_STATUS_REFUSED);
        EXPECT_NE(text.find(c.message), std::string::npos) << text;
        EXPECT_EQ(h.exitStatus(), c.exitStatus);
    }
}

// A host that stops in the middle of an item: brg ends at the time limit without a reply.
TEST_F(Protocol, TruncatedItemEndsAtTheTimeLimit) {
    RawHost h;
    ASSERT_TRUE(h.start(0));
    ASSERT_TRUE(h.opening(BRG_REQUEST_PLOT_MACRO));
    ASSERT_TRUE(h.word(BRG_TYPE_STRING));
    ASSERT_TRUE(h.word(10));
    ASSERT_TRUE(bridgeWriteAll(h.s.toBrg, "abc", 3));
    uint32_t status = 0;
    std::string text;
    EXPECT_FALSE(h.reply(&status, &text));
    EXPECT_EQ(h.exitStatus(), 4); // ReadCharArray() failure 4
}

// The socket folder goes on every path out: success, a brg that cannot start, a missing reply.
TEST_F(Protocol, SocketFolderIsPrivateAndRemovedOnEveryPath) {
    {
        RawHost h;
        ASSERT_EQ(CreatePipes(h.s), 0);
        struct stat st{};
        ASSERT_EQ(stat(h.s.folder.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
    }
    EXPECT_TRUE(socketFolders().empty());
    std::string home = makeViewerHome(0);
    char message[BRG_MESSAGE_LEN];
    EXPECT_EQ(ORVEXplot(home.c_str(), "", 1, 0, message, 0), 0);
    EXPECT_TRUE(socketFolders().empty());
    bridgeSetHomeSource([](char* b) { return std::strcpy(b, "/nonexistent/"); });
    EXPECT_EQ(ORVEXplot(home.c_str(), "", 1, 0, message, 0), BRG_HOST_FAILED_BEFORE_REPLY);
    EXPECT_STREQ(message, " : LaunchBRG failed\n");
    EXPECT_TRUE(socketFolders().empty());
    {
        RawHost h;
        bridgeSetHomeSource([](char* b) { return std::strcpy(b, BRG_BIN_DIR); });
        ASSERT_TRUE(h.start(0));
        ASSERT_TRUE(h.opening(1004));
        uint32_t status = 0;
        std::string text;
        EXPECT_FALSE(h.reply(&status, &text));
    }
    EXPECT_TRUE(socketFolders().empty());
}

} // namespace

namespace {

// A connection that is not from the brg the host started is closed, and brg's is taken.
TEST_F(Protocol, HostTakesOnlyItsOwnBrg) {
    RawHost h;
    ASSERT_EQ(CreatePipes(h.s), 0);
    int intruder = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", h.s.toBrgPath.c_str());
    ASSERT_EQ(connect(intruder, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(LaunchBRG(h.s, 0), 0);
    ASSERT_EQ(ServerConnectPipes(h.s), 0);
    EXPECT_EQ(ServerHandshake(h.s), 0);
    char byte = 0;
    EXPECT_EQ(recv(intruder, &byte, 1, 0), 0) << "the intruder's connection is closed";
    close(intruder);
}

} // namespace
