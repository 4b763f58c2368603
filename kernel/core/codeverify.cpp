// The check of code words from outside before they run: one pass decodes every instruction with
// the operand layout of its opcode, checks its references, and notes where jumps land; the
// landings are checked against the instruction starts at the end.
// Not the stack effects of the instructions (the handlers check their argument counts).
#include "core/codeverify.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/codewords.h"
#include "core/dispatch.h"
#include "core/elemwords.h"
#include "core/opcodes.h"
#include "core/scalarstmt.h"
#include "core/symbols.h"
#include "state/callframe.h"
#include "state/workspace.h"
#include "values/valuecell.h"

namespace {

constexpr uint32_t VERIFY_PATH_MAX = 4096;    // steps of one structure member path; far above any source
constexpr int32_t VERIFY_DLL_NAME_MAX = 1024; // a foreign function's stored name with its padding
constexpr int64_t VERIFY_FARG_MAX = 2 * int64_t(PROC_COUNT_MASK + 1); // slots of an enclosing frame
constexpr uint32_t PATH_ELEMENT_STEP = 0x8000; // a member-path step that selects an element

// Operand codes the executors read with a local frame slot.
bool isLocalKind(uint32_t kind) {
    switch (kind) {
    case OPC_LSTRARRAY: case OPC_LMAT: case OPC_LSTR: case OPC_LARRAY: case OPC_LOSTRUCT:
    case OPC_LOSTRUCTELEM: case OPC_LPOSTRUCT: case OPC_LPROSTRUCTELEM: case OPC_SLPOSTRUCT:
    case OPC_LDRIXOSTRUCT: case OPC_LDRIXOSTRUCTELEM: case OPC_LPROSTRUCT: case OPC_LPRDRIXOSTRUCT:
    case OPC_LPRDRIXOSTRUCTELEM: case OPC_LSPARSEMAT:
        return true;
    default:
        return false;
    }
}

bool isOperandWord(uint32_t w) {
    const uint32_t kind = w & 0xffu;
    return w <= OPC_LAST_OPERAND_VARIANT && kind >= OPC_FIRST_OPERAND && kind <= OPC_LAST_OPERAND;
}

// Structure forms with a member path after the reference (base 19 to 37 but 23, 24, 27).
bool hasMemberPath(uint32_t kind) {
    return kind >= OPC_OSTRUCT && kind <= OPC_LPRDRIXOSTRUCTELEM && kind != OPC_POSTRUCT &&
           kind != OPC_LPOSTRUCT && kind != OPC_SLPOSTRUCT;
}
bool hasBracketCount(uint32_t kind) {
    return (kind >= OPC_DRIXOSTRUCT && kind <= OPC_LDRIXOSTRUCTELEM) || kind >= OPC_PRDRIXOSTRUCT;
}

// A target word that stores into part of a frame slot: an element of a local, or a member of a
// local structure (not a pointee, which is the pointer's owner's).
bool storesIntoFrameSlot(uint32_t w) {
    if (!(w & OP_TARGET)) return false;
    switch (w & 0xffu) {
    case OPC_LMAT: case OPC_LSTR: case OPC_LSTRARRAY: case OPC_LARRAY: case OPC_LSPARSEMAT:
        return (w & OP_INDEXED) != 0;
    case OPC_LOSTRUCT: case OPC_LOSTRUCTELEM: case OPC_LDRIXOSTRUCT: case OPC_LDRIXOSTRUCTELEM:
        return true;
    default:
        return false;
    }
}

bool isReturn(uint32_t w) { return w == OPC_PROCRET || w == OPC_FRET; }

bool isLoopJump(uint32_t w) { return w == OPC_ITERATE || w == OPC_ENDITER || w == OPC_ITERBREAK; }

bool isPlainJump(uint32_t w) {
    return w == OPC_IF || w == OPC_GOTO || w == OPC_GOSUB || w == OPC_LOOPNEXTINDEX || w == OPC_THREADBEGIN;
}

// An opcode the executors run: one with a handler or operator, or one the loop does itself.
// Not the argument pushes of the engine's own call programs: their operand is an address.
bool isKnownOpcode(uint32_t w) {
    if (w < OPC_FIRST_OPERAND || w > OPC_LAST_OPERATION) return false;
    if (w == OPC_PUSHARGUMENT || w == OPC_PUSHFREEABLEARGUMENT) return false;
    const VmDispatchEntry& e = vmDispatchTable[w];
    if (e.handler || e.binary) return true;
    // A built-in or statement this host has no handler for ends a run with its own error.
    if (opcodeSpelling(int32_t(w))) return true;
    switch (w) {
    case OPC_INTSCAL: case OPC_LMAT: case OPC_T_LINE: case OPC_T_FILE: case OPC_T_SRCLINE: case OPC_T_SRCFILE:
    case OPC_GOTO: case OPC_AUTOSTOP: case OPC_THREADEND: case OPC_THREADBEGIN: case OPC_THREADJOIN:
    case OPC_THREADFOR: case OPC_ASSIGN: case OPC_MASSIGN: case OPC_GOSUB: case OPC_RET: case OPC_ITERATE:
    case OPC_ENDITER: case OPC_ITERBREAK: case OPC_SCALASSIGN: case OPC_ELEMREAD: case OPC_LELEMREAD:
    case OPC_ELEMTARGET: case OPC_LELEMTARGET:
        return true;
    default:
        return false;
    }
}

struct Jump {
    int64_t slot;
    int64_t target;
    bool loop; // lands on a loop's anchor slot, not on an instruction
};

class Walk {
public:
    // sealed: a stop word follows the block (a program's code); else the block must end its own
    // runs (a procedure's body, whose descriptors follow it).
    Walk(const uint8_t* base, int64_t length, const CodeVerifyLimits& limits, bool sealed)
        : base_(base), len_(length), lim_(limits), sealed_(sealed) {}

    bool run();
    // Decodes the instructions from offset `from` to the end, adding the frame slots that
    // element and member stores name to targets; jumps may leave the range.
    bool collectStoreTargets(int64_t from, std::vector<int64_t>* targets);

private:
    const uint8_t* base_;
    int64_t len_;
    CodeVerifyLimits lim_;
    bool sealed_;
    int64_t p_ = 0;
    std::vector<int64_t> starts_;
    std::vector<int64_t> anchors_;      // loop anchors: ITERINIT and THREADFOR exit slots
    // The open thread loops: where each one's exit lands, and the largest frame slot its body
    // names, checked when its temporaries are counted at its end.
    struct ThreadLoop {
        int64_t join;
        int64_t maxLocal;
    };
    std::vector<ThreadLoop> threadLoops_;
    std::vector<Jump> jumps_;
    std::vector<int64_t>* targets_ = nullptr; // collecting store targets, not checking

    uint32_t codeWordAt(int64_t at) const {
        uint32_t w;
        std::memcpy(&w, base_ + at, 4);
        return w;
    }
    bool word(uint32_t& w) {
        if (p_ > len_ - CODE_WORD_BYTES) return false;
        std::memcpy(&w, base_ + p_, 4);
        p_ += CODE_WORD_BYTES;
        return true;
    }
    bool words(int64_t n) {
        if (n < 0 || n > (len_ - p_) / CODE_WORD_BYTES) return false;
        p_ += n * CODE_WORD_BYTES;
        return true;
    }
    bool qword(int64_t& v) {
        p_ += codePad8(p_);
        if (p_ > len_ - CODE_QWORD_BYTES) return false;
        std::memcpy(&v, base_ + p_, 8);
        p_ += CODE_QWORD_BYTES;
        return true;
    }
    bool bytes(int64_t n) {
        if (n < 0 || n > len_ - p_) return false;
        p_ += n;
        p_ += codePad4(p_);
        return p_ <= len_;
    }
    bool jump(bool loop) {
        int64_t off = 0;
        if (!qword(off)) return false;
        const int64_t slot = p_ - CODE_QWORD_BYTES;
        if (!targets_ && (off < -slot || off > len_ - slot)) return false;
        jumps_.push_back({slot, slot + off, loop});
        return true;
    }
    bool global(int64_t ref) const {
        return ref > 0 && ref % SYM_VALUE_BYTES == 0 && ref / SYM_VALUE_BYTES <= lim_.globals;
    }
    // A frame slot: the block's own, or inside a thread loop one of the loop's temporaries after them.
    bool local(int64_t ref) {
        if (ref < 1) return false;
        if (ref <= lim_.locals) return true;
        if (threadLoops_.empty() || p_ > threadLoops_.back().join) return false;
        threadLoops_.back().maxLocal = std::max(threadLoops_.back().maxLocal, ref);
        return true;
    }
    bool reference(uint32_t kind, int64_t ref) {
        if (kind == OPC_FARG) return ref >= 1 && ref <= VERIFY_FARG_MAX;
        return isLocalKind(kind) ? local(ref) : global(ref);
    }

    bool operand(uint32_t w);
    bool instruction(uint32_t w, uint32_t prev);
    bool dllCall();
    bool threadTemps();
    bool constant();
    bool scalarAssign();
    bool landings();
};

// A reference word and what follows it: a struct index, or a member path.
bool Walk::operand(uint32_t w) {
    const uint32_t kind = w & 0xffu;
    if (w == OPC_INTSCAL) {
        uint32_t v;
        return word(v);
    }
    int64_t ref = 0;
    if (w == OPC_SCAL) return qword(ref);
    if (!qword(ref) || !reference(kind, ref)) return false;
    if (targets_ && storesIntoFrameSlot(w)) targets_->push_back(ref);
    uint32_t v = 0;
    if (kind == OPC_POSTRUCT || kind == OPC_LPOSTRUCT || kind == OPC_SLPOSTRUCT) return word(v);
    if (!hasMemberPath(kind)) return true;
    if (hasBracketCount(kind) && !word(v)) return false;
    uint32_t steps = 0;
    if (!word(steps) || steps > VERIFY_PATH_MAX) return false;
    for (uint32_t i = 0; i < steps; ++i) {
        if (!word(v)) return false;
        if (v != PATH_ELEMENT_STEP && v >= uint32_t(STRUCT_MAX_MEMBERS)) return false;
    }
    return true;
}

// A thread loop's temporaries up to where its exit lands: kind, flag and structure index of
// each, then their number; the slots its body named lie within them.
bool Walk::threadTemps() {
    const ThreadLoop loop = threadLoops_.back();
    threadLoops_.pop_back();
    const int64_t n = (loop.join - p_) / CODE_WORD_BYTES;
    if (n < 1 || (n - 1) % 3 != 0 || !words(n - 1)) return false;
    uint32_t count = 0;
    if (!word(count) || int64_t(count) != (n - 1) / 3 || p_ != loop.join) return false;
    if (loop.maxLocal > lim_.locals + int64_t(count)) return false;
    // An enclosing thread loop sees the slots of this one as its own.
    if (!threadLoops_.empty()) threadLoops_.back().maxLocal = std::max(threadLoops_.back().maxLocal, loop.maxLocal);
    return true;
}

bool Walk::dllCall() {
    uint32_t v = 0, n = 0, args = 0;
    if (!word(v)) return false;
    p_ += codePad8(p_);
    if (!word(v) || !word(v) || !word(n) || int32_t(n) < 0 || int32_t(n) > VERIFY_DLL_NAME_MAX) return false;
    if (!bytes(int64_t(n)) || !word(v) || !word(v) || !word(args) || args > PROC_COUNT_MASK) return false;
    p_ += codePad8(p_);
    for (uint32_t i = 0; i < args; ++i) {
        int64_t kind = 0, ref = 0;
        if (!qword(kind) || !qword(ref)) return false;
        if (!reference(uint32_t(kind) == OPC_LMAT ? OPC_LMAT : OPC_MAT, ref)) return false;
    }
    return true;
}

// The 40-byte constant header (rows, cols, flags, size) and its data words.
bool Walk::constant() {
    p_ += codePad8(p_);
    int64_t h[5] = {};
    if (p_ > len_ - int64_t(sizeof h)) return false;
    std::memcpy(h, base_ + p_, sizeof h);
    p_ += sizeof h;
    const int64_t rows = h[0], cols = h[1], size = h[4];
    if (rows < 0 || cols < 0 || size < 0 || size > (len_ - p_) / 8) return false;
    p_ += size * 8;
    return true;
}

// The guarded scalar assignment: its steps' operands, and the general code it falls back on,
// which follows as ordinary instructions.
bool Walk::scalarAssign() {
    uint32_t n = 0;
    if (!word(n) || n > SCALARSTMT_MAX_STEPS) return false;
    p_ += codePad8(p_);
    const int64_t head = p_;
    if (head > len_ - int64_t(sizeof(ScalarStmtHead) + (n + 1) * sizeof(ScalarStep))) return false;
    ScalarStmtHead h;
    std::memcpy(&h, base_ + head, sizeof h);
    std::vector<ScalarStep> steps(n + 1);
    std::memcpy(steps.data(), base_ + head + int64_t(sizeof h), steps.size() * sizeof(ScalarStep));
    for (uint32_t i = 0; i <= n; ++i) {
        const ScalarStep& s = steps[i];
        const uint32_t what = s.kind >= SS_STACK_ADD ? SS_OPERANDS : s.kind % SS_OPERANDS;
        if (s.kind > SS_STACK_DIV || (i == 0 && s.kind != SS_GLOBAL && s.kind != SS_LOCAL)) return false;
        if (what == SS_GLOBAL && !global(s.operand)) return false;
        if (what == SS_LOCAL && !local(s.operand)) return false;
        if (what == SS_COUNTER && (s.arg < 1 || s.arg >= uint32_t(VM_LOOP_LEVELS))) return false;
    }
    const int64_t general = head + h.general, after = head + h.after;
    const int64_t stepsEnd = head + int64_t(sizeof h) + int64_t(steps.size() * sizeof(ScalarStep));
    if (h.general < int64_t(stepsEnd - head) || general > len_ || general % CODE_WORD_BYTES != 0 ||
        h.after < h.general || after > len_)
        return false;
    jumps_.push_back({head, after, false});
    p_ = general;
    return true;
}

bool Walk::instruction(uint32_t w, uint32_t prev) {
    uint32_t v = 0;
    if (isLoopJump(w)) return jump(true);
    // The loop tests take the jump of the GOTO that follows them.
    if (w == OPC_WHILE || w == OPC_UNTIL) return p_ <= len_ - CODE_WORD_BYTES && codeWordAt(p_) == OPC_GOTO;
    if (isPlainJump(w)) return jump(false);
    if (const uint32_t origin = elemWordOrigin(w)) {
        int64_t ref = 0;
        if (!qword(ref) || !reference(origin & 0xffu, ref)) return false;
        if (targets_ && storesIntoFrameSlot(origin)) targets_->push_back(ref);
        return true;
    }
    if (w == OPC_PROC || w == OPC_FUN) {
        int64_t ref = 0;
        return qword(ref) && global(ref);
    }
    if (w == OPC_STRCON_ORVEX) {
        int64_t count = 0, n = 0;
        if (!qword(count) || !qword(n) || n < 1 || count < 0) return false;
        const int64_t text = p_;
        return bytes(n) && base_[text + n - 1] == '\0';
    }
    if (isOperandWord(w)) return operand(w);
    switch (w) {
    case OPC_ITERINIT: case OPC_THREADFOR: {
        if (!word(v) || (w == OPC_ITERINIT && (v < 1 || v >= uint32_t(VM_LOOP_LEVELS)))) return false;
        if (!jump(false)) return false;
        anchors_.push_back(jumps_.back().slot);
        if (w == OPC_THREADFOR) threadLoops_.push_back({jumps_.back().target, 0});
        return true;
    }
    case OPC_THREADEND:
        if (prev == OPC_ITERATE && !threadLoops_.empty() && threadLoops_.back().join > p_) return threadTemps();
        return true;
    case OPC_DLLCALL: return dllCall();
    case OPC_SCALASSIGN: return scalarAssign();
    case OPC_DLIBRARY: {
        uint32_t count = 0;
        if (!word(count) || !word(v)) return false;
        for (uint32_t i = 0; i < count; ++i)
            if (!word(v) || int32_t(v) < 0 || !bytes(int64_t(v))) return false;
        return true;
    }
    case OPC_PRINT: case OPC_LPRINT: case OPC_WINPRINT:
        return prev == OPC_ON || prev == OPC_OFF || words(2);
    case OPC_FORMAT: case OPC_T_FILE: case OPC_STOP: return words(2);
    case OPC_SHOW: case OPC_LSHOW: return words(1) && bytes(36);
    case OPC_COMPILE: case OPC_OPENF: case OPC_CREATF: return words(3);
    case OPC_SAVE: return words(2);
    case OPC_LOAD: case OPC_LOADM: case OPC_LOADF: case OPC_LOADP: case OPC_LOADS: case OPC_LOADK:
    case OPC_LOADARRAY:
        return word(v) && (v != 1 || words(1));
    case OPC_T_SRCFILE: {
        uint32_t n = 0, again = 0, close = 0;
        return word(n) && n % CODE_WORD_BYTES == 0 && words(n / CODE_WORD_BYTES) && word(again) && again == n &&
               word(close) && close == OPC_T_SRCFILE;
    }
    case OPC_LET: case OPC_MATRIXLET: case OPC_STRINGLET: case OPC_SPARSEMATLET: return constant();
    case OPC_AMP_OSTRUCT: case OPC_AMP_LOSTRUCT: case OPC_STAR_LOSTRUCT: {
        int64_t ref = 0;
        return qword(ref) && (w == OPC_AMP_OSTRUCT ? global(ref) : local(ref)) && word(v);
    }
    case OPC_CONSTINDEXELEM: {
        uint32_t kind = 0;
        int64_t ref = 0;
        return word(kind) && word(v) && qword(ref) && reference(kind == OPC_LMAT ? OPC_LMAT : OPC_MAT, ref);
    }
    case OPC_MARKER: {
        int64_t marker = 0;
        return qword(marker);
    }
    case OPC_CHAINPLUSMINUS: {
        uint32_t n = 0;
        return word(n) && n >= 1 && words(int64_t(n) - 1);
    }
    case OPC_ITERVAL: return word(v) && v >= 1 && v < uint32_t(VM_LOOP_LEVELS);
    case OPC_CALL_LOC: return word(v) && local(int64_t(v)); // a procedure pointer in a frame slot
    case OPC_CHAINHCAT: case OPC_CHAINVCAT: case OPC_MASSIGN: case OPC_T_LINE: case OPC_T_SRCLINE:
    case OPC_SCREEN: case OPC_OUTPUT: case OPC_COMLOG: case OPC_EDEX: case OPC_DOS:
    case OPC_RUN: case OPC_LIB:
        return words(1);
    default:
        return true;
    }
}

// Every jump lands on an instruction (or the block's end); a loop's words on a loop anchor.
bool Walk::landings() {
    std::sort(starts_.begin(), starts_.end());
    std::sort(anchors_.begin(), anchors_.end());
    for (const Jump& j : jumps_) {
        if (j.loop) {
            if (!std::binary_search(anchors_.begin(), anchors_.end(), j.target)) return false;
        } else if ((j.target != len_ || !sealed_) && !std::binary_search(starts_.begin(), starts_.end(), j.target)) {
            return false;
        }
    }
    return true;
}

bool Walk::run() {
    if (len_ < 0 || len_ % CODE_WORD_BYTES != 0) return false;
    threadLoops_.clear();
    uint32_t prev = 0;
    while (p_ < len_) {
        const int64_t at = p_;
        // The padding word before a procedure's descriptors, never read.
        if (isReturn(prev) && at + CODE_WORD_BYTES == len_ && codePad8(at) == CODE_WORD_BYTES) break;
        uint32_t w = 0;
        word(w);
        if (!isKnownOpcode(w)) return false;
        starts_.push_back(at);
        if (!instruction(w, prev)) return false;
        prev = w;
    }
    // A body without a stop word after it ends with its return.
    return threadLoops_.empty() && (sealed_ || isReturn(prev)) && landings();
}

bool Walk::collectStoreTargets(int64_t from, std::vector<int64_t>* targets) {
    targets_ = targets;
    p_ = from;
    uint32_t prev = 0;
    while (p_ < len_) {
        uint32_t w = 0;
        if (!word(w) || !isKnownOpcode(w) || !instruction(w, prev)) return false;
        prev = w;
    }
    return p_ == len_;
}

bool verifyWords(const uint8_t* base, int64_t length, const CodeVerifyLimits& limits, bool sealed) {
    if (!base) return length == 0;
    vmInitDispatch(); // a load may come before the first run
    try {
        return Walk(base, length, limits, sealed).run();
    } catch (...) {
        return false; // no memory for the walk's tables: nothing runs unchecked
    }
}

} // namespace

bool codeVerifyBlock(const uint8_t* base, int64_t length, const CodeVerifyLimits& limits) {
    return verifyWords(base, length, limits, true);
}

bool codeVerifyProcedure(const ValueCell* proc, const CodeVerifyLimits& limits) {
    const uint32_t t = valType(proc);
    if (t != VT_PROC && t != VT_FUN && t != VT_KEYWORD) return true;
    if (!proc->data) return proc->rows == 0;
    const int64_t block = int64_t(proc->size) * 8;
    const int64_t length = proc->rows > 0 ? proc->rows : block;
    if (proc->size > uint64_t(INT64_MAX / 8) || length > block || length < int64_t(sizeof(ProcHeader))) return false;
    ProcHeader h;
    std::memcpy(&h, proc->data, sizeof h);
    const int64_t args = procArgCount(proc);
    if (h.magic != PROC_MAGIC || h.locals < 0 || h.descriptors < 0 || int64_t(h.descriptors) < args + h.locals)
        return false;
    const int64_t head = int64_t(sizeof(ProcHeader));
    if (h.descriptorOffset < head || h.descriptorOffset > length ||
        int64_t(h.descriptors) * int64_t(sizeof(ProcParamDesc)) > length - h.descriptorOffset)
        return false;
    CodeVerifyLimits own = limits;
    own.locals = h.descriptors;
    // The code starts after the header, at an 8-byte boundary of the block, as the executor reads it.
    return verifyWords(static_cast<const uint8_t*>(proc->data) + head, h.descriptorOffset - head, own, false);
}

bool codeFrameStoreTargets(const uint32_t* from, const uint32_t* to, std::vector<int64_t>* slots) {
    if (!from || to < from) return false;
    // The walk reads 64-bit operands at 8-byte boundaries of memory, as the executors do.
    const auto* start = reinterpret_cast<const uint8_t*>(from);
    const auto* base = reinterpret_cast<const uint8_t*>(reinterpret_cast<uintptr_t>(start) & ~uintptr_t(7));
    const int64_t length = reinterpret_cast<const uint8_t*>(to) - base;
    CodeVerifyLimits any;
    any.globals = INT64_MAX / SYM_VALUE_BYTES;
    any.locals = INT64_MAX;
    any.structDefs = INT32_MAX;
    vmInitDispatch();
    try {
        return Walk(base, length, any, true).collectStoreTargets(start - base, slots);
    } catch (...) {
        return false;
    }
}

CodeVerifyLimits codeVerifyLimitsOf(const Workspace* ws) {
    CodeVerifyLimits l;
    l.globals = ws && ws->symbolCount > 1 ? ws->symbolCount - 1 : 0;
    l.structDefs = ws ? ws->structDefs.count : 0;
    return l;
}
