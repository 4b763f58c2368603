// A fresh folder per test and archives in it, for the sparse and structure block tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "archive/oxaaccess.h"
#include "archive/oxaread.h"
#include "archive/oxawrite.h"
#include "values/valuecell.h"
#include "files/io/fileio.h"
#include "../../support/cells.h"
#include "../files/filebytes.h"
#include "oxaswap.h"

// A number of the machine's order at a byte offset.
template <class T> T at(const Bytes& b, size_t off) {
    T v;
    std::memcpy(&v, b.data() + off, sizeof v);
    return v;
}
template <class T> void put(Bytes& b, size_t off, T v) { std::memcpy(b.data() + off, &v, sizeof v); }

class OxaDir : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/orvex-oxa2-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override {
        for (ValueCell& c : names) freeCell(c);
        (void)std::system(("rm -rf '" + dir + "'").c_str());
    }
    std::string path(const std::string& leaf) const { return dir + "/" + leaf; }
    ValueCell* name(const std::string& leaf) {
        names.push_back(stringCell(path(leaf)));
        return &names.back();
    }
    // A new archive, native or (through the converter) byte-swapped.
    void create(const std::string& leaf, bool swapped = false) {
        ASSERT_EQ(oxaCreate(name(leaf), 1), 0);
        if (swapped) spit(path(leaf), oxaToSwapped(slurp(path(leaf))));
    }
    int32_t write(const std::string& leaf, ValueCell* v, const char* var, const Workspace* ws = nullptr) {
        OxaArchive a;
        int32_t s = oxaOpenArchive(name(leaf), FILEIO_READWRITE, &a);
        if (!s) s = oxaWriteValue(&a, v, var, ws);
        return s;
    }
    // The entry of var in this machine's order: 0 or a status; the archive stays open in a.
    int32_t find(const std::string& leaf, const char* var, OxaArchive* a, ArchiveEntry* e) {
        int32_t s = oxaOpenArchive(name(leaf), FILEIO_READ, a);
        if (!s) s = oxaReadDirectory(a);
        if (s) return s;
        const int64_t k = oxaFind(a, var);
        return k < 0 ? OXA_NOT_FOUND : oxaEntryAt(a, uint64_t(k), e);
    }
    // The whole stored value of var (a dense kind), read through the archive's reader.
    ValueCell whole(const std::string& leaf, const char* var) {
        OxaArchive a;
        ArchiveEntry e{};
        ValueCell v{};
        EXPECT_EQ(find(leaf, var, &a, &e), 0) << var;
        EXPECT_EQ(oxaReadValue(&a, &e, &v), 0) << var;
        return v;
    }
    // n.oxa holding vars (freed here) written in order, and s.oxa its byte-swapped twin.
    void both(std::vector<std::pair<const char*, ValueCell>> vars) {
        create("n.oxa");
        for (auto& [n, v] : vars) {
            ASSERT_EQ(write("n.oxa", &v, n), 0) << n;
            freeCell(v);
        }
        spit(path("s.oxa"), oxaToSwapped(slurp(path("n.oxa"))));
    }
    std::string dir;
    std::deque<ValueCell> names;
};
