// Library index files, the library statement and the autoloader's passes.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "compiler/libindex.h"
#include "state/program.h"
#include "values/structdef.h"
#include "compiler/symdeclare.h"
#include "complisting.h"
#include "core/symbols.h"
#include "state/threadslots.h"

namespace {

// A fresh folder for the files of one test, removed with it.
struct TempDir {
    std::string path;
    TempDir() {
        char t[] = "/tmp/orvex_libsXXXXXX";
        path = mkdtemp(t) ? t : "/tmp";
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string write(const std::string& name, const std::string& text) const {
        std::string p = path + "/" + name;
        std::ofstream(p, std::ios::binary) << text;
        return p;
    }
};

struct ReadResult {
    int32_t status;
    LibraryIndex li{};
    ~ReadResult() { libIndexClear(&li); }
};

void readIndex(const std::string& text, ReadResult& r) {
    TempDir d;
    std::string p = d.write("x.lcg", text);
    FILE* f = fopen(p.c_str(), "rb");
    r.status = libIndexReadFile(f, 0, nullptr, "", 0, &r.li, p.c_str(), 0);
}

TEST(LibIndex, ReaderCases) {
    struct Sym {
        const char* name;
        int type, line, file;
    };
    struct Case {
        const char* text;
        int status;
        std::vector<Sym> syms;
    };
    const Case cases[] = {
        {"f.src\n    f1 f2 : proc : 7 f3\n", 0, {{"f1", 1, 0, 0}, {"f2", 8, 7, 0}, {"f3", 1, 0, 0}}},
        {"a.src\n  x : matrix\nb.src\r\n  y:fn:12  \r\n  z : sparse matrix : 3\n", 0,
         {{"x", 6, 1, 0}, {"y", 9, 12, 1}, {"z", 38, 3, 1}}},
        {"** a comment\n still\n */\nf.src\n  g : keyword : 2\n", 0, {{"g", 5, 2, 0}}},
        {"@ a comment\n that ends @ here\nf.src\n  g : string\n", 0, {{"g", 13, 1, 0}}},
        {"/* one line */\nf.src\n\n  s : struct point * : 4 t : array\n", 0, {{"s", 23, 4, 0}, {"t", 17, 1, 0}}},
        {"f.src\n  dup : proc\n  DUP : fn\n", 0, {{"dup", 8, 1, 0}}},
        {"f.src\n*abc\n", -1, {}},
        {"f.src\n  x : number\n", -1, {}},
        {"f.src\n  abcdefghijabcdefghijabcdefghijabc\n", -1, {}},
        {"f.src\n  x : proc : 7x\n", -1, {}},
        // A definition with no file line before it refers to no file: a syntax error.
        {"  early : proc\nf.src\n", -1, {}},
    };
    for (const Case& c : cases) {
        CompileOutput out;
        ReadResult r;
        readIndex(c.text, r);
        EXPECT_EQ(r.status, c.status) << c.text;
        if (c.status != 0) {
            EXPECT_NE(CompileOutput::text.find("Syntax error in library"), std::string::npos) << c.text;
            EXPECT_NE(CompileOutput::text.find("   line is <"), std::string::npos) << c.text;
            continue;
        }
        ASSERT_EQ(r.li.symbolCount, int32_t(c.syms.size())) << c.text;
        for (const Sym& s : c.syms) {
            const LibSymbolEntry* e = libIndexFindSymbol(&r.li, s.name);
            ASSERT_TRUE(e) << c.text << " " << s.name;
            EXPECT_EQ(e->type, s.type) << c.text << " " << s.name;
            EXPECT_EQ(e->line, s.line) << c.text << " " << s.name;
            EXPECT_EQ(e->file, s.file) << c.text << " " << s.name;
            ASSERT_LT(e->file, r.li.fileCount);
        }
    }
}

TEST(LibIndex, StructureDefinitionsAndTypeNames) {
    ReadResult r;
    readIndex("f.src\n  struct point : definition : 12\n  p : struct point\n", r);
    ASSERT_EQ(r.status, 0);
    ASSERT_EQ(r.li.defCount, 1);
    EXPECT_STREQ(r.li.defs[0].name, "point");
    EXPECT_EQ(r.li.defs[0].type, LIB_STRUCT_DEF);
    EXPECT_EQ(r.li.defs[0].line, 12);
    const LibSymbolEntry* e = libIndexFindSymbol(&r.li, "P");
    ASSERT_TRUE(e);
    EXPECT_EQ(e->type, 19);
    EXPECT_STREQ(e->structName, "point");
    ReadResult bad;
    readIndex("f.src\n  struct point extra\n", bad);
    EXPECT_EQ(bad.status, -1);
}

// A workspace whose libraries live in a folder of the test.
struct LibSession {
    CompSession s;
    TempDir lib, src;
    LibSession() {
        snprintf(s.ws->libPath, sizeof s.ws->libPath, "%s", lib.path.c_str());
        s.ws->userLib = 0;
        s.ws->orvexLib = 0;
        free(s.ws->srcPath);
        s.ws->srcPath = strdup(src.path.c_str());
    }
};

TEST(LibraryStatement, ActivatesListsAndReportsMissing) {
    LibSession t;
    t.lib.write("mylib.lcg", "one.src\n  one : proc\n");
    t.lib.write("user.lcg", "");
    t.s.ws->userLib = 1;
    ASSERT_EQ(t.s.compileText("library mylib, user;"), 0);
    LibraryIndex* li = libIndexOf(t.s.ws);
    ASSERT_EQ(li->count, 2);
    EXPECT_EQ(std::string(li->paths[0]), t.lib.path + "/mylib.lcg");
    EXPECT_EQ(std::string(li->paths[1]), t.lib.path + "/user.lcg");
    EXPECT_TRUE(libIndexFindSymbol(li, "one"));
    {
        CompileOutput out;
        t.s.resetProgram();
        ASSERT_EQ(t.s.compileText("library;"), 0);
        EXPECT_EQ(CompileOutput::text, "Library path: " + t.lib.path + "\n\nLibraries:    " + t.lib.path + "/mylib.lcg\n" +
                                std::string(14, ' ') + t.lib.path + "/user.lcg\n\n");
    }
    t.s.resetProgram();
    EXPECT_NE(t.s.compileText("library mylib, nosuch;"), 0);
    EXPECT_EQ(t.s.errorNumbers(), (std::vector<int32_t>{290}));
    EXPECT_EQ(libIndexOf(t.s.ws)->count, 2); // mylib stays, with user.lcg first
}

TEST(LibraryStatement, SameLibraryTwiceAndVanishedIndexes) {
    LibSession t;
    std::string full = t.lib.write("mylib.lcg", "");
    t.lib.write("other.lcg", "");
    ASSERT_EQ(t.s.compileText(("library mylib, \"" + full + "\", other;").c_str()), 0);
    ASSERT_EQ(libIndexOf(t.s.ws)->count, 2);
    // An index that vanished is reported once as a warning and leaves the list.
    unlink(full.c_str());
    t.s.resetProgram();
    ASSERT_EQ(t.s.compileText("x = 1;"), 0);
    ASSERT_EQ(t.s.errorNumbers(), (std::vector<int32_t>{290}));
    EXPECT_EQ(t.s.reports[0].kind, 2);
    EXPECT_EQ(libIndexOf(t.s.ws)->count, 1);
    t.s.resetProgram();
    ASSERT_EQ(t.s.compileText("x = 1;"), 0);
    EXPECT_TRUE(t.s.reports.empty());
}

TEST(LibraryStatement, ListingWithNoLibraries) {
    LibSession t;
    CompileOutput out;
    ASSERT_EQ(t.s.compileText("library;"), 0);
    EXPECT_EQ(CompileOutput::text, "Library path: " + t.lib.path + "\n\n\n");
}

TEST(LibraryStatement, InitialisationFileRunsInPlace) {
    LibSession t;
    t.lib.write("mylib.lcg", "");
    t.lib.write("mylib_init.src", "initdone = 1;\n");
    t.s.ws->lineNumbers = 0;
    ASSERT_EQ(t.s.compileText("library mylib;"), 0);
    EXPECT_EQ(t.s.listingText(), "MAT+OP_TARGET initdone; INTSCAL 1; ASSIGN; AUTOSTOP");
}

TEST(Autoload, FileOnTheSourcePathIsCompiledInTheSecondPass) {
    LibSession t;
    t.s.ws->autoloadState = 1;
    t.src.write("foo.v", "proc foo(x); retp(x); endp;\n");
    std::string main = t.src.write("main.src", "y = foo(1);\ny = foo(2);\n");
    ASSERT_EQ(t.s.compileFile(main.c_str()), 0) << (t.s.reports.empty() ? "" : t.s.reports[0].detail);
    int64_t off = compSymbolFind(t.s.session(), "foo");
    ASSERT_GE(off, 0);
    const SymbolValue* v = compSymbolValue(t.s.session(), off);
    EXPECT_EQ(v->kind, VT_PROC);
    EXPECT_NE(v->cell.data, nullptr);
    std::vector<std::string> l = t.s.listing();
    auto stop = std::find(l.begin(), l.end(), "AUTOSTOP");
    ASSERT_NE(stop, l.end());
    ASSERT_NE(stop + 1, l.end());
    EXPECT_EQ(*(stop + 1), "T_SRCLINE 0"); // the library file's code follows the main program
}

TEST(Autoload, LibrarySymbolsAndLowerCaseFileNames) {
    LibSession t;
    t.s.ws->autoloadState = 1;
    t.lib.write("mylib.lcg", "lproc.src\n    lproc : proc : 1\n");
    t.src.write("lproc.src", "proc lproc(v); retp(v); endp;\n");
    t.src.write("mixed.v", "proc Mixed; retp(1); endp;\n");
    ASSERT_EQ(t.s.compileText("library mylib; y = lproc(1); z = Mixed;"), 0)
        << (t.s.reports.empty() ? "" : t.s.reports[0].detail);
    for (const char* name : {"lproc", "Mixed"}) {
        int64_t off = compSymbolFind(t.s.session(), name);
        ASSERT_GE(off, 0) << name;
        EXPECT_NE(compSymbolValue(t.s.session(), off)->cell.data, nullptr) << name;
    }
}

TEST(Autoload, MissingSymbolIsReportedWithItsFileAndLine) {
    LibSession t;
    t.s.ws->autoloadState = 1;
    std::string main = t.src.write("main.src", "x = 1;\ny = bar(1);\n");
    EXPECT_NE(t.s.compileFile(main.c_str()), 0);
    ASSERT_EQ(t.s.errorNumbers(), (std::vector<int32_t>{25}));
    EXPECT_STREQ(t.s.reports[0].message, "Undefined symbol:");
    EXPECT_STREQ(t.s.reports[0].detail, "bar");
    EXPECT_EQ(std::string(t.s.reports[0].name), main);
    EXPECT_EQ(t.s.reports[0].line, 2);
}

TEST(Autoload, LibraryMemberThatDoesNotDefineItsSymbol) {
    LibSession t;
    t.s.ws->autoloadState = 1;
    t.lib.write("mylib.lcg", "nodef.src\n  baz : proc : 1\n");
    t.src.write("nodef.src", "other = 1;\n");
    std::string main = t.src.write("main.src", "library mylib;\ny = baz(1);\n");
    EXPECT_NE(t.s.compileFile(main.c_str()), 0);
    ASSERT_EQ(t.s.errorNumbers(), (std::vector<int32_t>{25}));
    EXPECT_STREQ(t.s.reports[0].detail, "baz");
    EXPECT_EQ(t.s.reports[0].line, 2);
    EXPECT_GE(compSymbolFind(t.s.session(), "other"), 0); // the member was compiled
}

TEST(Autoload, PendingOriginKeepsALongPathAndLine) {
    LibSession t;
    t.s.ws->autoloadState = 1;
    // A main file deep enough that its path fills most of an origin field.
    std::string dir = t.src.path;
    while (dir.size() < 900) {
        dir += "/" + std::string(60, 'd');
        std::filesystem::create_directory(dir);
    }
    std::string main = dir + "/main.src";
    std::ofstream(main) << "\n\n\ny = gone(1);\n";
    EXPECT_NE(t.s.compileFile(main.c_str()), 0);
    ASSERT_EQ(t.s.errorNumbers(), (std::vector<int32_t>{25}));
    EXPECT_EQ(std::string(t.s.reports[0].name), main);
    EXPECT_EQ(t.s.reports[0].line, 4);
}

TEST(UsedFiles, ListIsCreatedExclusivelyAndNamesUsedFiles) {
    LibSession t;
    t.s.ws->make = 1;
    t.s.ws->autoloadState = 1;
    snprintf(t.s.ws->tmpPath, sizeof t.s.ws->tmpPath, "%s/", t.lib.path.c_str());
    std::string member = t.src.write("one.src", "proc one; endp;\n");
    t.lib.write("mylib.lcg", "one.src\n  one : proc\n");
    ASSERT_EQ(t.s.compileText("library mylib; one;"), 0);
    LibraryIndex* li = libIndexOf(t.s.ws);
    ASSERT_TRUE(li->usedFile[0]);
    // Not the predictable process-and-address name, private to its owner, and in the user's own
    // folder of the temporary folder, which alone a start scans for ended processes' lists.
    const std::string own = t.lib.path + "/orvex-" + std::to_string(geteuid()) + "/";
    EXPECT_EQ(std::string(li->usedFile).find(own + "orvex_used."), 0u) << li->usedFile;
    struct stat st;
    ASSERT_EQ(stat(li->usedFile, &st), 0);
    EXPECT_EQ(st.st_mode & 0077, 0u);
    ASSERT_EQ(lstat(own.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    std::ifstream in(li->usedFile);
    std::string first, second;
    std::getline(in, first);
    std::getline(in, second);
    EXPECT_GT(atoll(first.c_str()), 0);
    EXPECT_EQ(second, member);
}

} // namespace

TEST(LibraryStructures, TypeDefinedOnlyInALibrarySourceIsLoadedFromIt) {
    LibSession t;
    std::string src = t.src.write("tdef.src", "x = 1;\nstruct T {\n    matrix m;\n    scalar k\n};\n");
    t.lib.write("mylib.lcg", src + "\n  struct T\n");
    ASSERT_EQ(t.s.compileText("library mylib; struct T x;"), 0) << (t.s.reports.empty() ? "" : t.s.reports[0].detail);
    const StructDefTable& defs = t.s.ws->structDefs;
    ASSERT_EQ(defs.count, 1);
    EXPECT_STREQ(defs.defs[0].name, "T");
    ASSERT_EQ(defs.defs[0].memberCount, 2);
    EXPECT_STREQ(defs.defs[0].members[1].name, "k");
    const ValueCell* x = t.s.global("x");
    ASSERT_TRUE(x);
    EXPECT_EQ(valType(x), VT_OSTRUCT);
    t.s.resetProgram();
    EXPECT_NE(t.s.compileText("struct U y;"), 0); // the library does not define U
    EXPECT_EQ(t.s.errorNumbers(), (std::vector<int32_t>{507}));
}
