// Every built-in of the built-in table reaches a handler in torvex's dispatch table, the console's
// own forms included, unless it stands on one of the two lists below: none of the others may end a
// program with "Opcode Not Defined". The README's list of built-ins not built yet mirrors the second.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>

#include "consoleforms.h"
#include "core/dispatch.h"
#include "core/opcodes.h"

namespace {

// Entries of the table that the compiler turns into other code, or that the executors never run.
const std::set<std::string> NOT_RUN_BY_EXECUTORS = {
    "(", ")", "[", "pi", "editm", "setvmode", "color", "dfree", "cfft", "cffti", "font", "fontload",
    "fontunload", "fontunloadall", "winclear", "wincleararea", "winclearttylog", "winclose", "wincloseall",
    "wingetattributes", "winsetcolormap", "wingetcursor", "winmove", "winopentext", "winopentty", "winpan",
    "winresize", "winzoompqg", "winsetcursor", "winsetrefresh", "winsettextwrap", "winwrite", "winsetcolor",
    "winsetcolorcells", "winsetforeground", "winrefresharea", "winconvertpqg", "winprintpqg",
    "wingetcolorcells", "winsetbackground", "oldfft", "oldffti", "openpqg", "register_reset", "register_show",
    "register_on", "register_off", "cdfgamma", "__plotsettitle", "__plotsetxlabel", "__plotsetgrid",
    "__plotsetylabel", "__plotsetzlabel", "__plotsetlinesymbol", "__plotsetxticlabel", "__plotsetxticinterval",
    "dbquerylastinsertid", "dbqueryrowsaffected", "__plotsetfill", "mpiUser", "mpiRank", "mpiPoolSize",
    "mpiProcName", "mpiBroadcast", "mpiScatter", "mpiGather", "mpiResizePool", "__plotsetyticinterval",
};

// Built-ins not built yet: they end a program with "Opcode Not Defined" until their subsystem lands.
const std::set<std::string> NOT_BUILT_YET = {};

bool hasHandler(const BuiltinEntry& e) {
    const VmDispatchEntry& d = vmDispatchTable[builtinOpcode(e)];
    return d.handler || d.binary;
}

// The names in backquotes of the README's bullet that lists the built-ins not built yet.
std::set<std::string> readmeNotBuilt() {
    std::ifstream f(ORVEX_SOURCE_DIR "/README.md");
    const std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    const size_t at = text.find("- built-ins of the table without a handler yet:");
    if (at == std::string::npos) return {};
    size_t end = text.find("\n- ", at + 1);
    const std::string bullet = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    std::set<std::string> names;
    const std::regex quoted("`([^`]+)`");
    for (std::sregex_iterator m(bullet.begin(), bullet.end(), quoted), none; m != none; ++m) names.insert((*m)[1]);
    return names;
}

} // namespace

TEST(BuiltinSweep, EveryBuiltinOfTheTableHasAHandlerOrIsListed) {
    vmInitDispatch();
    consoleRegisterForms();
    for (int32_t i = 0; i < builtinCount; ++i) {
        const BuiltinEntry& e = builtinTable[i];
        const std::string name = e.name ? e.name : "";
        if (name.empty()) continue; // the unnamed entries: no program spells them
        SCOPED_TRACE(name);
        const bool listed = NOT_RUN_BY_EXECUTORS.count(name) || NOT_BUILT_YET.count(name);
        if (listed) EXPECT_FALSE(hasHandler(e)) << "has a handler now: take it off its list (and the README's)";
        else EXPECT_TRUE(hasHandler(e)) << "opcode " << builtinOpcode(e) << " has no handler";
    }
}

TEST(BuiltinSweep, TheListsNameBuiltinsOfTheTable) {
    for (const auto* list : {&NOT_RUN_BY_EXECUTORS, &NOT_BUILT_YET})
        for (const std::string& name : *list) EXPECT_NE(opcodeFindBuiltin(name.c_str()), nullptr) << name;
}

TEST(BuiltinSweep, TheReadmeListsTheBuiltinsNotBuiltYet) { EXPECT_EQ(readmeNotBuilt(), NOT_BUILT_YET); }
