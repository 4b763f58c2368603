// The interpreter's side of the HDF5 reader process against stand-in readers (shell scripts that
// write fixed answers): a reader that dies, breaks the stream or claims more than was asked or
// sent is the file's damage; a stop request ends the wait for a reader that says nothing.
// Not the reader program itself (the language tests read real and forged files through it).
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/stoppoll.h"
#include "files/hdf5/h5reader.h"
#include "h5read/h5wide.h"

namespace {

std::string folder; // the stand-in's home folder, with its trailing '/'

char* standInHome(char* buffer) { return std::strcpy(buffer, folder.c_str()); }

// Installs a stand-in reader whose shell body runs on every start.
void standIn(const std::string& body) {
    const std::string path = folder + ORVEX_H5READ_NAME;
    FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fprintf(f, "#!/bin/sh\n%s\n", body.c_str());
    std::fclose(f);
    ASSERT_EQ(chmod(path.c_str(), 0755), 0);
}

class H5ReaderStandIn : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/h5readerXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        folder = std::string(tmpl) + "/";
        h5SetHomeSource(standInHome);
    }
    void TearDown() override {
        std::remove((folder + ORVEX_H5READ_NAME).c_str());
        rmdir(folder.c_str());
        h5SetHomeSource(nullptr);
    }
};

// Answers as the stand-in's printf writes them: 'F', then a set of rank 2 (3 x 4) of numbers.
const std::string OPENED_SET = R"(printf 'FD\002\000\000\000\003\000\000\000\000\000\000\000\004\000\000\000\000\000\000\000\000')";

TEST_F(H5ReaderStandIn, ADeadOrBrokenReaderIsTheFilesDamage) {
    struct Case {
        const char* what;
        std::string body;
    };
    const Case cases[] = {
        {"ends without a word", "exit 0"},
        {"crashes after the file opened", "printf F; kill -SEGV $$"},
        {"answers with an unknown tag", "printf 'Q'"},
        {"claims a rank past the library's", R"(printf 'FD\100\000\000\000')"},
        {"names a step that does not exist", R"(printf 'FE\377')"},
    };
    for (const Case& c : cases) {
        standIn(c.body);
        H5Reader rd;
        H5SetInfo info;
        H5Answer a = rd.open("/nonexistent.h5");
        if (a == H5Answer::OK) a = rd.openSet("/x", &info);
        EXPECT_EQ(a, H5Answer::DAMAGED) << c.what;
    }
}

// A piece of a read: 'P', its offset and count in the block (rank 2, each under 256), then the
// shell command that writes its values.
std::string piece(int row, int col, int rows, int cols, const std::string& values) {
    std::string out = "printf 'P";
    for (int v : {row, col, rows, cols}) {
        char octal[8];
        std::snprintf(octal, sizeof octal, "\\%03o", v);
        out += octal;
        for (int i = 0; i < 7; ++i) out += "\\000";
    }
    return out + "'; " + values + "; ";
}
const std::string ONES_8 = R"(for i in 1 2 3 4 5 6 7 8; do printf '\000\000\000\000\000\000\360\077'; done)";

// The end of a read: 'Z' and its entries of values read rounded (column, count, first), each
// number under 256.
std::string readEnd(std::initializer_list<std::array<int, 3>> entries) {
    std::string out = "printf 'Z";
    char octal[8];
    std::snprintf(octal, sizeof octal, "\\%03o", int(entries.size()));
    out += std::string(octal) + "\\000\\000\\000";
    for (const auto& e : entries)
        for (int v : e) {
            std::snprintf(octal, sizeof octal, "\\%03o", v);
            out += octal;
            for (int i = 0; i < 7; ++i) out += "\\000";
        }
    return out + "'; ";
}

TEST_F(H5ReaderStandIn, PiecesLandAtTheirOffsetsAndNoMoreValuesThanAskedAreTaken) {
    double out[12];
    std::vector<H5Rounded> rounded;
    {   // rows 2 and 3 first, then row 1: each lands where its offset says
        standIn(OPENED_SET + "; " + piece(1, 0, 2, 4, ONES_8) + piece(0, 0, 1, 4, "head -c 32 /dev/zero") +
                readEnd({}) + "sleep 5");
        H5Reader rd;
        H5SetInfo info;
        ASSERT_EQ(rd.open("/nonexistent.h5"), H5Answer::OK);
        ASSERT_EQ(rd.openSet("/x", &info), H5Answer::OK);
        EXPECT_EQ(info.rank, 2);
        ASSERT_EQ(info.dims.size(), 2u);
        EXPECT_EQ(info.dims[1], 4u);
        rounded.assign(1, {9, 9, 9}); // left from an earlier read: cleared
        ASSERT_EQ(rd.read({0, 0}, {3, 4}, out, &rounded), H5Answer::OK);
        for (int i = 0; i < 12; ++i) EXPECT_EQ(out[i], i < 4 ? 0.0 : 1.0) << i;
        EXPECT_TRUE(rounded.empty());
    }
    struct Case {
        const char* what;
        std::string pieces;
    };
    const Case cases[] = {
        {"a piece past the block", piece(2, 0, 2, 4, ONES_8)},
        {"more values than asked", piece(1, 0, 2, 4, ONES_8) + piece(0, 0, 2, 4, ONES_8)},
        {"the end before every value", piece(1, 0, 2, 4, ONES_8) + readEnd({})},
    };
    for (const Case& c : cases) {
        standIn(OPENED_SET + "; " + c.pieces + "sleep 5");
        H5Reader rd;
        H5SetInfo info;
        ASSERT_EQ(rd.open("/nonexistent.h5"), H5Answer::OK);
        ASSERT_EQ(rd.openSet("/x", &info), H5Answer::OK);
        EXPECT_EQ(rd.read({0, 0}, {3, 4}, out, &rounded), H5Answer::DAMAGED) << c.what;
        EXPECT_EQ(rd.read({0, 0}, {3, 4}, out, &rounded), H5Answer::DAMAGED) << c.what; // a lost reader stays lost
    }
}

TEST_F(H5ReaderStandIn, TheReadsEndTellsTheValuesReadRoundedWithinTheBlock) {
    // The 3 x 4 block whole, then the end's entries.
    const auto readWith = [](const std::string& end, std::vector<H5Rounded>* rounded) {
        standIn(OPENED_SET + "; " + piece(0, 0, 1, 4, "head -c 32 /dev/zero") + piece(1, 0, 2, 4, ONES_8) + end +
                "sleep 5");
        H5Reader rd;
        H5SetInfo info;
        double out[12];
        H5Answer a = rd.open("/nonexistent.h5");
        if (a == H5Answer::OK) a = rd.openSet("/x", &info);
        return a == H5Answer::OK ? rd.read({0, 0}, {3, 4}, out, rounded) : a;
    };
    std::vector<H5Rounded> rounded;
    // columns 1 and 3 (from 0): 2 values from row 1 on, 1 in row 2
    ASSERT_EQ(readWith(readEnd({{1, 2, 5}, {3, 1, 11}}), &rounded), H5Answer::OK);
    ASSERT_EQ(rounded.size(), 2u);
    EXPECT_EQ(rounded[0].column, 1u);
    EXPECT_EQ(rounded[0].count, 2u);
    EXPECT_EQ(rounded[0].first, 5u);
    EXPECT_EQ(rounded[1].column, 3u);
    EXPECT_EQ(rounded[1].first, 11u);
    struct Case {
        const char* what;
        std::string end;
    };
    const Case cases[] = {
        {"a column past the block", readEnd({{4, 1, 4}})},
        {"a first value in another column", readEnd({{1, 1, 6}})},
        {"a first value past the block", readEnd({{1, 1, 13}})},
        {"more values than the block", readEnd({{1, 13, 1}})},
        {"an entry of no values", readEnd({{1, 0, 1}})},
        {"more entries than columns", readEnd({{0, 1, 0}, {1, 1, 1}, {2, 1, 2}, {3, 1, 3}, {0, 1, 4}})},
        {"the entries cut short", "printf 'Z\\001\\000\\000\\000\\001'; "},
    };
    for (const Case& c : cases) EXPECT_EQ(readWith(c.end, &rounded), H5Answer::DAMAGED) << c.what;
}

TEST_F(H5ReaderStandIn, AnAttributesNumbersTellTheValuesReadRounded) {
    // A set's attribute of 3 numbers (1, 1, 1), then end: the count read rounded and the first's
    // index, each under 256, and the reader's wait (or its end, where the stream is cut short).
    const auto attributeWith = [](const std::string& end, H5AttrValue* value) {
        standIn(OPENED_SET + R"(; printf 'M\001\000\000\000\003\000\000\000\000\000\000\000'; )" +
                R"(for i in 1 2 3; do printf '\000\000\000\000\000\000\360\077'; done; )" + end);
        H5Reader rd;
        H5SetInfo info;
        H5Answer a = rd.open("/nonexistent.h5");
        if (a == H5Answer::OK) a = rd.openSet("/x", &info);
        return a == H5Answer::OK ? rd.attribute("a", value) : a;
    };
    const auto told = [](int rounded, int first) {
        char end[96];
        std::snprintf(end, sizeof end,
                      R"(printf '\%03o\000\000\000\000\000\000\000)"
                      R"(\%03o\000\000\000\000\000\000\000'; sleep 5)",
                      rounded, first);
        return std::string(end);
    };
    H5AttrValue value;
    ASSERT_EQ(attributeWith(told(2, 1), &value), H5Answer::OK);
    EXPECT_EQ(value.what, H5AttrValue::NUMBERS);
    EXPECT_EQ(value.numbers, std::vector<double>(3, 1.0));
    EXPECT_EQ(value.rounded, 2u);
    EXPECT_EQ(value.firstRounded, 1u);
    ASSERT_EQ(attributeWith(told(0, 0), &value), H5Answer::OK);
    EXPECT_EQ(value.rounded, 0u);
    struct Case {
        const char* what;
        std::string end;
    };
    const Case cases[] = {
        {"more rounded than the attribute holds", told(4, 0)},
        {"a first past the attribute", told(1, 3)},
        {"the counts cut short", R"(printf '\001'; exit 0)"},
    };
    for (const Case& c : cases) EXPECT_EQ(attributeWith(c.end, &value), H5Answer::DAMAGED) << c.what;
}

// The rule both reads count by: a whole number rounds as a double when its significant bits are
// more than the significand holds, whatever its size.
TEST(H5Wide, AWholeNumberRoundsWhenItsSignificantBitsPassTheSignificand) {
    constexpr int64_t P = int64_t(1) << 53;
    struct Case {
        int64_t v;
        bool rounds;
    };
    const Case signedCases[] = {
        {0, false},      {P - 1, false},     {P, false},  {P + 1, true},  {P + 2, false},         {-(P + 1), true},
        {-(P + 2), false}, {-(P + 3), true}, {INT64_MIN, false}, {INT64_MAX, true}, {int64_t(1) << 62, false},
        {(int64_t(1) << 62) + 1024, false}, {(int64_t(1) << 62) + 512, true},
    };
    for (const Case& c : signedCases) {
        bool rounds = !c.rounds;
        const double d = h5WideToDouble(c.v, &rounds);
        EXPECT_EQ(rounds, c.rounds) << c.v;
        EXPECT_EQ(d, double(c.v)) << c.v;
    }
    bool rounds = false;
    EXPECT_EQ(h5WideToDouble(UINT64_MAX, &rounds), 18446744073709551616.0);
    EXPECT_TRUE(rounds);
    EXPECT_EQ(h5WideToDouble(uint64_t(1) << 63, &rounds), 9223372036854775808.0);
    EXPECT_FALSE(rounds);
    EXPECT_EQ(h5WideToDouble(uint64_t(P) + 1, &rounds), 9007199254740992.0);
    EXPECT_TRUE(rounds);
}

#if defined(__SANITIZE_ADDRESS__)
#define H5READER_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define H5READER_TEST_ASAN 1
#endif
#endif

// The virtual memory of this process, in bytes.
rlim_t virtualBytes() {
    unsigned long pages = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%lu", &pages) != 1) pages = 0;
        std::fclose(f);
    }
    return rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE));
}

TEST_F(H5ReaderStandIn, AnAttributesCountTakesNoMemoryBeforeItsValuesArrive) {
#ifdef H5READER_TEST_ASAN
    GTEST_SKIP() << "the address sanitizer's shadow takes no address-space limit";
#else
    // The most elements an attribute may have (2^26) claimed, one sent: 512 MB of numbers or 2 GB
    // of texts taken at the claim would leave no memory under a limit of 256 MB more.
    const std::string most = R"(\001\000\000\000\000\000\000\004\000\000\000\000)";
    // After the set's request (7 bytes) the answer; after the attribute's (6) the end.
    const std::string cases[] = {
        OPENED_SET + "; head -c 7 >/dev/null; printf 'M" + most + R"(\000\000\000\000\000\000\360\077'; head -c 6 >/dev/null)",
        OPENED_SET + "; head -c 7 >/dev/null; printf 'T" + most + R"(\001\000\000\000a'; head -c 6 >/dev/null)",
    };
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const std::string& body : cases) {
        standIn(body);
        EXPECT_EXIT(
            {
                rlimit lim{};
                lim.rlim_cur = lim.rlim_max = virtualBytes() + (rlim_t(256) << 20);
                setrlimit(RLIMIT_AS, &lim);
                H5Reader rd;
                H5SetInfo info;
                H5AttrValue value;
                H5Answer a = rd.open("/nonexistent.h5");
                if (a == H5Answer::OK) a = rd.openSet("/x", &info);
                if (a == H5Answer::OK) a = rd.attribute("a", &value);
                std::_Exit(a == H5Answer::DAMAGED ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "")
            << body;
    }
#endif
}

// A read refused for a filter of the set that the reader lacks: 'E', the step, the filter's id
// (32000) and the file's name for it, then the reader waits.
std::string lackedFilterAnswer(const std::string& name, uint32_t length) {
    char head[64];
    std::snprintf(head, sizeof head, "printf 'E\\%03o\\000\\175\\000\\000\\%03o\\%03o\\000\\000'; ",
                  unsigned(H5_STEP_FILTER), length & 0xFF, length >> 8);
    return OPENED_SET + "; " + head + "printf '" + name + "'; sleep 5";
}

TEST_F(H5ReaderStandIn, AFilterTheReaderLacksIsNamedAsTheFileNamesIt) {
    struct Case {
        const char* what;
        std::string name; // as printf writes it
        uint32_t length;  // of what it writes
        const char* shown;
    };
    const Case cases[] = {
        {"a named filter", "lzf", 3, "lzf (filter 32000)"},
        {"a filter the file names not", "", 0, "filter 32000"},
        {"control bytes of the file's name left out", R"(\033[2Jlz\nf )", 8, "[2Jlzf (filter 32000)"},
    };
    double out[12];
    std::vector<H5Rounded> rounded;
    for (const Case& c : cases) {
        standIn(lackedFilterAnswer(c.name, c.length));
        H5Reader rd;
        H5SetInfo info;
        ASSERT_EQ(rd.open("/nonexistent.h5"), H5Answer::OK);
        ASSERT_EQ(rd.openSet("/x", &info), H5Answer::OK);
        ASSERT_EQ(rd.read({0, 0}, {3, 4}, out, &rounded), H5Answer::FAILED) << c.what;
        EXPECT_EQ(rd.step(), H5_STEP_FILTER) << c.what;
        EXPECT_EQ(rd.lackedFilter(), c.shown) << c.what;
    }
    // A name longer than a filter's entry holds is a broken stream.
    standIn(lackedFilterAnswer(std::string(H5_FILTER_NAME_BYTES_MAX + 1, 'x'), H5_FILTER_NAME_BYTES_MAX + 1));
    H5Reader rd;
    H5SetInfo info;
    ASSERT_EQ(rd.open("/nonexistent.h5"), H5Answer::OK);
    ASSERT_EQ(rd.openSet("/x", &info), H5Answer::OK);
    EXPECT_EQ(rd.read({0, 0}, {3, 4}, out, &rounded), H5Answer::DAMAGED);
}

TEST_F(H5ReaderStandIn, AStopEndsTheWaitForASilentReader) {
    standIn("printf F; sleep 30");
    H5Reader rd;
    ASSERT_EQ(rd.open("/nonexistent.h5"), H5Answer::OK);
    const StopRequestTest saved = stopRequestTest.load();
    baseSetStopRequestTest([] { return true; });
    interruptPending = 1;
    const auto t0 = std::chrono::steady_clock::now();
    H5SetInfo info;
    EXPECT_EQ(rd.openSet("/x", &info), H5Answer::STOPPED);
    interruptPending = 0;
    baseSetStopRequestTest(saved);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(10)); // not the reader's 30 s
}

TEST_F(H5ReaderStandIn, AMissingReaderSaysWhere) {
    H5Reader rd;
    EXPECT_EQ(rd.open("/nonexistent.h5"), H5Answer::NO_READER);
    EXPECT_NE(rd.why().find(folder), std::string::npos) << rd.why();
}

} // namespace
