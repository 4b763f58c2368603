// The compile session: the tables, stacks and counters of one compile, from its set-up to its end.
// Not the compiled program it fills (program.h) nor the translators.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "state/program.h"

// Statement buffer: statements of files are cut at 81,870 characters, included files at 81,890.
constexpr int32_t STMT_BUF_SIZE = 81891;
constexpr int32_t STMT_MAX_FILE = 81871;    // maximum length passed to the reader, terminator included
constexpr int32_t STMT_MAX_INCLUDE = 81891;
constexpr int32_t STMT_MAX_TEXT = 81890;    // characters of one statement of program text

// Compile-time tables of the driver.
constexpr int32_t EXTFILES_CAPACITY = 512;
constexpr int32_t DEF_ARRAY_BYTES = 317400; // 300 define entries
constexpr int32_t UNDEFTAB_CAPACITY = 1024;

constexpr int32_t COMP_NAME_LEN = 32;       // identifiers
constexpr int32_t COMP_PROCNAME_LEN = 36;
constexpr int32_t COMP_PATH_LEN = 1024;

// Expression translator state.
constexpr int32_t EXPR_OPSTACK_MAX = 199;   // operators waiting, brackets not counted
constexpr int32_t EXPR_BRSTACK_MAX = 200;
// Every open bracket also holds one operator-stack entry of its own.
constexpr int32_t EXPR_OPSTACK_SLOTS = EXPR_OPSTACK_MAX + EXPR_BRSTACK_MAX + 1;
constexpr int32_t EXPR_CHAIN_RULES = 3;
constexpr int32_t EXPR_CHAIN_DEPTHS = EXPR_BRSTACK_MAX + 1; // one list per bracket level
constexpr int32_t EXPR_CHAIN_MAX = 1000;  // a full list is written out at once
// Operators of the outermost level of a statement's value that the append chain reads; a longer
// level leaves the chain to its last join.
constexpr int32_t EXPR_OUTER_OPS_MAX = 64;

// Labels, jumps and blocks.
constexpr int32_t COMP_LABEL_MAX = 500;
constexpr int32_t COMP_JUMP_MAX = 500;
constexpr int32_t COMP_BLOCK_MAX = 299;
constexpr int32_t COMP_COUNTER_LEN = 40;
constexpr int32_t COMP_IF_LEVELS = 500;    // #IF stack: level 0 and 499 nested levels

constexpr int64_t CODE_POS_NONE = -1; // a label whose position is not known yet

// Fatal flag values.
constexpr int32_t COMP_FATAL_MEMORY = 1;
constexpr int32_t COMP_FATAL_STOP = 2;

// An undeftab origin: a full path and "(line)".
constexpr int32_t COMP_ORIGIN_LEN = COMP_PATH_LEN + 16;

struct OperatorStackEntry {
    uint16_t opcode;
    uint16_t precedence;
    int32_t extra;
};

struct BracketStackEntry {
    int32_t kind;   // '(' or '['
    int32_t commas; // commas met at this level
};

// The thread body a statement lies in: the number of its innermost open thread block (0 outside
// every one) and that block's keyword as the user wrote it.
struct CompThreadBody {
    int32_t number;
    const char* name; // "THREADFOR", "THREADBEGIN", "THREADSTAT"; null outside
};

struct CompLabel {
    char name[COMP_NAME_LEN + 1];
    int64_t pos; // code address, CODE_POS_NONE until defined
    CompThreadBody body; // where it is defined, once it is
};

struct CompPendingJump {
    int32_t label;
    int64_t slot; // code address of the 8-byte slot to fill
    CompThreadBody body; // where the jump stands
    const char* statement;
    int32_t fileId;
    int32_t line;
};

struct CompBlock {
    int32_t keyword;
    int32_t line;
    int64_t pos;  // code address
    char counter[COMP_COUNTER_LEN + 1];
    CompThreadBody body; // for a thread block, the body it opens
};

// One local of the procedure being compiled (56 bytes).
struct CompLocal {
    char name[COMP_NAME_LEN + 4];
    int32_t assignments;
    int32_t structIndex;
    int32_t type;
    int32_t uses;
    int32_t pad;
};
static_assert(sizeof(CompLocal) == 56);

// Kinds of compSessionCreate: what fails the set-up and what it writes when memory runs out.
constexpr int32_t COMP_SESSION_PROGRAM = 0; // a text or file compile
constexpr int32_t COMP_SESSION_EVAL = 1;    // the text of eval

struct CompileSession {
    CompiledProgram* program; // what the compile fills: its code and length at the end
    Workspace* ws;

    // Code buffer being written: the program's, or a procedure body's while one is compiled.
    uint32_t* code;
    int64_t codeSize;      // bytes, a multiple of CODE_BUF_STEP
    uint8_t* codeLimit;    // base + size - CODE_BUF_SLACK

    // Statement buffer and the statement being translated.
    char* stmtBuf;
    const char* stmtStart;

    // Tables that live for one compile.
    char* extfiles;
    int32_t extfilesCapacity;
    uint8_t* defArray;
    int32_t defineCount;
    char* undeftab;
    int32_t undeftabCapacity;

    // Counters and flags.
    int32_t errorCount;
    int32_t errorCount2;   // preprocessor and comment errors
    int32_t fatal;         // COMP_FATAL_*
    int32_t msgCount;      // messages written so far (at most 3 are shown)
    int32_t autoloadFailures;
    int32_t blockErrors;
    int32_t fileMode;
    int32_t autoloaded;    // 1 past the main file or text: the autoloader's files are compiled
    int32_t stopReading;
    int32_t marking;
    int32_t linesOn;
    int32_t make;
    int32_t roCompile;
    int32_t roExisting;
    int32_t threadStmtPending;
    int32_t threadBodies;           // thread blocks opened so far: their body numbers
    int32_t threadforRecording;     // a thread loop's statements and operands are being recorded
    int32_t threadforError;         // sticky: the error that ended the typing of its references
    struct ThreadforLog* threadforLog; // its statements, reference log and temporaries
    int32_t includeDepth;
    int32_t ifDepth;
    int32_t ifSkipping;
    uint8_t ifStack[COMP_IF_LEVELS]; // 1 where the branch at that level is skipped
    uint32_t policy;
    int32_t lastFileDirId;

    // Procedure being compiled.
    int32_t inProc;
    char procName[COMP_PROCNAME_LEN + 1];
    uint32_t procFlags;    // PROCF_*
    CompLocal* locals;
    int32_t localCount;
    int32_t localCapacity;
    int32_t localStar;     // `local *`: unknown names become locals
    void* procSave;        // the outer code buffer, labels and jumps saved at `proc`
    int64_t procSymbol;    // value offset of the procedure's symbol
    int32_t procErrorStart;
    int32_t procFileId;
    int32_t procLine;
    int32_t localsBanner;  // the LOCAL * warning was written in this compile
    int32_t symbolTraceOff; // the `local` statement switches the reference lists off
    char globRefFile[COMP_PATH_LEN]; // reference files of compiler_trace symbol mode
    char locRefFile[COMP_PATH_LEN];
    void* autoloadTried;   // names the autoloader has tried to load in this compile

    // Source position of error reports in a file compile.
    char srcFileName[COMP_PATH_LEN];
    int32_t srcLine;
    char pendingLibSymbol[COMP_PROCNAME_LEN + 1];
    char pendingLibOrigin[COMP_ORIGIN_LEN];
    int64_t lastLineMark;  // code address of the last T_LINE
    int32_t textLine;      // 1-based line within program text of the statement translated, else 0
    std::vector<int32_t> textLines; // CompiledProgram::textLines while the text compiles

    // Labels, pending jumps and open blocks; code addresses move with the buffer.
    CompLabel labels[COMP_LABEL_MAX];
    int32_t labelCount;
    CompPendingJump jumps[COMP_JUMP_MAX];
    int32_t jumpCount;
    CompBlock blocks[COMP_BLOCK_MAX];
    int32_t blockDepth;
    int32_t blockFloor;
    int32_t savedBlockDepth;
    int64_t currentBlock;  // code address, 0 when none

    // Expression translator, emptied at every statement.
    OperatorStackEntry opStack[EXPR_OPSTACK_SLOTS];
    int32_t opDepth;
    int32_t opFloor;       // operator-stack depth at entry of the current call
    BracketStackEntry brStack[EXPR_BRSTACK_MAX];
    int32_t brDepth;
    int32_t chainDepth;
    int32_t chainCount[EXPR_CHAIN_RULES][EXPR_CHAIN_DEPTHS];
    uint16_t* chainOps;    // [rule][depth][EXPR_CHAIN_MAX], allocated on first use
    int32_t assignState;   // 0 none, 1 target side, 2 right side
    int64_t operatorAt[2]; // byte offsets of the last two operator words emitted: the one before, the last
    // The operators emitted at the lowest operator-stack depth so far (assignments left out), in
    // order: each opcode and the byte offset of its word; outerOpCount past the maximum when full.
    int32_t outerOpDepth;
    int32_t outerOpCount;
    uint16_t outerOps[EXPR_OUTER_OPS_MAX];
    int64_t outerOpAt[EXPR_OUTER_OPS_MAX];
    int32_t exprDepth;     // recursion depth
    int32_t openVarindx;   // `open` with VARINDXI: names starting with i are created
    int32_t fnBody;        // an fn body is translated: its arguments are the first locals
    int32_t fnArgs;        // its argument count; the locals after them are the enclosing procedure's
    double* constBuf;      // constant lists of declare and let, allocated on first use
    int64_t constBufDoubles;

    // Scope of a running procedure that an eval text is compiled in (inProcedure 1).
    int32_t inProcedure;
    const void* scopeHeader;      // ProcHeader of that procedure
    const void* scopeSymbol;      // its SymbolValue
    int32_t scopeLocals;
    const void* scopeParams;      // its ProcParamDesc array
    uint32_t scopeFlags;          // bits 8-29 from the procedure's value flags
    int64_t scopeCodeSize;        // 8-byte words
    int64_t scopeRows;
};

// The session of one compile into cp on ws: options from the workspace, cp's code buffer (a new
// zeroed one when cp has none) and the empty extfiles, define and undeftab tables. Null when memory
// runs out (the message of the kind written): the tables are freed, the code buffer is left with cp.
CompileSession* compSessionCreate(CompiledProgram* cp, Workspace* ws, int32_t kind);
// The compile's result: the buffer and length bytes of code go to the program.
void compSessionYieldCode(CompileSession* cs, int64_t length);
// Gives up an open procedure, hands the code buffer back to the program (freed when there is
// none) and frees the session with everything it holds.
void compSessionDestroy(CompileSession* cs);

struct CompileSessionFree {
    void operator()(CompileSession* cs) const { compSessionDestroy(cs); }
};
using CompileSessionPtr = std::unique_ptr<CompileSession, CompileSessionFree>;
