// Request 1003 through the host function: the file the stand-in library writes, and the
// statuses of bad counts, names, folders and the scratch folder.
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "bridgefixture.h"

namespace {

using Writer = BridgeTest;

// Z zones of rows x cols with V variables (values 1, 2, ... over the whole array).
std::vector<double> matrixZones(int zones, int rows, int cols, int vars) {
    // The array opens with the number of zones and the number of variables; the zones follow one
    // after another.
    std::vector<double> d{double(zones), double(vars)};
    double next = 1;
    for (int z = 0; z < zones; ++z) {
        // A zone starts with its own length in doubles, counting these four header numbers. For 3
        // rows, 4 columns and 2 variables that is 4 + 24 = 28, then 6, 3, 4 and the 24 values.
        for (double v : {double(4 + rows * cols * vars), 6.0, double(rows), double(cols)}) d.push_back(v);
        for (int i = 0; i < rows * cols * vars; ++i) d.push_back(next++);
    }
    return d;
}

// Builds the string arguments from names and from the zone count in d, then returns the status of
// the request. d must hold at least one number, because d[0] is read before the call. The caller
// owns message, which needs room for BRG_MESSAGE_LEN characters.
int32_t writeData(const std::string& file, const std::vector<double>& d, const std::vector<std::string>& names,
                  char* message, double level = 0) {
    std::vector<uint64_t> block = bridgeStringArrayBlock(names);
    std::vector<uint64_t> titles = bridgeStringArrayBlock(std::vector<std::string>(size_t(d[0]), "zone"));
    // A single zone takes a plain C string as its title, while any other count, zero included,
    // passes the block of titles.
    const void* zoneNames = d[0] == 1 ? static_cast<const void*>("zone 1") : titles.data();
    return ORVEXplotWritePGDDataFile(file.c_str(), "Surface", zoneNames, d.data(), d.size(), block.data(), level,
                                     message, 0);
}

// Every number after the ZONE line, as written.
std::vector<double> valuesAfterZone(const std::string& text) {
    // Starts at the line below the ZONE header. Without a ZONE line both searches give npos, and
    // npos + 1 wraps to 0, so reading starts at the title and yields no numbers.
    std::istringstream in(text.substr(text.find('\n', text.find("ZONE")) + 1));
    std::vector<double> v;
    // Extraction skips line breaks and stops at the first text that is no number, so a second ZONE
    // header would end the list.
    for (double x; in >> x;) v.push_back(x);
    return v;
}

// Three rows of four columns become I = 4, J = 3: the column count, sent last, is the order
// written as I. The values must keep the sequence in which they were sent.
TEST_F(Writer, MatrixZoneReachesTheLibraryAsIJKWithTwoBlocksOfTwelve) {
    char message[BRG_MESSAGE_LEN];
    ASSERT_EQ(writeData(path("surface.plt"), matrixZones(1, 3, 4, 2), {"x", "y"}, message), 0) << message;
    std::string text = read("surface.plt");
    EXPECT_EQ(text.substr(0, text.find("ZONE")), "TITLE = \"Surface\"\nVARIABLES = \"x\", \"y\"\n");
    EXPECT_NE(text.find("ZONE T = \"zone 1\", I = 4, J = 3, K = 1, ZONETYPE = ORDERED, DATAPACKING = BLOCK\n"),
              std::string::npos) << text;
    std::vector<double> values = valuesAfterZone(text);
    ASSERT_EQ(values.size(), 24u);
    for (int i = 0; i < 24; ++i) EXPECT_EQ(values[i], i + 1);
    // A variable has 3 * 4 = 12 values here, so 12 ends the first block and 13 must follow a line
    // break.
    EXPECT_NE(text.find("11 12\n13 14"), std::string::npos) << "the second variable starts a line of its own";
}

TEST_F(Writer, ThreeDimensionalZoneHasIJKFromTheOrdersReversed) {
    // One zone, one variable, then a zone of 5 header numbers (its length 29, the 3, and the
    // orders 2, 3, 4) and 2 * 3 * 4 = 24 values.
    std::vector<double> d{1, 1, 5 + 24, 3, 2, 3, 4};
    for (int i = 0; i < 24; ++i) d.push_back(i);
    char message[BRG_MESSAGE_LEN];
    ASSERT_EQ(writeData(path("cube.plt"), d, {"v"}, message), 0) << message;
    EXPECT_NE(read("cube.plt").find("I = 4, J = 3, K = 2,"), std::string::npos);
}

// One refused request with its expected answer. A null message stands for the text that contains
// the full output path, which is not known until the test has its folder.
struct WriterCase {
    const char* name;
    std::vector<double> data;
    std::vector<std::string> names;
    const char* file;      // under the scratch folder
    int32_t status;
    const char* message;
};

TEST_F(Writer, StatusTable) {
    std::string longName(130, 'n');
    // Two counts and no zone data at all: 100 * 400 = 40000 must be refused as a count, not as an
    // array that ends too early.
    std::vector<double> big{100, 400};
    const WriterCase cases[] = {
        {"Z*V of 40000", big, std::vector<std::string>(400, "v"), "big.plt", 4, "WritePGDDataFile: Bad number of variables (40000)"},
        {"Z*V of 0", {0, 2}, {"a", "b"}, "zero.plt", 4, "WritePGDDataFile: Bad number of variables (0)"},
        {"130-character name", matrixZones(1, 1, 1, 2), {"a", longName}, "long.plt", 5,
         "WritePGDDataFile: Bad length for array name #1 (131)"},
        {"missing folder", matrixZones(1, 1, 1, 1), {"a"}, "no/such/d.plt", 2, nullptr},
    };
    for (const WriterCase& c : cases) {
        SCOPED_TRACE(c.name);
        char message[BRG_MESSAGE_LEN];
        EXPECT_EQ(writeData(path(c.file), c.data, c.names, message), c.status);
        // Builds the path-dependent text for the row that has no fixed message.
        std::string expected = c.message ? c.message : "WritePGDDataFile: Unable to write Tecplot data file '" + path(c.file) + "'";
        EXPECT_EQ(message, expected);
        // A refused request must not leave an output file behind, not even an empty one.
        EXPECT_FALSE(exists(c.file));
    }
}

TEST_F(Writer, ExistingFileIsKeptWhenTheRequestFails) {
    write("kept.plt", "earlier plot\n");
    char message[BRG_MESSAGE_LEN];
    // The counts are refused before the existing file is touched, so its old text can still be
    // read below.
    EXPECT_EQ(writeData(path("kept.plt"), {100, 400}, std::vector<std::string>(400, "v"), message), 4);
    EXPECT_EQ(read("kept.plt"), "earlier plot\n");
    // The same path with a valid request replaces the old contents, which shows that the file was
    // kept because of the refusal and not because it could not be written.
    EXPECT_EQ(writeData(path("kept.plt"), matrixZones(1, 1, 2, 1), {"a"}, message), 0);
    EXPECT_EQ(valuesAfterZone(read("kept.plt")), (std::vector<double>{1, 2}));
}

TEST_F(Writer, ScratchFolderIsTempElseTheCurrentFolder) {
    char message[BRG_MESSAGE_LEN];
    // The output folder itself is writable here, so the failure comes from TEMP alone. Its status
    // 2 is also that of an unwritable output file; the message tells the two apart.
    setenv("TEMP", path("missing").c_str(), 1);
    EXPECT_EQ(writeData(path("a.plt"), matrixZones(1, 1, 1, 1), {"a"}, message), 2);
    EXPECT_EQ(std::string(message), "WritePGDDataFile: Unable to write to temporary directory '" + path("missing") + "'");
    unsetenv("TEMP");
    // Level 1 turns the debug report on, which the next check looks for.
    EXPECT_EQ(writeData(path("a.plt"), matrixZones(1, 1, 1, 1), {"a"}, message, 1), 0) << message;
    EXPECT_TRUE(exists("brgDebugReport")) << "the report goes to the current folder too";
    // rfind with position 0 can match at the start of the name and nowhere else, so this tests for
    // the prefix "tec" on whatever is left in the folder.
    for (const auto& e : std::filesystem::directory_iterator(dir_))
        EXPECT_NE(e.path().filename().string().rfind("tec", 0), 0u) << "scratch file left: " << e.path();
}

} // namespace
