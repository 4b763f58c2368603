// The statement reader: files and program text cut into statements.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "state/program.h"
#include "compiler/stmtreader.h"
#include "complisting.h"

namespace {

// Cuts source text into statements by two routes and compares the pieces, their line numbers and
// the error codes. fetchAll reads a string as if it were a file, one fetch per statement, until
// the reader reports the end or a negative code. splitAll works on text in memory, where the
// splitter returns the position of the next statement and null at the end. Both copy the statement
// into a buffer of STMT_BUF_SIZE bytes that the next call overwrites.
struct Fetched {
    int32_t code;
    std::string text;
    int32_t line;
};

// Every statement of a source file, with the code of each fetch.
std::vector<Fetched> fetchAll(const std::string& src, int32_t maxLen = STMT_MAX_FILE) {
    std::vector<Fetched> out;
    // The stream reads straight from src, which must live until fclose. It is opened for reading,
    // so the cast leads to no write.
    FILE* f = fmemopen(const_cast<char*>(src.data()), src.size(), "r");
    std::vector<char> buf(static_cast<size_t>(STMT_BUF_SIZE));
    // line is the running count and is passed back in at each call; stmtLine receives the line on
    // which the fetched statement starts.
    int32_t line = 1, stmtLine = 0, eof = 0;
    while (!eof) {
        int32_t r = srcFetchStatement(buf.data(), f, &stmtLine, &line, &eof, maxLen);
        // A last statement without a semicolon arrives together with eof and a code other than 0,
        // so it is kept. Code 0 with eof means that nothing was left.
        if (r != 0 || !eof) out.push_back({r, buf.data(), stmtLine});
        if (r < 0) break;
    }
    fclose(f);
    return out;
}

// Semicolons in braces, strings and comments do not end a statement, and block comments nest. Of
// two semicolons in a row the first stays in the text, giving x = 1; as the statement. A directive
// ends with its line and needs no semicolon. A line end inside a string is kept, unless a
// backslash before the closing line end joins two strings.
TEST(StatementReader, FileStatements) {
    struct Case { const char* src; std::vector<std::string> stmts; };
    const Case cases[] = {
        {"x = 1;; y = 2;", {"x = 1;", "y = 2"}},
        {"x = { 1 2; 3 4 };", {"x = { 1 2; 3 4 }"}},
        {"s = \"a;b\";", {"s = \"a;b\""}},
        {"s = \"a\\\"b;c\";", {"s = \"a\\\"b;c\""}},
        {"x /* a /* b */ c */ = 1;", {"x = 1"}},
        {"x = 1; // note\ny = 2", {"x = 1", "y = 2"}},
        {"x\t=\t\t1 @ comment @ + 2;", {"x = 1 + 2"}},
        {"s = \"abc\"\\\n   \"def\";", {"s = \"abcdef\""}},
        {"s = \"a\nb\";", {"s = \"a\nb\""}},
        {"#define N 3 // the size\nx = N;", {"#define N 3", "x = N"}},
        {"#include a.v;  \n", {"#include a.v"}},
        {"last = 1", {"last = 1"}},
        {"x = 1;\r\ny = a\r\n+ 2;\r\n", {"x = 1", "y = a + 2"}},
    };
    for (const Case& c : cases) {
        std::vector<Fetched> got = fetchAll(c.src);
        std::vector<std::string> texts;
        for (const Fetched& g : got) {
            EXPECT_GE(g.code, 0) << c.src;
            texts.push_back(g.text);
        }
        EXPECT_EQ(texts, c.stmts) << c.src;
    }
}

TEST(StatementReader, LinesAndErrors) {
    std::vector<Fetched> got = fetchAll("\n\na = 1\n+ 2\n+ 3;\nb = 4;");
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].line, 3);
    EXPECT_EQ(got[1].line, 6);

    // The error comes with the last fetch, since the end of the text is what reveals the missing
    // close. An open @ comment has two codes, one between statements and one inside a statement.
    EXPECT_EQ(fetchAll("s = \"never closed;\n").back().code, SRC_OPEN_STRING);
    EXPECT_EQ(fetchAll("/* open\n").back().code, SRC_OPEN_BLOCK_COMMENT);
    EXPECT_EQ(fetchAll("@ open\n").back().code, SRC_OPEN_AT_COMMENT);
    EXPECT_EQ(fetchAll("x = @ open\n").back().code, SRC_OPEN_AT_IN_STATEMENT);
}

// A NUL or Ctrl-Z ends the text only where nothing but blanks and line ends follows it.
TEST(StatementReader, NulAndCtrlZBeforeMoreTextAreStrayBytes) {
    // The strings with a NUL are built with an explicit length, because a literal alone would end
    // at that byte. \032 is octal for 26, Ctrl-Z.
    struct Case { std::string src; int32_t code; int32_t line; };
    const Case cases[] = {
        {std::string("x = 1;\ny = 2\0;\nz = 3;\n", 20), SRC_STRAY_NUL, 2},
        {std::string("x = 1;\n\0\nz = 3;\n", 16), SRC_STRAY_NUL, 2},
        {"x = 1;\n\032\nz = 3;\n", SRC_STRAY_CTRL_Z, 2},
        {"x = 1; y = \032 2;", SRC_STRAY_CTRL_Z, 1},
    };
    for (const Case& c : cases) {
        FILE* f = fmemopen(const_cast<char*>(c.src.data()), c.src.size(), "r");
        std::vector<char> buf(static_cast<size_t>(STMT_BUF_SIZE));
        int32_t line = 1, stmtLine = 0, eof = 0, r = 0;
        // Statements before the stray byte are fetched normally and ignored; the loop ends at the
        // first negative code and keeps it in r.
        while (!eof && (r = srcFetchStatement(buf.data(), f, &stmtLine, &line, &eof, STMT_MAX_FILE)) >= 0) {}
        fclose(f);
        EXPECT_EQ(r, c.code) << c.src;
        EXPECT_EQ(line, c.line) << c.src;
    }
    // At the end of the text they end it quietly.
    for (const std::string& src : {std::string("x = 1;\n\032"), std::string("x = 1\032\n\n"),
                                   std::string("x = 1;\0\n\0", 10), std::string("x = 1\0 \032", 8)}) {
        std::vector<Fetched> got = fetchAll(src);
        ASSERT_FALSE(got.empty()) << src;
        // The code of a successful fetch is the length of the text, 5 for x = 1.
        EXPECT_EQ(got[0].code, 5) << src;
        EXPECT_EQ(got[0].text, "x = 1") << src;
        for (const Fetched& g : got) EXPECT_GE(g.code, 0) << src;
    }
}

TEST(StatementReader, StatementLongerThanTheMaximumIsRefused) {
    std::string src = "x = " + std::string(100, '1') + ";";
    // The statement is 104 characters long without its semicolon, against a maximum of 50.
    // Directives have a limit of their own, tested next, and the last text is 9 characters over
    // the normal maximum.
    EXPECT_EQ(fetchAll(src, 50).back().code, SRC_TOO_LONG);
    std::string longDirective = "#define A " + std::string(SRC_DIRECTIVE_MAX + 10, 'b') + "\n";
    EXPECT_EQ(fetchAll(longDirective).back().code, SRC_TOO_LONG);
    std::string full = "x = " + std::string(STMT_MAX_FILE + 5, '2') + ";";
    EXPECT_EQ(fetchAll(full).back().code, SRC_TOO_LONG);
}

// Program text: statements of the text and the errors of the split.
std::vector<std::string> splitAll(CompSession& s, const char* text) {
    std::vector<std::string> out;
    std::vector<char> buf(static_cast<size_t>(STMT_BUF_SIZE));
    CompileSession* cp = s.blankSession();
    // The splitter returns where the next statement begins, and that becomes the start of the next
    // call.
    for (const char* p = text; (p = srcSplitTextStatement(cp, buf.data(), p));) out.push_back(buf.data());
    return out;
}

TEST(StatementReader, TextStatements) {
    CompSession s;
    EXPECT_EQ(splitAll(s, "x = 1;; y = 2;"), (std::vector<std::string>{"x = 1;", "y = 2"}));
    // Here a line end inside a string becomes a blank, while the file reader keeps it as a line
    // end.
    EXPECT_EQ(splitAll(s, "s = \"a\nb\"; x = {1;2}"), (std::vector<std::string>{"s = \"a b\"", "x = {1;2}"}));
    // Blanks next to a removed comment stay in the text, hence the blanks around b = 3.
    EXPECT_EQ(splitAll(s, "a = 1 // c\n+ 2; /* x /* y */ */ b = 3 @c@;"),
              (std::vector<std::string>{"a = 1 + 2", " b = 3 "}));
    EXPECT_EQ(splitAll(s, ""), (std::vector<std::string>{}));
    EXPECT_TRUE(s.reports.empty());
}

TEST(StatementReader, TextErrors) {
    CompSession s;
    s.compileText("x = 1; /* open");
    EXPECT_EQ(s.errorNumbers(), (std::vector<int32_t>{92}));
    EXPECT_EQ(s.cs->errorCount2, 1);

    CompSession t;
    std::string big = "x = " + std::string(STMT_MAX_TEXT + 10, '1') + ";";
    EXPECT_NE(t.compileText(big.c_str()), 0);
    EXPECT_EQ(t.errorNumbers(), (std::vector<int32_t>{6}));
    // A statement of exactly the limit still fits.
    CompSession u;
    // The 4 characters of x = and its blanks are taken off, so the statement is exactly
    // STMT_MAX_TEXT long.
    std::string fits = "x = " + std::string(STMT_MAX_TEXT - 4, '1');
    u.compileText(fits.c_str());
    // So long a number may bring other errors; the test excludes error 6, too long, and nothing
    // else.
    for (int32_t e : u.errorNumbers()) EXPECT_NE(e, 6);
}

} // namespace

namespace {

// Random bytes, NUL and Ctrl-Z included: the reader always ends, within the buffer.
TEST(StatementReader, NoiseAlwaysEnds) {
    const char alphabet[] = "x=1;;\"\\/*@#{}\n\r\t \032";
    uint32_t seed = 777;
    for (int n = 0; n < 2000; ++n) {
        std::string src;
        int len = 1 + int(seed % 60);
        for (int i = 0; i < len; ++i) {
            // A fixed start value gives the same texts in each run, so a failure can be repeated
            // from n. The index uses the upper bits, as the low bits of such a generator repeat
            // after a few steps.
            seed = seed * 1103515245u + 12345u;
            uint32_t k = (seed >> 16) % (sizeof alphabet); // the last index is the NUL byte
            src += alphabet[k];
        }
        std::vector<Fetched> got = fetchAll(src, 16);
        // With a maximum of 16 the text has to stay below 16 characters, which leaves room for the
        // terminator.
        for (const Fetched& g : got) EXPECT_LT(g.text.size(), 16u) << n;
    }
}

} // namespace
