// The viewer's document: temporary copies removed only from the temporary folder, the file's
// background colour, and Save As.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "document.h"
#include "tkfstream.h"

namespace {

// True for a file or a folder alike; any failure of stat counts as absent.
bool exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// Replaces an existing file. The temporary stream is closed at the end of the statement, so the
// bytes are written before the path is returned.
std::string writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// A scratch folder; TEMP names its "temp" subfolder while the object lives.
class DocFolders : public testing::Test {
protected:
    void SetUp() override {
        root = tkf::scratchFolder("tkf-doc");
        ASSERT_FALSE(root.empty());
        // Drops the final character of the folder name, since the subfolder names below bring
        // their own slash.
        root.pop_back();
        temp = root + "/temp";
        user = root + "/user";
        ::mkdir(temp.c_str(), 0700);
        ::mkdir(user.c_str(), 0700);
        // The old value is copied before setenv, which may invalidate the pointer. hadTemp tells
        // an unset TEMP from an empty one, so that TearDown can restore either.
        const char* old = std::getenv("TEMP");
        oldTemp = old ? old : "";
        hadTemp = old != nullptr;
        // Has to be set before a document opens a file, because the tests rely on this folder
        // being taken as the temporary one.
        setenv("TEMP", temp.c_str(), 1);
    }
    void TearDown() override {
        if (hadTemp)
            setenv("TEMP", oldTemp.c_str(), 1);
        else
            unsetenv("TEMP");
        std::system(("rm -rf '" + root + "'").c_str());
    }
    std::string root, temp, user, oldTemp;
    bool hadTemp = false;
};

// A temporary file lives as long as its document shows it: opening the second removes the first,
// and the end of the document removes the second.
TEST_F(DocFolders, TemporaryFileGoesOnceTheNextOpensAndAtClose) {
    std::string first = writeFile(temp + "/a.tkf", tkf::line(1, 1, 2, 2));
    std::string second = writeFile(temp + "/b.tkf", tkf::line(1, 1, 2, 2));
    {
        CTkfviewDoc doc;
        bool pending = true;
        ASSERT_TRUE(doc.OnOpenDocument(first, pending));
        // The flag works both ways: it marks the file being opened as temporary and is cleared by
        // the open, so it must be set again for the next file.
        EXPECT_FALSE(pending);
        EXPECT_TRUE(doc.temporary());
        pending = true;
        ASSERT_TRUE(doc.OnOpenDocument(second, pending));
        EXPECT_FALSE(exists(first));
        EXPECT_TRUE(exists(second));
    }
    EXPECT_FALSE(exists(second));
}

TEST_F(DocFolders, FailedOpenKeepsThePreviousTemporaryFile) {
    std::string first = writeFile(temp + "/a.tkf", "x");
    CTkfviewDoc doc;
    bool pending = true;
    ASSERT_TRUE(doc.OnOpenDocument(first, pending));
    // The first file must survive, since nothing has taken its place, yet path() already gives the
    // name that failed.
    EXPECT_FALSE(doc.OnOpenDocument(temp + "/missing.tkf", pending));
    EXPECT_TRUE(exists(first));
    EXPECT_EQ(doc.path(), temp + "/missing.tkf");
}

TEST_F(DocFolders, UserFilesAreNeverRemoved) {
    std::string mine = writeFile(user + "/plot.tkf", "x");
    std::string other = writeFile(user + "/other.tkf", "x");
    {
        CTkfviewDoc doc;
        bool pending = true; // "tmp" given for a file outside the temporary folder
        ASSERT_TRUE(doc.OnOpenDocument(mine, pending));
        ASSERT_TRUE(doc.OnOpenDocument(other, pending));
        EXPECT_TRUE(exists(mine));
    }
    // Checked again after the document is gone, because closing is the other moment at which a
    // temporary file is removed.
    EXPECT_TRUE(exists(mine));
    EXPECT_TRUE(exists(other));
}

TEST_F(DocFolders, ReopeningTheTemporaryFileKeepsIt) {
    std::string first = writeFile(temp + "/a.tkf", "x");
    CTkfviewDoc doc;
    bool pending = true;
    ASSERT_TRUE(doc.OnOpenDocument(first, pending));
    // The previous file and the new one are the same here, so removing the previous one would
    // delete the file being shown.
    ASSERT_TRUE(doc.OnOpenDocument(first, pending));
    EXPECT_TRUE(exists(first));
}

TEST_F(DocFolders, SaveAsCopiesTheFile) {
    std::string picture = writeFile(user + "/plot.tkf", tkf::line(1, 2, 3, 4));
    // The target already exists, so the copy must replace its old contents and not add to them.
    std::string target = writeFile(user + "/copy.tkf", "old");
    CTkfviewDoc doc;
    bool pending = false;
    ASSERT_TRUE(doc.OnOpenDocument(picture, pending));
    EXPECT_TRUE(doc.saveCopyAs(target));
    std::ifstream in(target, std::ios::binary);
    std::string copied((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(copied, tkf::line(1, 2, 3, 4));
    EXPECT_FALSE(doc.saveCopyAs(root + "/nofolder/copy.tkf"));
}

TEST(Document, BackgroundFromRa1) {
    // Puts cmd at a chosen offset in 400 filler bytes. It replaces as many bytes as it brings, so
    // the size stays 400 and other offsets do not move.
    auto withRa1 = [](long at, const std::string& cmd) {
        std::string b(400, '\x16');
        b.replace(at, cmd.size(), cmd);
        return b;
    };
    // A match may start at offsets 100 to 299; the one at 299 has its colour byte at 302. When two
    // are valid, the one at the higher offset wins: 200 beats 120 although 120 is filled in later.
    // A match with an unknown colour byte does not displace an earlier one, and without a match
    // the index is 0.
    struct {
        const char* name;
        std::string bytes;
        int32_t index;
    } cases[] = {
        {"green at 120", withRa1(120, "RA1\x33"), 2},
        {"before 100 not looked at", withRa1(99, "RA1\x33"), 0},
        {"last position 299", withRa1(299, "RA1\x3F"), 7},
        {"the last match wins", withRa1(200, "RA1\x31").replace(120, 4, "RA1\x33"), 15},
        {"byte of no palette index is ignored", withRa1(200, "RA1\x30").replace(120, 4, "RA1\x33"), 2},
        {"short file", std::string(50, 'x'), 0},
    };
    for (const auto& c : cases) {
        tkf::File f(c.bytes);
        CTkfviewDoc doc;
        bool pending = false;
        ASSERT_TRUE(doc.OnOpenDocument(f.path(), pending));
        EXPECT_EQ(doc.background(), c.index) << c.name;
        EXPECT_EQ(doc.fileSize(), c.bytes.size()) << c.name;
        EXPECT_TRUE(doc.newDocument());
    }
}

} // namespace
