// The break message, the traceback, the short call trace and the long call-stack listing.
#include <cstdio>
#include <string>

#include "base/errortable.h"
#include "core/progend.h"
#include "core/traceback.h"
#include "debugfixture.h"
#include "engine/configfile.h"
#include "state/filehandle.h"

namespace {

using Traceback = DebugTest;

// Formats the id of the calling thread as the messages do. It must run on the thread that prints,
// which holds because the tests call the printing code directly.
std::string threadId(bool hex) {
    char buf[32];
    snprintf(buf, sizeof buf, hex ? "%lx" : "%lu", static_cast<unsigned long>(pthread_self()));
    return buf;
}

// Sets the process-wide switch for one scope. The member saved is initialised before the
// constructor body stores the new value, so the destructor puts back the earlier setting even when
// a test returns early.
struct HexTid {
    int32_t saved = engHexTid.load();
    explicit HexTid(int32_t on) { engHexTid.store(on); }
    ~HexTid() { engHexTid.store(saved); }
};

struct Line {
    int32_t kind;
    std::string message, name;
    int32_t line;
};

void expectRecords(const std::vector<Line>& want) {
    // Stops here on a different count, as the loop would otherwise index past the captured
    // reports. It leaves only this helper, not the calling test.
    ASSERT_EQ(CallCapture::reports.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        const formatted_error& r = CallCapture::reports[i];
        EXPECT_EQ(r.kind, want[i].kind) << i;
        EXPECT_EQ(std::string(r.message), want[i].message) << i;
        EXPECT_EQ(std::string(r.name), want[i].name) << i;
        EXPECT_EQ(r.line, want[i].line) << i;
        // Traceback records carry no error number, which tells them apart from the report of an
        // error itself.
        EXPECT_EQ(r.errnum, 0u) << i;
    }
}

} // namespace

TEST_F(Traceback, BreakMessageInDecimalAndWithHexTidInHexadecimal) {
    struct Case {
        int32_t hex;
        uint32_t line;
        uint32_t file;
        std::string text;
    } cases[] = {
        {0, 12, 1, "\n<Break in line 12>, /src/main.ovs, tid=[" + threadId(false) + "]\n"},
        {1, 12, 1, "\n<Break in line 12>, /src/main.ovs, tid=[" + threadId(true) + "]\n"},
        {0, 0, 1, "\n<Break> tid=[" + threadId(false) + "]\n"},
        {1, 0, 1, "\n<Break> tid=[" + threadId(true) + "]\n"},
        {0, 7, 9, "\n<Break in line 7>, , tid=[" + threadId(false) + "]\n"}, // an id the table lacks
    };
    for (const Case& c : cases) {
        // Lives for one pass of the loop, so each case starts from the original setting.
        HexTid hex(c.hex);
        CallCapture::clear();
        state->line = c.line;
        state->fileId = c.file;
        printBreakMessage(state.get());
        EXPECT_EQ(CallCapture::output, c.text) << c.hex << " " << c.line;
    }
}

TEST_F(Traceback, BreakMessageIsCutAt511Characters) {
    // The path alone is longer than the limit, so the cut falls inside it and the thread id and
    // closing newline are lost.
    const std::string longName = "/" + std::string(700, 'n');
    state->fileId = uint32_t(srcFileRegister(ws.sourceFiles, longName.c_str()));
    state->line = 3;
    CallCapture::clear();
    printBreakMessage(state.get());
    EXPECT_EQ(CallCapture::output.size(), 511u);
    EXPECT_EQ(CallCapture::output.rfind("\n<Break in line 3>, /nnn", 0), 0u);
}

TEST_F(Traceback, AtDepthTwoNamesTheInnerCallThenEveryCallSite) {
    // The hook runs inside the program while the calls are still active. It clears the capture
    // first, so that only the traceback is compared.
    hook = [this](VmContext& c) {
        CallCapture::clear();
        vmPrintTraceback(c.ws, c.state, 0);
    };
    CodeAsm a;
    depthTwoProgram(a);
    int32_t status;
    runMain(a, &status);
    ASSERT_EQ(status, VM_STATUS_DONE);
    EXPECT_EQ(CallCapture::errors, "Currently active call:\n"
                                   "\t/src/lib.ovs, Line 31 in g\n"
                                   "Traceback:\n"
                                   "\t/src/lib.ovs, Line 20 in f\n"
                                   "\t/src/main.ovs, Line 5 in  <main>\n");
    // In a traceback record the message holds the procedure name and the name field holds the file
    // path. The main program is therefore a record with an empty message.
    expectRecords({{ERR_KIND_CONTINUATION, "Currently active call:", "", 0},
                   {ERR_KIND_TRACEBACK, "g", "/src/lib.ovs", 31},
                   {ERR_KIND_CONTINUATION, "Traceback:", "", 0},
                   {ERR_KIND_TRACEBACK, "f", "/src/lib.ovs", 20},
                   {ERR_KIND_TRACEBACK, "", "/src/main.ovs", 5}});
    EXPECT_EQ(CallCapture::output, "");
}

TEST_F(Traceback, WithBreakTheBreakMessageComesFirst) {
    hook = [this](VmContext& c) {
        CallCapture::clear();
        vmPrintTraceback(c.ws, c.state, 1);
    };
    HexTid hex(0);
    CodeAsm a;
    depthTwoProgram(a);
    runMain(a);
    EXPECT_EQ(CallCapture::output, "\n<Break in line 31>, /src/lib.ovs, tid=[" + threadId(false) + "]\n");
    // The break message goes to program output and not to the error reports, so there are still
    // five records.
    EXPECT_EQ(CallCapture::reports.size(), 5u);
}

TEST_F(Traceback, AtFileOneLineOneNoPositionIsShown) {
    hook = [this](VmContext& c) {
        CallCapture::clear();
        vmPrintTraceback(c.ws, c.state, 0);
    };
    CodeAsm a;
    depthTwoProgram(a, 1, uint32_t(mainFile)); // g at file 1, line 1
    // The case depends on file id 1, so the test stops if the fixture ever registers the main file
    // under another id.
    ASSERT_EQ(mainFile, 1);
    runMain(a);
    // The current position decides for the whole traceback: the call sites lose their file and
    // line too, although f and the main program have real ones.
    expectRecords({{ERR_KIND_CONTINUATION, "Currently active call: g", "", 0},
                   {ERR_KIND_CONTINUATION, "Traceback:", "", 0},
                   {ERR_KIND_TRACEBACK, "f", "", 0},
                   {ERR_KIND_TRACEBACK, "", "", 0}});
}

TEST_F(Traceback, AtLineZeroTheActiveCallIsOneLine) {
    hook = [this](VmContext& c) {
        CallCapture::clear();
        vmPrintTraceback(c.ws, c.state, 0);
    };
    CodeAsm a;
    depthTwoProgram(a, 0);
    runMain(a);
    ASSERT_GE(CallCapture::reports.size(), 2u);
    EXPECT_STREQ(CallCapture::reports[0].message, "Currently active call: g");
    EXPECT_STREQ(CallCapture::reports[1].message, "Traceback:");
    // One record fewer than usual, because the name of the active call is joined to its heading
    // instead of following on a line of its own.
    EXPECT_EQ(CallCapture::reports.size(), 4u); // the call sites keep their positions
    EXPECT_EQ(CallCapture::reports[2].line, 20);
}

TEST_F(Traceback, AtDepthZeroOnlyEndsAPartlyWrittenOutputFileLine) {
    FILE* fp = tmpfile();
    ASSERT_NE(fp, nullptr);
    ws.files[4].fd = fileno(fp);
    ws.files[4].state = FILE_STATE_OS;
    state->outputFile = 4;
    // With 0 pending nothing may be written, although the line buffer holds text; with 3 the text
    // and a line end go out. Both passes share one file, so its total length checks both.
    for (int32_t pending : {0, 3}) {
        CallCapture::clear();
        memcpy(state->outputLine, "abc", 3);
        state->pendingLineLength = pending;
        vmPrintTraceback(&ws, state.get(), 0);
        EXPECT_TRUE(CallCapture::reports.empty());
        EXPECT_EQ(CallCapture::output, "");
        EXPECT_EQ(state->pendingLineLength, 0);
    }
    // The engine wrote through the descriptor and not through fp, so the stream has to be moved
    // back to the start before reading.
    rewind(fp);
    char buf[16] = {};
    // Five bytes are "abc" and the two line-end characters. A line end written in the first pass
    // would make it seven.
    EXPECT_EQ(fread(buf, 1, sizeof buf - 1, fp), 5u);
    EXPECT_STREQ(buf, "abc\r\n"); // the partly written line ended, once
    fclose(fp);
    // The descriptor is closed now, so the record is reset before anything can use it again.
    ws.files[4] = FileHandleRecord{};
    state->outputFile = 0;
}

TEST_F(Traceback, EndPrintsTheTracebackOfTheActiveCalls) {
    // Wraps the real end statement only to clear the capture just before it runs; the traceback
    // itself comes from stmt_end.
    ScopedHandler end{OPC_ENDIT, [](VmContext& c, int32_t top) {
                          CallCapture::clear();
                          return stmt_end(c.ws, c.state, c.stack, c.freed, top);
                      }};
    CodeAsm gb;
    // Sets a line but no file, so g is reported with the caller's file, /src/main.ovs.
    gb.line(8).op(OPC_ENDIT).op(OPC_PROCRET);
    const int64_t g = defineProc("g", gb, ProcSpec());
    CodeAsm a;
    a.file(uint32_t(mainFile), 2).global(OPC_PROC, g).op(OPC_CALLPROC).autostop();
    int32_t status;
    runMain(a, &status);
    // The run ends inside g with its own status, so neither the return from g nor the stop of the
    // main program is reached.
    EXPECT_EQ(status, VM_STATUS_END);
    EXPECT_EQ(CallCapture::errors, "Currently active call:\n"
                                   "\t/src/main.ovs, Line 8 in g\n"
                                   "Traceback:\n"
                                   "\t/src/main.ovs, Line 2 in  <main>\n");
}

TEST_F(Traceback, AnErrorInAProcedureIsFollowedByTheTraceback) {
    // Makes a spare instruction fail on purpose, so that the run itself, and not the test, prints
    // the traceback.
    ScopedHandler fail{OPC_TEST_PROBE, [](VmContext&, int32_t) { return vmErr(30); }};
    CodeAsm gb;
    gb.line(8).op(OPC_TEST_PROBE).op(OPC_PROCRET);
    const int64_t g = defineProc("g", gb, ProcSpec());
    CodeAsm a;
    a.file(uint32_t(mainFile), 2).global(OPC_PROC, g).op(OPC_CALLPROC).autostop();
    int32_t status;
    runMain(a, &status);
    EXPECT_EQ(status, VM_STATUS_FAILED);
    ASSERT_EQ(CallCapture::reports.size(), 5u); // the error, then the traceback at depth 1
    // The error comes first, followed by four records: heading, active call, heading, call site.
    EXPECT_EQ(CallCapture::reports[0].errnum, uint32_t(ERR_NOMEM));
    EXPECT_STREQ(CallCapture::reports[1].message, "Currently active call:");
    EXPECT_STREQ(CallCapture::reports[2].message, "g");
    EXPECT_STREQ(CallCapture::reports[3].message, "Traceback:");
    EXPECT_EQ(CallCapture::reports[4].line, 2);
}

TEST_F(Traceback, CallTraceNamesEachCallWithItsSite) {
    hook = [this](VmContext& c) {
        CallCapture::clear();
        vmPrintCallTrace(c.ws, c.state);
    };
    CodeAsm a;
    depthTwoProgram(a);
    runMain(a);
    std::vector<std::string> messages;
    for (const formatted_error& r : CallCapture::reports) messages.push_back(r.message);
    // Here each call is a single message that includes its newline. The line in brackets is the
    // current position, and the others are call sites, innermost first.
    EXPECT_EQ(messages, (std::vector<std::string>{"Currently active call: g [31] /src/lib.ovs\n",
                                                  "   g called from /src/lib.ovs, line 20\n",
                                                  "   f called from /src/main.ovs, line 5\n"}));
    CallCapture::clear();
    // Replaces the run state, so no call is active; the trace must then print nothing at all, not
    // even its heading.
    freshState();
    vmPrintCallTrace(&ws, state.get()); // no call active
    EXPECT_TRUE(CallCapture::reports.empty());
}

TEST_F(Traceback, CallStackListsEveryLevelWithItsValues) {
    defineMatrix("x", 1, 2, {7, 8});
    SymbolValue* nd = symValueByOffset(&ws, symLookup(&ws, "nd", 1));
    nd->kind = VT_ARRAY;
    nd->cell = ValueCell{};
    // An array without data; the listing does not look for elements but prints a number in place
    // of a value.
    nd->cell.flags = VT_ARRAY | VF_STATIC;
    hook = [this](VmContext& c) {
        CallCapture::clear();
        vmPrintCallStack(c.ws, c.state, c.stack);
    };
    CodeAsm a;
    depthTwoProgram(a);
    runMain(a);
    // Levels are numbered from the main program as 001 and printed innermost first. In front of
    // each name stands the number of returned values and after it, in angle brackets, the number
    // of arguments. A matrix is represented by its first element, so x, which holds 7 and 8, reads
    // 7.000.
    EXPECT_EQ(CallCapture::output, "\n------------\n Call Stack\n------------\n\n"
                                   "003.  (0) = g<0>() :: /src/lib.ovs : 0031\n\n"
                                   "002.  (0) = f<1>(a = 2.500) :: /src/lib.ovs : 0020\n\n"
                                   "         locals <2> b = <uninit>, c = \"hi\"\n\n"
                                   "001.  (0) = main<0>() :: /src/main.ovs : 0005\n\n"
                                   "         globals <4> f = (proc), g = (proc), nd = 17, x = 7.000\n\n"
                                   "===========\n\n");
}

TEST_F(Traceback, CallStackWithNoCallListsMainAndItsGlobals) {
    defineMatrix("x", 1, 1, {1.25});
    freshState();
    state->fileId = uint32_t(mainFile);
    state->line = 14;
    CallCapture::clear();
    vmPrintCallStack(&ws, state.get(), stack.data());
    // The main program is still a level of its own, shown at the current line because no call site
    // is involved.
    EXPECT_EQ(CallCapture::output, "\n------------\n Call Stack\n------------\n\n"
                                   "001.  (0) = main<0>() :: /src/main.ovs : 0014\n\n"
                                   "         globals <1> x = 1.250\n\n"
                                   "===========\n\n");
}

TEST_F(Traceback, CallStackDescribesUninitialisedAndUnlistedArguments) {
    CodeAsm hb;
    hb.op(OPC_PROCRET);
    const int64_t h = defineProc("h", hb, ProcSpec().args(3).returns(1).desc(namedDesc("m")).desc(namedDesc("s"))
                                              .desc(namedDesc("n")));
    freshState();
    // The call stack is set up by hand because h never runs. Frame 0 records where the main
    // program called it, which becomes the position of level 001.
    state->frames[0].callFile = mainFile;
    state->frames[0].callLine = 3;
    state->savedFrame[1] = &state->frames[0];
    state->frames[1].symbol = h;
    // With base 0 and top 3, the three arguments are in cells 1 to 3, in the order of the names m,
    // s and n.
    state->frames[1].argBase = 0;
    state->frames[1].top = 3;
    state->frame = &state->frames[1];
    state->frameCount = 1;
    state->callDepth = 1;
    state->fileId = uint32_t(libFile);
    state->line = 44;
    // The cells have a type but no data. A matrix then reads <uninit>, a string the same inside
    // its quotes, and an array just a number in parentheses.
    stack[1] = ValueCell{};
    stack[1].flags = VT_MAT;
    stack[2] = ValueCell{};
    stack[2].flags = VT_STRING;
    stack[2].rows = 1;
    stack[3] = ValueCell{};
    stack[3].flags = VT_ARRAY;
    CallCapture::clear();
    vmPrintCallStack(&ws, state.get(), stack.data());
    EXPECT_EQ(CallCapture::output, "\n------------\n Call Stack\n------------\n\n"
                                   "002.  (1) = h<3>(m = <uninit>, s = \"<uninit>\", n = (17))"
                                   " :: /src/lib.ovs : 0044\n\n"
                                   "001.  (0) = main<0>() :: /src/main.ovs : 0003\n\n"
                                   "         globals <1> h = (proc)\n\n"
                                   "===========\n\n");
}
