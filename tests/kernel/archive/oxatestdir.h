// A fresh folder per test and archives in it, for the sparse and structure block tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "archive/oxaaccess.h"
#include "archive/oxawrite.h"
#include "core/valuecell.h"
#include "files/fileio.h"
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
    std::string dir;
    std::deque<ValueCell> names;
};
