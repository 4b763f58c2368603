// The block translator: conditional and loop blocks become jumps whose open slots are filled when
// the closing statement arrives. Not labels and goto (jumps.cpp) nor the thread blocks' own steps.
#include "compiler/blocks.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>

#include "compiler/codebuf.h"
#include "compiler/comperror.h"
#include "compiler/compsession.h"
#include "compiler/exprtrans.h"
#include "compiler/preproc.h"
#include "compiler/stmttrans.h"
#include "compiler/threadstmt.h"
#include "compiler/transemit.h"
#include "compiler/transscan.h"
#include "core/codewords.h"
#include "core/errors.h"
#include "core/messages.h"
#include "core/opcodes.h"
#include "core/sourcefiles.h"
#include "state/workspace.h"

namespace {

// These keyword codes are stored in the same CompBlock::keyword field as the OPC_ codes and share
// switches with them, so a new value must differ from every opcode used for blocks.
constexpr int32_t KW_THREADFOR = 1942;
constexpr int32_t KW_THREADENDFOR = 1943;
constexpr int32_t KW_MPISPMD = 1974;
constexpr int32_t KW_MPISPMDEND = 1975;
constexpr int32_t DO_WORD_MAX = 5;          // `while` / `until`
// Counted in bytes: two 4-byte words. A break out of a do loop relies on this layout, since it
// jumps to the second word at offset 4.
constexpr int32_t LOOP_TEST_WORDS = 8;      // WHILE or UNTIL, then GOTO
constexpr int32_t SLOT_BYTES = CODE_QWORD_BYTES; // a jump operand
constexpr int32_t MISMATCH_TEXT = 256;

// `for` and `threadfor` share one numbering of loop levels, so both count here; do loops have no
// level.
bool isForCode(int32_t k) { return k == OPC_ITERINIT || k == KW_THREADFOR; }

// The innermost block that the current statement may close. Entries below blockFloor stay out of
// reach, so the result is null when nothing is open above the floor, even if blockDepth is not 0.
CompBlock* top(CompileSession* cp) {
    return cp->blockDepth > cp->blockFloor ? &cp->blocks[cp->blockDepth - 1] : nullptr;
}


// Emits nothing when linesOn is off. A failed emit becomes TRANS_STOP, which callers pass straight
// up.
int32_t lineMark(CompileSession* cp, uint8_t** code, int32_t line) {
    if (!cp->linesOn) return TRANS_OK;
    return codeEmitLineMark(cp, line, code) ? TRANS_STOP : TRANS_OK;
}

// Text after a closing keyword.
int32_t restMustBeEmpty(CompileSession* cp, const char* p, int32_t fileId, int32_t line) {
    p = skipSpaces(p);
    if (*p) return compFail(cp, ERR_SYNTAX, p, fileId, line);
    return TRANS_OK;
}

// Counts the error even when blockMismatchReport stays silent, so a later mismatch still raises
// errorCount without printing a message.
int32_t mismatch(CompileSession* cp, int32_t found, int32_t fileId, int32_t line) {
    ++cp->errorCount;
    blockMismatchReport(cp, found, 1, fileId, line, nullptr);
    return TRANS_ERROR;
}

// Callers go on only when this returns 1; they hand any other result back unchanged as their own.
int32_t condition(CompileSession* cp, const char** cursor, uint8_t** code, int32_t fileId, int32_t line) {
    cp->assignState = 2;
    return exprTranslate(cp, cursor, code, EXPR_PLAIN, cp->inProc, fileId, line);
}

// The opcode and an open slot; the slot's address in *slot.
int32_t emitOpenJump(CompileSession* cp, uint8_t** code, int32_t opcode, int64_t* slot) {
    if (codeEmitWord(cp, code, opcode) || codeEmitOpenSlot(cp, code, slot)) return TRANS_STOP;
    return TRANS_OK;
}

// Start of the code buffer as an address. Code positions that must outlive an emit are held as
// offsets from it, because the buffer may move when it grows.
int64_t baseAddr(const CompileSession* cp) { return codeAddr(reinterpret_cast<const uint8_t*>(cp->code)); }

// The opcode and a slot pointing at target; target may lie anywhere in the buffer, which may move.
int32_t emitJumpTo(CompileSession* cp, uint8_t** code, int32_t opcode, int64_t target) {
    // Taken before the first emit: once codeEmitWord has moved the buffer, target is stale, but
    // the offset added to the new base still names the same place.
    int64_t off = target - baseAddr(cp);
    if (codeEmitWord(cp, code, opcode)) return TRANS_STOP;
    if (codeEmitSlotTo(cp, code, baseAddr(cp) + off)) return TRANS_STOP;
    return TRANS_OK;
}

// Keyed by the code of the closing statement that arrived. ENDFOR is known by OPC_ITERATE, the
// opcode it emits, and the two BLOCK_END_ values stand for text that ran out with a block still
// open.
const char* foundText(int32_t k) {
    switch (k) {
    case OPC_ELSE: return "keyword 'ELSE' :";
    case OPC_ELSEIF: return "keyword 'ELSEIF' :";
    case OPC_ENDIF: return "keyword 'ENDIF' :";
    case OPC_ENDO: return "keyword 'ENDO' :";
    case OPC_ITERATE: return "keyword 'ENDFOR' :";
    case OPC_THREADEND: return "keyword 'THREADEND' :";
    case KW_THREADENDFOR: return "'THREADENDFOR' :";
    case KW_MPISPMDEND: return "'MPISPMDEND' :";
    case BLOCK_END_OF_PROC: return "End of Procedure :";
    case BLOCK_END_OF_FILE: return "'End of File' :";
    default: return "Internal ERROR ";
    }
}

// Names the closer that the open block b waits for. An open do loop has its WHILE or UNTIL entry
// on top of the DO entry, so all three lead to ENDO, just as each link of an if chain leads to
// ENDIF.
void expectedText(const CompileSession* cp, const CompBlock* b, char* out, size_t n) {
    if (!b) {
        snprintf(out, n, "nothing ");
        return;
    }
    switch (b->keyword) {
    case OPC_DO: case OPC_WHILE: case OPC_UNTIL: snprintf(out, n, "keyword 'ENDO' "); return;
    case OPC_IF: case OPC_ELSEIF: case OPC_ELSE: snprintf(out, n, "keyword 'ENDIF' "); return;
    case OPC_ITERINIT: snprintf(out, n, "keyword 'ENDFOR' "); return;
    case OPC_THREADBEGIN: snprintf(out, n, "keyword 'THREADEND' "); return;
    case KW_THREADFOR: snprintf(out, n, "THREADENDFOR "); return;
    case KW_MPISPMD: snprintf(out, n, "MPISPMDEND "); return;
    default:
        snprintf(out, n, "[%x] cpd->mstp=%d Internal ERROR ", unsigned(b->keyword), int(cp->blockDepth));
        return;
    }
}

} // namespace

// Scans from entry 0 and so ignores blockFloor, unlike findLoop and blockCountLoops. A `threadfor`
// does not count as a loop here; blockInsideThreadfor answers for it.
bool blockInsideLoop(const CompileSession* cp) {
    for (int32_t i = 0; i < cp->blockDepth && i < COMP_BLOCK_MAX; ++i)
        if (cp->blocks[i].keyword == OPC_ITERINIT || cp->blocks[i].keyword == OPC_DO) return true;
    return false;
}

bool blockInsideThreadfor(const CompileSession* cp) {
    for (int32_t i = 0; i < cp->blockDepth && i < COMP_BLOCK_MAX; ++i)
        if (cp->blocks[i].keyword == KW_THREADFOR) return true;
    return false;
}

int32_t codeEmitOpenSlot(CompileSession* cp, uint8_t** code, int64_t* slot) {
    // The zero is a placeholder until codeFillSlot overwrites it. The slot's address is worked out
    // backwards from the cursor after the write, as the emit may have moved the buffer.
    if (codeEmitQword(cp, code, 0)) return 1;
    *slot = codeAddr(*code) - SLOT_BYTES;
    return 0;
}

// Writes a jump operand whose target is already known, as a distance from the slot itself, so it
// stays right when the whole buffer moves. On failure *code becomes null and the result is 1.
int32_t codeEmitSlotTo(CompileSession* cp, uint8_t** code, int64_t target) {
    // Alignment first, so the offset is taken from where the slot really lies; room for it too,
    // since the buffer may move (and target with it) when it grows.
    uint8_t* at = codeAlign8(cp, *code);
    uint8_t* room = codeBufReserve(cp, at, SLOT_BYTES);
    if (!room) {
        *code = nullptr;
        return 1;
    }
    // Shifts target by as much as the buffer moved. With the slot at 1000 and target at 900, a
    // move that puts the slot at 5000 turns target into 4900, and the offset is -100 either way.
    target += codeAddr(room) - codeAddr(at);
    *code = room;
    int64_t offset = target - codeAddr(room);
    return codeEmitQword(cp, code, offset);
}

// Closes a slot left by codeEmitOpenSlot. Both arguments must be addresses in the buffer where it
// lies now, so take them after the last emit, not before.
void codeFillSlot(int64_t slot, int64_t target) {
    const int64_t offset = codeJumpOffset(slot, target);
    std::memcpy(codePtr(slot), &offset, SLOT_BYTES);
}

// Opens a block; returns 1 with the error reported when the table is full, else 0. The meaning of
// pos depends on keyword: for IF, ELSEIF and the for loops it is an open slot, for DO the loop
// top, for WHILE and UNTIL the room kept for the loop test.
int32_t blockPush(CompileSession* cp, int32_t keyword, int64_t pos, int32_t line, int32_t fileId) {
    if (cp->blockDepth >= COMP_BLOCK_MAX) {
        compFail(cp, ERR_COMPILER_STACK_OVERFLOW_TOO, cp->stmtStart, fileId, line);
        return 1;
    }
    CompBlock& b = cp->blocks[cp->blockDepth++];
    b.keyword = keyword;
    b.line = line;
    b.pos = pos;
    b.counter[0] = 0;
    b.body = {};
    // Only thread blocks get a body number. A nonzero number is what blockThreadBody and findLoop
    // recognise them by, so it must stay 0 for other blocks.
    if (keyword == OPC_THREADBEGIN || keyword == KW_THREADFOR)
        b.body = {++cp->threadBodies, keyword == KW_THREADFOR ? "THREADFOR" : "THREADBEGIN"};
    return 0;
}

// Searches from the innermost block outwards, so nested thread blocks yield the inner one. Outside
// any thread block above the floor the result has number 0.
CompThreadBody blockThreadBody(const CompileSession* cp) {
    for (int32_t i = cp->blockDepth - 1; i >= cp->blockFloor; --i)
        if (cp->blocks[i].body.number) return cp->blocks[i].body;
    return {};
}

// Counts from the floor up, so loops below it do not raise the level. transFor adds 1 to get the
// level of the loop it is about to open.
int32_t blockCountLoops(const CompileSession* cp) {
    int32_t n = 0;
    for (int32_t i = cp->blockFloor; i < cp->blockDepth; ++i)
        if (isForCode(cp->blocks[i].keyword)) ++n;
    return n;
}

int32_t blockMismatchReport(CompileSession* cp, int32_t found, int32_t nameFromFileId, int32_t fileId,
                            int32_t line, const char* name) {
    // Stays silent once any message has been counted, and after the first mismatch: one missing
    // closer would otherwise set off a report at each later closing statement. The second call
    // raises blockErrors to 2 and returns.
    if (cp->msgCount != 0) return 0;
    if (++cp->blockErrors != 1) return 0;
    const CompBlock* b = top(cp);
    char expected[MISMATCH_TEXT];
    expectedText(cp, b, expected, sizeof expected);
    char msg[MISMATCH_TEXT * 2];
    // An `endo` arriving while an `if` is open gives "found keyword 'ENDO' : Expected keyword
    // 'ENDIF' ".
    snprintf(msg, sizeof msg, "found %s Expected %s", foundText(found), expected);
    char file[COMP_PATH_LEN] = "";
    Workspace* ws = cp->ws;
    if (nameFromFileId) srcFileNameById(ws ? ws->sourceFiles : nullptr, fileId, file, sizeof file);
    else if (name) snprintf(file, sizeof file, "%s", name);
    const char* errorFile = ws ? ws->errorFile : "";
    reportMessageToFile(errorFile, msg, nullptr, file, line, ERR_KIND_ERROR, BLOCK_MISMATCH_ERRNUM);
    reportMessageToFile(errorFile, "Possible start of statement:", nullptr, file, b ? b->line : 0, ERR_KIND_NOTE, 0);
    return 0;
}

// Reads the level in "(2)" or "($2)", the second being the spelling transFor gives its counters,
// and returns 2. The cursor moves past the closing parenthesis only on success.
int32_t exprReadLoopLevel(CompileSession* cp, const char** cursor, int32_t fileId, int32_t line) {
    const char* p = skipSpaces(*cursor);
    if (*p != '(') return compFail(cp, ERR_SYNTAX, p, fileId, line);
    p = skipSpaces(p + 1);
    if (*p == '$') p = skipSpaces(p + 1);
    if (!std::isdigit((unsigned char)*p)) return compFail(cp, ERR_SYNTAX, p, fileId, line);
    int64_t v = 0;
    const char* digits = p;
    while (std::isdigit((unsigned char)*p)) {
        v = v * 10 + (*p - '0');
        // Checked after each digit, so v is at most INT32_MAX before the next multiplication and
        // cannot overflow 64 bits, however long the number is. 2147483648 is refused at its last
        // digit.
        if (v > INT32_MAX) return compFail(cp, ERR_SYNTAX, digits, fileId, line);
        ++p;
    }
    if (v == 0) return compFail(cp, ERR_SYNTAX, digits, fileId, line); // levels count from 1
    p = skipSpaces(p);
    if (*p != ')') return compFail(cp, ERR_SYNTAX, p, fileId, line);
    *cursor = p + 1;
    return int32_t(v);
}

// Lays down the condition, then OPC_IF with an open slot. The slot is kept in the block entry and
// filled by the next `elseif`, `else` or `endif`, whichever comes first.
int32_t transIf(CompileSession* cp, const char** cursor, uint8_t** code, int32_t fileId, int32_t line) {
    int32_t r = condition(cp, cursor, code, fileId, line);
    if (r != 1) return r;
    int64_t slot;
    if (emitOpenJump(cp, code, OPC_IF, &slot) != TRANS_OK) return TRANS_STOP;
    if (blockPush(cp, OPC_IF, slot, line, fileId)) return TRANS_ERROR;
    return TRANS_OK;
}

namespace {

// The jump over the rest of the chain; the open slot of the chain's top block points after it.
int32_t chainJump(CompileSession* cp, uint8_t** code, int32_t found, int32_t fileId, int32_t line) {
    CompBlock* b = top(cp);
    if (!b || (b->keyword != OPC_IF && b->keyword != OPC_ELSEIF)) return mismatch(cp, found, fileId, line);
    int64_t g;
    // The GOTO ends the arm just translated. It has to be written before the old slot is filled,
    // so that a failed test lands behind it, at the start of the next arm.
    if (emitOpenJump(cp, code, OPC_GOTO, &g) != TRANS_OK) return TRANS_STOP;
    b = top(cp); // the buffer may have moved: the table was rebased, not the pointer's target
    codeFillSlot(b->pos, codeAddr(*code));
    // From here on the entry holds the arm's exit jump instead of its test, and transEndif points
    // it at the end of the chain.
    b->pos = g;
    return TRANS_OK;
}

} // namespace

// Each `elseif` pushes its own entry on top of the chain: an `if` with two of them leaves three
// entries, which transEndif removes together.
int32_t transElseif(CompileSession* cp, const char** cursor, uint8_t** code, int32_t fileId, int32_t line) {
    int32_t r = chainJump(cp, code, OPC_ELSEIF, fileId, line);
    if (r != TRANS_OK) return r;
    const char* p = skipSpaces(*cursor);
    if (!*p) return compFail(cp, ERR_SYNTAX, nullptr, fileId, line);
    // Marked after chainJump has filled the previous slot, so a failed test lands on this mark and
    // the new condition runs under its own line number.
    if (lineMark(cp, code, line) != TRANS_OK) return TRANS_STOP;
    *cursor = p;
    r = condition(cp, cursor, code, fileId, line);
    if (r != 1) return r;
    int64_t slot;
    if (emitOpenJump(cp, code, OPC_IF, &slot) != TRANS_OK) return TRANS_STOP;
    if (blockPush(cp, OPC_ELSEIF, slot, line, fileId)) return TRANS_ERROR;
    return TRANS_OK;
}

// Pushes nothing. The top entry stays, now holding the exit jump of the arm before the `else`, and
// transEndif fills it.
int32_t transElse(CompileSession* cp, const char** cursor, uint8_t** code, int32_t fileId, int32_t line) {
    int32_t r = chainJump(cp, code, OPC_ELSE, fileId, line);
    if (r != TRANS_OK) return r;
    if (lineMark(cp, code, line) != TRANS_OK) return TRANS_STOP;
    return restMustBeEmpty(cp, *cursor, fileId, line);
}

int32_t transEndif(CompileSession* cp, const char** cursor, uint8_t** code, int32_t fileId, int32_t line) {
    CompBlock* b = top(cp);
    if (!b || (b->keyword != OPC_IF && b->keyword != OPC_ELSEIF)) return mismatch(cp, OPC_ENDIF, fileId, line);
    // One address serves the whole chain, because nothing is emitted until all its slots are
    // filled.
    int64_t here = codeAddr(*code);
    // For if/elseif/else/endif the ELSEIF and IF entries both hold exit jumps. Without the `else`,
    // the ELSEIF entry still holds its failed test's slot; that too must land here, so every entry
    // is treated alike.
    while ((b = top(cp)) && b->keyword == OPC_ELSEIF) {
        codeFillSlot(b->pos, here);
        --cp->blockDepth;
    }
    b = top(cp);
    // An ELSEIF entry with no IF beneath it means the block table itself is inconsistent, so this
    // is reported as an internal error and not as the user's mismatch.
    if (!b) {
        ++cp->errorCount;
        compInternalError(cp->ws ? cp->ws->errorFile : "", 155);
        return TRANS_ERROR;
    }
    if (b->keyword != OPC_IF) return mismatch(cp, OPC_ENDIF, fileId, line);
    codeFillSlot(b->pos, here);
    --cp->blockDepth;
    return restMustBeEmpty(cp, *cursor, fileId, line);
}

// Opens two entries: DO, holding the loop top, and above it WHILE or UNTIL, holding the place of
// the loop test. transEndo expects exactly this pair.
int32_t transDo(CompileSession* cp, const char** cursor, uint8_t** code, int32_t fileId, int32_t line) {
    const char* p = skipSpaces(*cursor);
    char word[DO_WORD_MAX + 1];
    const char* w = p;
    if (!transReadIdentifier(cp, &p, word, DO_WORD_MAX, fileId, line)) {
        if (transIsIdentStart(*w)) return TRANS_ERROR; // error 91, already counted
        return compFail(cp, ERR_SYNTAX, w, fileId, line);
    }
    int32_t kind;
    if (strcasecmp(word, "while") == 0) kind = OPC_WHILE;
    else if (strcasecmp(word, "until") == 0) kind = OPC_UNTIL;
    else return compFail(cp, ERR_SYNTAX, w, fileId, line);
    // The loop top is taken before the line mark and the condition, so every round passes through
    // both again.
    if (blockPush(cp, OPC_DO, codeAddr(*code), line, fileId)) return TRANS_ERROR;
    if (lineMark(cp, code, line) != TRANS_OK) return TRANS_STOP;
    *cursor = p;
    int32_t r = condition(cp, cursor, code, fileId, line);
    if (r != 1) return r;
    // Room for the loop test, written at endo: two words, alignment, the slot.
    uint8_t* room = codeBufReserve(cp, *code, LOOP_TEST_WORDS + 2 * SLOT_BYTES);
    if (!room) {
        *code = nullptr;
        return TRANS_STOP;
    }
    *code = room;
    if (blockPush(cp, kind, codeAddr(room), line, fileId)) return TRANS_ERROR;
    *code = codeAlign8(cp, room + LOOP_TEST_WORDS) + SLOT_BYTES;
    return TRANS_OK;
}

int32_t transEndo(CompileSession* cp, const char** cursor, uint8_t** code, int32_t fileId, int32_t line) {
    CompBlock* test = top(cp);
    // Both entries of the pair must lie above the floor; the depth check comes before the DO entry
    // is read, so the index never drops below it.
    if (!test || (test->keyword != OPC_WHILE && test->keyword != OPC_UNTIL) ||
        cp->blockDepth - 2 < cp->blockFloor || cp->blocks[cp->blockDepth - 2].keyword != OPC_DO)
        return mismatch(cp, OPC_ENDO, fileId, line);
    int32_t kind = test->keyword;
    int64_t p = test->pos;
    int64_t loopTop = cp->blocks[cp->blockDepth - 2].pos;
    // Popped before anything is emitted, so kind, p and loopTop have to be copied out first.
    cp->blockDepth -= 2;
    // The back jump first: its room may move the buffer, and with it p and the loop top.
    int64_t pOff = p - baseAddr(cp);
    if (emitJumpTo(cp, code, OPC_GOTO, loopTop) != TRANS_OK) return TRANS_STOP;
    uint8_t* at = reinterpret_cast<uint8_t*>(cp->code) + pOff;
    // Fills the room left by transDo. If it starts at offset 100 of an 8-aligned buffer, the kind
    // goes to 100, GOTO to 104, the exit slot to 112, and the body has begun at 120.
    int32_t words[2] = {kind, int32_t(OPC_GOTO)};
    std::memcpy(at, words, LOOP_TEST_WORDS);
    uint8_t* x = codeAlign8(cp, at + LOOP_TEST_WORDS);
    // The exit lands just behind the back jump. A `break` also gets here, by way of the GOTO word.
    codeFillSlot(codeAddr(x), codeAddr(*code));
    return restMustBeEmpty(cp, *cursor, fileId, line);
}

namespace {

// The nearest loop above the floor and below the innermost thread block; *index its entry. For
// break a do loop is its WHILE/UNTIL entry, for continue its DO entry. A jump from a thread body
// to a loop around it would go on with the main flow's code in the task: *index is then the
// thread block and the result false.
bool findLoop(const CompileSession* cp, bool forBreak, int32_t* index) {
    *index = -1;
    for (int32_t i = cp->blockDepth - 1; i >= cp->blockFloor; --i) {
        int32_t k = cp->blocks[i].keyword;
        if (k == OPC_ITERINIT) {
            *index = i;
            return true;
        }
        if (forBreak ? (k == OPC_WHILE || k == OPC_UNTIL) : k == OPC_DO) {
            *index = i;
            return true;
        }
        // This also catches `threadfor`, whose entry carries a body number: it is not taken as a
        // loop, so a `break` directly inside it fails even with a `for` around it.
        if (cp->blocks[i].body.number) {
            *index = i;
            return false;
        }
    }
    return false;
}

int32_t loopJump(CompileSession* cp, const char** cursor, uint8_t** code, bool isBreak, int32_t fileId,
                 int32_t line) {
    int32_t i;
    if (!findLoop(cp, isBreak, &i)) {
        const int32_t err = isBreak ? ERR_FOUND_BREAK_NOT_DO : ERR_FOUND_CONTINUE_NOT_DO;
        // A negative index means neither a loop nor a thread block was found; otherwise the index
        // names the thread block that stopped the search, and the message mentions it.
        if (i < 0) return compFail(cp, err, nullptr, fileId, line);
        const std::string where = std::string("inside ") + cp->blocks[i].body.name + " block";
        return compFailUnquoted(cp, err, where.c_str(), fileId, line);
    }
    const CompBlock& b = cp->blocks[i];
    if (b.keyword == OPC_ITERINIT) {
        // The end of a `for` is not known yet, so both opcodes point at the slot in the loop's
        // head, which transEndfor fills later.
        if (emitJumpTo(cp, code, isBreak ? OPC_ITERBREAK : OPC_ENDITER, cp->blocks[i].pos) != TRANS_OK)
            return TRANS_STOP;
        return restMustBeEmpty(cp, *cursor, fileId, line);
    }
    // A do loop: break lands on the GOTO word of the loop test, continue on the loop top.
    int64_t target = isBreak ? b.pos + 4 : b.pos;
    return emitJumpTo(cp, code, OPC_GOTO, target);
}

} // namespace

int32_t transBreak(CompileSession* cp, const char** cursor, uint8_t** code, int32_t fileId, int32_t line) {
    return loopJump(cp, cursor, code, true, fileId, line);
}

int32_t transContinue(CompileSession* cp, const char** cursor, uint8_t** code, int32_t fileId, int32_t line) {
    return loopJump(cp, cursor, code, false, fileId, line);
}

namespace {

// The counter name that stands for the loop value at text ("vfor($2)..."), as the user wrote it;
// the text itself when no counter has that value.
const char* counterNamed(const CompileSession* cp, const char* text) {
    // The closing parenthesis belongs to the value compared: for "vfor($2) (1,5,1)" the search is
    // for a define whose value is "vfor($2)", and the result is that counter's name.
    const char* close = strchr(text, ')');
    if (!close) return text;
    const std::string value(text, size_t(close - text + 1));
    for (int32_t i = 0; const DefineEntry* d = ppDefineAt(cp, i); ++i)
        if (value == d->value) return d->name;
    return text;
}

} // namespace

// Accepts `for name (range)` and `for (range)`. A named counter becomes a define whose value reads
// the loop's level, so later uses of the name turn into that text.
int32_t transFor(CompileSession* cp, const char** cursor, uint8_t** code, int32_t opcode, int32_t fileId,
                 int32_t line) {
    const char* p = skipSpaces(*cursor);
    char name[COMP_NAME_LEN + 1] = "";
    if (*p != '(') {
        const char* w = p;
        if (!transReadIdentifier(cp, &p, name, COMP_NAME_LEN, fileId, line)) {
            if (transIsIdentStart(*w)) return TRANS_ERROR; // error 91, already counted
            return compFail(cp, ERR_SYNTAX, w, fileId, line);
        }
        // With an outer counter i at level 1, an inner `for i` arrives as "vfor($1)" and is read
        // as the name "vfor". The test is on the first four letters, so names that merely begin
        // with vfor are refused too.
        if (strncmp(name, "vfor", 4) == 0) // an enclosing loop's counter, already replaced by its value
            return compFail(cp, ERR_DUPLICATE_LOOP_COUNTER_NAME, counterNamed(cp, w), fileId, line);
        // A define already bearing this name goes before the counter's own is added.
        ppDefineRemove(cp, name);
        p = skipSpaces(p);
        if (*p != '(') return compFail(cp, ERR_SYNTAX, p, fileId, line);
    }
    *cursor = p;
    int32_t r = condition(cp, cursor, code, fileId, line);
    if (r != 1) return r;
    // Counted before this loop is pushed, hence the 1. Inside a `for` and a `threadfor` the level
    // is 3 and the counter becomes "vfor($3)"; do loops in between change nothing.
    int32_t level = 1 + blockCountLoops(cp);
    if (codeEmitWord(cp, code, opcode) || codeEmitWord(cp, code, level)) return TRANS_STOP;
    int64_t slot;
    if (codeEmitOpenSlot(cp, code, &slot)) return TRANS_STOP;
    if (blockPush(cp, opcode, slot, line, fileId)) return TRANS_ERROR;
    if (name[0]) {
        char value[COMP_NAME_LEN];
        snprintf(value, sizeof value, "vfor($%d)", int(level));
        int32_t e = ppDefineAdd(cp, name, value, 0);
        if (e == ERR_TOO_MANY_DEFINES) e = ERR_LOOPS_NESTED_TOO_DEEP; // the counters are the defines in use
        if (e) return compFail(cp, e, name, fileId, line);
        // Recorded only once the define exists, so the closing statement removes just what this
        // loop added. After a failed ppDefineAdd the block stays open with an empty counter, and
        // its closer still matches.
        snprintf(cp->blocks[cp->blockDepth - 1].counter, COMP_COUNTER_LEN + 1, "%s", name);
    }
    if (lineMark(cp, code, line) != TRANS_OK) return TRANS_STOP;
    return TRANS_OK;
}

// Abandons an open `threadfor` without emitting code or filling its slot. It does nothing unless
// that block is the innermost one above the floor.
void blockDropThreadfor(CompileSession* cp) {
    CompBlock* b = top(cp);
    if (!b || b->keyword != KW_THREADFOR) return;
    if (b->counter[0]) ppDefineRemove(cp, b->counter);
    --cp->blockDepth;
}

int32_t transEndfor(CompileSession* cp, const char** cursor, uint8_t** code, int32_t opcode, int32_t fileId,
                    int32_t line) {
    // The closer must match its own kind of loop: `endfor` does not close a `threadfor`, nor the
    // reverse.
    int32_t want = opcode == OPC_ITERATE ? int32_t(OPC_ITERINIT) : KW_THREADFOR;
    CompBlock* b = top(cp);
    if (!b || b->keyword != want) return mismatch(cp, opcode, fileId, line);
    if (b->counter[0]) ppDefineRemove(cp, b->counter);
    // Both kinds emit OPC_ITERATE, whatever opcode was passed in, aimed at the slot in the loop's
    // head.
    if (emitJumpTo(cp, code, OPC_ITERATE, b->pos) != TRANS_OK) return TRANS_STOP;
    b = top(cp);
    --cp->blockDepth;
    if (opcode == KW_THREADENDFOR) {
        // The body's end, its temporaries table, and the exit landing on the join.
        if (int32_t r = threadforCloseBody(cp, code); r != TRANS_OK) return r;
        codeFillSlot(b->pos, codeAddr(*code));
        if (codeEmitWord(cp, code, OPC_THREADJOIN)) return TRANS_STOP;
        // The result is held back so that threadforReset runs even when stray text after the
        // keyword is an error.
        int32_t r = restMustBeEmpty(cp, *cursor, fileId, line);
        threadforReset(cp);
        return r;
    }
    // Filled after the back jump is written, so a finished loop goes on with the code behind it.
    codeFillSlot(b->pos, codeAddr(*code));
    return restMustBeEmpty(cp, *cursor, fileId, line);
}
