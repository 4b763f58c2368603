// Deliberately broken inputs of each fuzzed kind get the system's error: an unterminated
// string, a 100,000-character statement, a self-referencing $(NAME), a 2^40 field width.
// The same inputs are in the fuzz corpus; here their errors are checked.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include <unistd.h>

#include "complisting.h"
#include "engine/configfile.h"
#include "state/workspace.h"
#include "output/outhandlers.h"
#include "outenv.h"

namespace {

constexpr double TWO_TO_40 = 1099511627776.0;

bool has(const std::vector<int32_t>& v, int32_t e) { return std::find(v.begin(), v.end(), e) != v.end(); }

TEST(BrokenSource, UnterminatedStringAndOverlongStatementAreCompileErrors) {
    struct Case { std::string text; int32_t error; };
    const Case cases[] = {
        {"x = \"abc;\ny = 2;\n", 97},                                  // String not closed
        {"x = \"", 97},
        {"x = " + std::string(100000, '1') + ";\n", 6},                 // Statement too long
        {[] {
             std::string t = "x = 1";
             while (t.size() < 100000) t += "+1";
             return t + ";";
         }(),
         6},
    };
    for (const Case& c : cases) {
        CompSession s;
        EXPECT_NE(s.compileText(c.text.c_str()), 0) << c.text.substr(0, 40);
        EXPECT_TRUE(has(s.errorNumbers(), c.error)) << c.text.substr(0, 40);
    }
}

TEST(BrokenConfig, SelfReferencingNameIsError486) {
    setenv("FUZZ_TEST_SELF", "a$(FUZZ_TEST_SELF)", 1);
    setenv("FUZZ_TEST_TWICE", "$(FUZZ_TEST_TWICE)$(FUZZ_TEST_TWICE)", 1);
    const std::string path = "broken-" + std::to_string(getpid()) + ".cfg";
    for (const char* text : {"lib_path $(FUZZ_TEST_SELF)\n", "ORVEXDIR = $(FUZZ_TEST_SELF)\n",
                             "src_path $(FUZZ_TEST_TWICE)\n"}) {
        FILE* f = std::fopen(path.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs(text, f);
        std::fclose(f);
        auto ws = std::make_unique<Workspace>();
        EXPECT_EQ(read_config_file(path.c_str(), ws.get()), 486) << text;
        std::free(ws->srcPath);
        std::free(ws->srcPathConfigured);
        std::free(ws->extraLibPath);
        std::free(ws->extraLibPathConfigured);
        std::free(ws->packageDir);
    }
    unlink(path.c_str());
    unsetenv("FUZZ_TEST_SELF");
    unsetenv("FUZZ_TEST_TWICE");
}

struct HugeWidth : ::testing::Test {
    FuzzOutEnv e;
    static inline std::string err;
    static void onErr(const char* t) { err += t; }
    HugeWidth() {
        err.clear();
        engThreadSlots().errorOutput = onErr;
    }
    void pushScalar(double x) {
        ValueCell c{};
        valSetScalar(&c, x);
        e.push(c);
    }
    void pushText(const char* s) {
        ValueCell c{};
        valSetStringDup(&c, s);
        e.push(c);
    }
    int32_t call(int32_t (*h)(Workspace*, ExecState*, ValueCell*, FreedBlockSet**, CallFrame*, int32_t)) {
        int32_t r = h(e.ws, e.st, e.stack, &e.freed, e.frame, e.top);
        e.clear(r >= 0 ? r : e.frame->top);
        return r;
    }
};

TEST_F(HugeWidth, FormatStatementRefusesIt) {
    for (uint32_t which : {PO_MAT, PO_STR, PO_SA}) {
        uint32_t before = e.ws->printFormat[0] ^ e.ws->printFormat[1] ^ e.ws->printFormat[2];
        uint32_t code[2] = {which | PO_WIDTH_PREC, 0};
        const uint32_t* pc = code;
        pushScalar(TWO_TO_40);
        pushScalar(8);
        EXPECT_EQ(stmt_format(e.ws, e.st, e.stack, &e.freed, e.frame, e.top, &pc), -1);
        e.clear(e.frame->top);
        EXPECT_EQ(e.ws->printFormat[0] ^ e.ws->printFormat[1] ^ e.ws->printFormat[2], before);
    }
    EXPECT_NE(err.find("Argument out of range"), std::string::npos) << err;
}

TEST_F(HugeWidth, SprintfAndFtostrcRefuseItInTheFormat) {
    ValueCell m{};
    valMakeMarker(&m, int32_t(OPC_SPRINTF_CODE));
    e.push(m);
    pushText("%1099511627776d");
    pushScalar(1);
    EXPECT_EQ(call(intr_sprintf), -177);

    pushScalar(1);
    pushText("%1099511627776.2f");
    EXPECT_LT(call(intr_ftostrc), 0);
}

TEST_F(HugeWidth, FtosCutsItToItsArea) {
    pushScalar(1);
    pushText("%*.*lf");
    pushScalar(TWO_TO_40);
    pushScalar(TWO_TO_40);
    int32_t r = intr_ftos(e.ws, e.st, e.stack, &e.freed, e.frame, e.top);
    ASSERT_EQ(r, 2);
    ASSERT_EQ(valType(&e.stack[2]), VT_STRING);
    EXPECT_LT(std::string(static_cast<const char*>(e.stack[2].data)).size(), 1024u);
    e.clear(r);

    pushScalar(1);
    pushText("%1099511627776.1099511627776lf");
    pushScalar(8);
    pushScalar(2);
    EXPECT_LT(call(intr_ftos), 0);
}

} // namespace
