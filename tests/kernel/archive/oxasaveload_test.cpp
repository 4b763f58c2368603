// oxasave and oxaload over a workspace's symbol tables: a failing save leaves the old archive,
// a failing load leaves no symbol made for the failing variable.
#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <sys/resource.h>

#include "archive/oxaload.h"
#include "archive/oxasave.h"
#include "core/assignplace.h"
#include "core/symtable.h"
#include "oxatestdir.h"
#include "state/workspace.h"

namespace {

class OxaSaveLoad : public OxaDir {
protected:
    std::unique_ptr<Workspace> ws = std::make_unique<Workspace>();
    void SetUp() override {
        OxaDir::SetUp();
        ASSERT_EQ(symTablesCreate(ws.get(), 64), 0);
    }
    void TearDown() override {
        for (int32_t i = 1; i < ws->symbolCount; ++i)
            if (SymbolValue* sv = symValueByOffset(ws.get(), ws->symbols[i].valueOffset)) asgFreeData(ws.get(), &sv->cell);
        symTablesFree(ws.get());
        OxaDir::TearDown();
    }
    // A global holding v (the symbol owns it from now on).
    void global(const char* n, ValueCell v) {
        SymbolValue* sv = symValueByOffset(ws.get(), symLookup(ws.get(), n, 1));
        ASSERT_NE(sv, nullptr);
        sv->cell = v;
        asgMarkStatic(&sv->cell);
        sv->kind = int16_t(valType(&v));
    }
    int32_t save(const char* pattern, int64_t mode) {
        ValueCell p = stringCell(pattern);
        const int32_t s = oxaSaveSymbols(ws.get(), nullptr, name("a.oxa"), &p, 0, mode, 0);
        freeCell(p);
        return s;
    }
};

TEST_F(OxaSaveLoad, FailedReplacementKeepsTheOldArchive) {
    global("small", scalarCell(1));
    global("big", matCell(64, 64, std::vector<double>(4096, 2.0)));
    ASSERT_EQ(save("small", 1), 0);
    const Bytes before = slurp(path("a.oxa"));
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit lim = saved;
    lim.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &lim), 0);
    const int32_t s = save("*", 1);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(s, OXA_SHORT_WRITE);
    EXPECT_EQ(slurp(path("a.oxa")), before);
    // The symbols were only read: the scalar stays a scalar.
    EXPECT_EQ(symValueByOffset(ws.get(), symLookup(ws.get(), "small", 0))->kind, VT_SCALAR);
}

TEST_F(OxaSaveLoad, FailingVariableLeavesNoSymbol) {
    create("a.oxa");
    ValueCell m = matCell(1, 2, {3, 4});
    ASSERT_EQ(write("a.oxa", &m, "first"), 0);
    freeCell(m);
    ValueCell sa = stringArrayCell(2, 1, {"a", "bc"});
    ASSERT_EQ(write("a.oxa", &sa, "broken"), 0);
    freeCell(sa);
    // The second descriptor's length reaches past the block.
    Bytes b = slurp(path("a.oxa"));
    put<uint64_t>(b, 128 + 16 + 24, 1000);
    spit(path("a.oxa"), b);
    const OxaLoadFlags f{true, true, true, true, 0, 0};
    EXPECT_EQ(oxaLoadArchive(ws.get(), nullptr, name("a.oxa"), f), OXA_SHORT_READ);
    EXPECT_GE(symFind(ws.get(), "first"), 0);
    EXPECT_LT(symFind(ws.get(), "broken"), 0);
    EXPECT_LT(symFind(ws.get(), "broken_1"), 0);
}

} // namespace
