// Stack-machine instructions: variable, constant, marker, reference and target pushes, the
// push-frame instruction, `...` and `move`. Not the operators, assignment or the call itself.
#include "core/pushops.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "state/callframe.h"
#include "core/codewords.h"
#include "core/dispatch.h"
#include "core/assignplace.h"
#include "core/errors.h"
#include "base/errortable.h"
#include "core/messages.h"
#include "core/opcodes.h"
#include "core/stackwhack.h"
#include "core/symbols.h"
#include "state/arglist.h"
#include "state/execstate.h"
#include "state/workspace.h"
#include "values/valuekinds.h"

namespace {

// Byte offsets from the header's start: rows 0, cols 8, complex 16, empty 20, type 24, the unread
// word 28, size 32. The data follow at 40.
constexpr int32_t CONST_HEADER_WORDS = 10; // rows, cols, complex, empty, type, unread, size: 40 bytes

// The common failure exit of the pushes. top must be the last cell that holds a complete value:
// callers pass t while the new cell is unfinished, and t + 1 once it is valid.
inline int32_t errorExit(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, int32_t top, int32_t code) {
    return StackWhackError(ws, stack, freed, top, code);
}

// offset is in bytes from the start of ws->values, not an index; intr_move checks that such an
// offset falls on an entry before it writes through it.
inline ValueCell* globalCell(Workspace* ws, int64_t offset) {
    return &reinterpret_cast<SymbolValue*>(reinterpret_cast<char*>(ws->values) + offset)->cell;
}
inline SymbolValue* globalSymbol(Workspace* ws, int64_t offset) {
    return reinterpret_cast<SymbolValue*>(reinterpret_cast<char*>(ws->values) + offset);
}

// A view copy: the whole cell, or for a scalar its value and flags.
inline bool copyView(ValueCell& r, const ValueCell& v, bool stringTest) {
    // For a scalar the other fields of r keep what an earlier push left there, so readers must
    // look at the type before rows, cols, size or data.
    if ((v.flags & VF_TYPE_MASK) == VT_SCALAR) {
        r.value = v.value;
        r.flags = v.flags;
        return true;
    }
    // The data pointer and the ownership marks are copied, not the block: both cells now refer to
    // the same data, and the marks tell whether r may release it.
    r = v;
    // r has been overwritten even when the answer is false; callers then leave the top below it,
    // so the cell does not count as pushed.
    return stringTest ? r.cols != 0 : r.rows != 0;
}

inline void setStaticScalar(ValueCell& r, double value) {
    r.value = value;
    r.flags = VF_SCALAR_STATIC;
}

// The upper bound keeps words * 8 from wrapping. Zero also gives null, which callers report as out
// of memory, so those with possibly empty data ask for at least one word. The block is not
// cleared.
void* allocWords(uint64_t words) {
    if (words == 0 || words > (uint64_t(1) << 60)) return nullptr;
    return malloc(size_t(words) * 8);
}

// Pushes a view of v on top of t and returns the new top. On failure the exit gets t, which leaves
// the half-written cell out.
int32_t pushVariable(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, const ValueCell* v, int32_t t,
                     bool stringTest) {
    if (!copyView(stack[t + 1], *v, stringTest)) return errorExit(ws, stack, freed, t, ERR_NOT_INITIALIZED);
    return t + 1;
}

} // namespace

int32_t vmPushLocal(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, const CallFrame* frame,
                    const uint32_t*& pc, int32_t t) {
    // Tested before the operand is read or a cell is written. A push goes to t + 1, so the highest
    // cell used is stack[stackSize], and the stack needs that one cell beyond its size.
    if (t >= ws->stackSize) return errorExit(ws, stack, freed, t, ERR_STACK_OVERFLOW);
    int64_t l = codeTakeQword(pc);
    // Arguments and locals are counted from the frame's argBase: with argBase 10, location 2 is
    // stack[12].
    return pushVariable(ws, stack, freed, &stack[frame->argBase + l], t, false);
}

int32_t vmPushLocalString(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, const CallFrame* frame,
                          const uint32_t*& pc, int32_t t) {
    if (t >= ws->stackSize) return errorExit(ws, stack, freed, t, ERR_STACK_OVERFLOW);
    int64_t l = codeTakeQword(pc);
    // The string form tests cols instead of rows, so a string local with cols 0 is reported as not
    // initialized.
    return pushVariable(ws, stack, freed, &stack[frame->argBase + l], t, true);
}

namespace {

// A global's push; while thread blocks run, of the cell as the stores' turn gives it.
int32_t pushGlobal(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, const uint32_t*& pc, int32_t t,
                   bool stringTest) {
    if (t >= ws->stackSize) return errorExit(ws, stack, freed, t, ERR_STACK_OVERFLOW);
    int64_t l = codeTakeQword(pc);
    // Holds the private copy, if the snapshot has to make one, and must outlive the push below,
    // which reads through v.
    AsgGlobalCopy seen{ws};
    const ValueCell* v = asgGlobalSnapshot(globalCell(ws, l), &seen);
    if (!v) return errorExit(ws, stack, freed, t, ERR_NOMEM);
    const int32_t r = pushVariable(ws, stack, freed, v, t, stringTest);
    // Only a successful push takes the copy over. Clearing the cell leaves stack[r] as the only
    // one to refer to the data; after a failure seen still holds it.
    if (r > t) seen.cell = ValueCell{}; // a private copy belongs to the stack now
    return r;
}

} // namespace

int32_t vmPushGlobal(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, const uint32_t*& pc, int32_t t) {
    return pushGlobal(ws, stack, freed, pc, t, false);
}

int32_t vmPushGlobalString(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, const uint32_t*& pc,
                           int32_t t) {
    return pushGlobal(ws, stack, freed, pc, t, true);
}

int32_t vmPushFnArg(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, const CallFrame* frame,
                    const uint32_t*& pc, int32_t t) {
    if (t >= ws->stackSize) return errorExit(ws, stack, freed, t, ERR_STACK_OVERFLOW);
    int64_t l = codeTakeQword(pc);
    // The location counts from the argBase of the frame below the one passed, so frame must have
    // another frame beneath it.
    return pushVariable(ws, stack, freed, &stack[(frame - 1)->argBase + l], t, false); // the fn's own frame
}

int32_t vmPushScalarConst(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, const uint32_t*& pc,
                          int32_t t) {
    if (t >= ws->stackSize) return errorExit(ws, stack, freed, t, ERR_STACK_OVERFLOW);
    // The operand is the bit pattern of the double, taken over unchanged, so special values such
    // as NaN keep their exact bits.
    setStaticScalar(stack[t + 1], std::bit_cast<double>(codeTakeQword(pc)));
    return t + 1;
}

int32_t vmPushIntConst(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, int32_t t, const uint32_t*& pc) {
    if (t >= ws->stackSize) return errorExit(ws, stack, freed, t, ERR_STACK_OVERFLOW);
    // The operand is one 32-bit word, read as signed: 0xFFFFFFFF pushes -1.0. pc moves by one word
    // here, not by a quadword.
    setStaticScalar(stack[t + 1], double(int32_t(*pc++)));
    return t + 1;
}

int32_t vmPushStrConst(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, const uint32_t*& pc, int32_t t) {
    if (t >= ws->stackSize) return errorExit(ws, stack, freed, t, ERR_STACK_OVERFLOW);
    // The operands are the block's word count, the byte count and then the bytes themselves,
    // padded to whole code words.
    uint64_t w = uint64_t(codeTakeQword(pc));
    uint64_t b = uint64_t(codeTakeQword(pc));
    const char* bytes = reinterpret_cast<const char*>(pc);
    // The block holds at least the b bytes, whatever word count the code states.
    uint64_t words = w ? w : 1;
    // With w = 1 and b = 10 the stated word is too small, and (10 + 7) / 8 gives 2 words, room for
    // 16 bytes.
    if (b > words * 8) words = (b + 7) / 8;
    char* block = static_cast<char*>(allocWords(words));
    if (!block) return errorExit(ws, stack, freed, t, ERR_NOMEM);
    // Cleared before the copy, so that the bytes of the last word beyond the text are zero: for 10
    // bytes in 2 words, bytes 10 to 15. An empty string gets one zero word.
    memset(block + (words - 1) * 8, 0, 8);
    memcpy(block, bytes, size_t(b));
    ValueCell& r = stack[t + 1];
    r.value = 0;
    // No ownership mark is set, so the stack cell owns the new block and releases it.
    r.flags = VT_STRING;
    r.aux = 0;
    r.rows = 1;
    r.cols = int64_t(b);
    r.size = words;
    r.data = block;
    // Code words are 4 bytes, so the text's length is rounded up: 10 bytes take 12, and pc moves
    // on by three words.
    pc = reinterpret_cast<const uint32_t*>(bytes + ((b + 3) & ~uint64_t(3)));
    return t + 1;
}

int32_t vmPushConstValue(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, const uint32_t*& pc,
                         int32_t t) {
    // One cell stricter than the other pushes, and with its own error code: it fails when t + 1
    // reaches the stack size.
    if (t + 1 >= ws->stackSize) return errorExit(ws, stack, freed, t, ERR_STACK_DEEP);
    // Everything is addressed from h, and pc is set from it at the end, so anything skipped to
    // reach the header is counted too.
    const char* h = codeQwordAt(pc);
    int64_t rows, cols;
    int32_t cplx, empty, type;
    uint64_t size;
    // Copied byte by byte, since the code is an array of 32-bit words and need not be aligned for
    // 8-byte reads.
    memcpy(&rows, h, 8);
    memcpy(&cols, h + 8, 8);
    memcpy(&cplx, h + 16, 4);
    memcpy(&empty, h + 20, 4);
    memcpy(&type, h + 24, 4);
    memcpy(&size, h + 32, 8);
    const char* data = h + CONST_HEADER_WORDS * 4;
    // A constant without data still gets a block of one word, so data is never null, while size
    // below stays 0.
    void* block = allocWords(size ? size : 1);
    if (!block) return errorExit(ws, stack, freed, t, ERR_NOMEM);
    memcpy(block, data, size_t(size) * 8);
    ValueCell& r = stack[t + 1];
    r = ValueCell{};
    r.rows = rows;
    r.cols = cols;
    // Only the type bits and two known flags are taken from the code, so a constant cannot bring
    // in an ownership mark; the cell owns its block.
    r.flags = (uint32_t(type) & VF_TYPE_MASK) | ((cplx & 1) ? VF_COMPLEX : 0) | ((empty & 1) ? VF_EMPTY : 0);
    r.size = size;
    r.data = block;
    // With size 3 the next instruction starts 40 + 24 = 64 bytes after h.
    pc = reinterpret_cast<const uint32_t*>(data + size * 8);
    return t + 1;
}

int32_t vmPushEmptySparse(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, const uint32_t*& pc,
                          int32_t t) {
    // The cell below may be the target this constant will be assigned to. A reference keeps its
    // symbol's offset in rows (see vmPushRefOrTarget), so the symbol's kind can be checked before
    // anything is pushed.
    const ValueCell& target = stack[t];
    if (t > 0 && (target.flags & VF_TYPE_MASK) == VT_SPARSEMAT && (target.flags & VF_REFERENCE) &&
        globalSymbol(ws, target.rows)->kind != int16_t(VT_SPARSEMAT))
        return errorExit(ws, stack, freed, t, ERR_ILLEGAL_ASSIGN);
    if (t + 1 >= ws->stackSize) return errorExit(ws, stack, freed, t, ERR_STACK_DEEP);
    const char* h = codeQwordAt(pc);
    uint64_t size;
    // Size is the only header field used: it is needed to step over the data, while the value
    // pushed is the same for all constants.
    memcpy(&size, h + 32, 8);
    double* block = static_cast<double*>(allocWords(1));
    if (!block) return errorExit(ws, stack, freed, t, ERR_NOMEM);
    *block = emptyPlaceholder();
    ValueCell& r = stack[t + 1];
    r = ValueCell{};
    // An empty sparse matrix is kept as 1 by 1 with a placeholder element; VF_EMPTY is what tells
    // it from a real one.
    r.rows = r.cols = 1;
    r.size = 1;
    r.flags = VT_SPARSEMAT | VF_EMPTY;
    r.data = block;
    pc = reinterpret_cast<const uint32_t*>(h + CONST_HEADER_WORDS * 4 + size * 8);
    return t + 1;
}

int32_t vmPushMarker(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, const uint32_t*& pc, int32_t t) {
    if (t >= ws->stackSize) return errorExit(ws, stack, freed, t, ERR_STACK_OVERFLOW);
    ValueCell& r = stack[t + 1];
    // The operand's bits travel in value without being a number. The remaining fields are left
    // stale, so a marker must be recognized by its flags alone.
    r.value = std::bit_cast<double>(codeTakeQword(pc));
    r.flags = VF_MARKER;
    return t + 1;
}

// Pushes one element of a variable by a constant index, without pushing the variable or the index
// first. The operands are the variable's kind, the zero-based index and the location. What is
// pushed is a copy, so it does not depend on the variable afterwards.
int32_t vmPushConstIndexElement(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, const CallFrame* frame,
                                const uint32_t*& pc, int32_t t) {
    if (t >= ws->stackSize) return errorExit(ws, stack, freed, t, ERR_STACK_OVERFLOW);
    ValueCell& r = stack[t + 1];
    // Makes the new cell a valid scalar at once, so that the error exits below can count it in and
    // pass t + 1.
    setStaticScalar(r, 0.0);
    const int32_t kind = int32_t(pc[0]);
    // Read as signed, so that a negative index is seen as such and refused below.
    const int64_t k = int32_t(pc[1]);
    pc += 2;
    const int64_t l = codeTakeQword(pc);
    // Unlike in pushGlobal, seen keeps any private copy to the end: only an element is copied out
    // of it, and the stack never takes its data.
    AsgGlobalCopy seen{ws};
    const ValueCell* at = kind == int32_t(OPC_LMAT) ? &stack[frame->argBase + l] : asgGlobalSnapshot(globalCell(ws, l), &seen);
    if (!at) return errorExit(ws, stack, freed, t + 1, ERR_NOMEM);
    const ValueCell& v = *at;
    const int32_t u = t + 1;
    const uint32_t type = v.flags & VF_TYPE_MASK;
    if (type == VT_SCALAR) {
        // A scalar counts as a vector of one element, so only index 0 is valid.
        if (k != 0) return errorExit(ws, stack, freed, u, ERR_INDEX_RANGE);
        r.value = v.value;
        return u;
    }
    // Tested before the index, so an unassigned variable is reported as such even when the index
    // is negative too.
    if (v.rows == 0) return errorExit(ws, stack, freed, u, ERR_NOT_INITIALIZED);
    if (k < 0) return errorExit(ws, stack, freed, u, ERR_INDEX_RANGE);
    const double* d = static_cast<const double*>(v.data);
    // A scalar cell has room for one double, so a complex element becomes a 1 by 1 complex matrix
    // with its own block: real part, then imaginary part.
    auto complexElement = [&](double re, double im) -> int32_t {
        double* block = static_cast<double*>(allocWords(2));
        if (!block) return errorExit(ws, stack, freed, u, ERR_NOMEM);
        block[0] = re;
        block[1] = im;
        r = ValueCell{};
        r.flags = VT_MAT | VF_COMPLEX;
        r.rows = r.cols = 1;
        r.size = 2;
        r.data = block;
        return u;
    };
    switch (type) {
    case VT_MAT: {
        if (v.rows != 1 && v.cols != 1) return errorExit(ws, stack, freed, u, ERR_INDEXING_MATRIX_AS_VECTOR);
        // The longer side is the vector's length, for a row as well as a column: 1 by 5 and 5 by 1
        // both give 5, with indexes 0 to 4.
        const int64_t n = v.rows > v.cols ? v.rows : v.cols;
        if (k >= n) return errorExit(ws, stack, freed, u, ERR_INDEX_RANGE);
        // All real parts come before all imaginary parts: in a vector of 5, element 2 is d[2] and
        // d[7].
        if (v.flags & VF_COMPLEX) return complexElement(d[k], d[n + k]);
        r.value = d[k];
        if (v.flags & VF_METADATA) {
            // Called once r holds the plain value, because it gets r to work on; a nonzero result
            // is the error code to fail with.
            if (int32_t e = valVectorElementMeta(ws, k, &r, &v)) return errorExit(ws, stack, freed, u, e);
        }
        return u;
    }
    case VT_ARRAY: {
        // For an array, rows is the number of dimensions, and the data begin with that many sizes,
        // stored as doubles, before the elements.
        const int64_t dims = v.rows;
        int64_t e = 1;
        int32_t longer = 0;
        // A single index fits only if at most one dimension is longer than 1. Sizes 1, 1, 4 give e
        // = 4; sizes 2, 3 count two longer ones and fail; with all sizes 1, e stays 1 and only
        // index 0 is valid.
        for (int64_t i = 0; i < dims; ++i)
            if (d[i] > 1) {
                e = int64_t(d[i]);
                ++longer;
            }
        if (longer > 1) return errorExit(ws, stack, freed, u, ERR_ARRAY_NOT_CONFORMABLE_INDEXING);
        if (k >= e) return errorExit(ws, stack, freed, u, ERR_INDEX_RANGE);
        // With 3 dimensions, e = 4 and k = 1, the real part is d[4] and the imaginary part d[8].
        if (v.flags & VF_COMPLEX) return complexElement(d[dims + k], d[dims + k + e]);
        r.value = d[dims + k];
        return u;
    }
    case VT_STRARRAY: {
        if (v.rows != 1 && v.cols != 1) return errorExit(ws, stack, freed, u, ERR_INDEXING_MATRIX_AS_VECTOR);
        const int64_t n = v.rows > v.cols ? v.rows : v.cols;
        if (k >= n) return errorExit(ws, stack, freed, u, ERR_INDEX_RANGE);
        const uint64_t* table = static_cast<const uint64_t*>(v.data);
        // The data begin with an offset and a length per element, 16 bytes together. Offsets count
        // from the end of that table, so with 3 elements the text starts at byte 48.
        const uint64_t offset = table[2 * k], length = table[2 * k + 1];
        // Rounded up to whole words, at least one: a length of 10 takes 2 words, an empty element
        // one zero word.
        const uint64_t words = length ? (length + 7) / 8 : 1;
        char* block = static_cast<char*>(allocWords(words));
        if (!block) return errorExit(ws, stack, freed, u, ERR_NOMEM);
        memset(block, 0, size_t(words) * 8);
        memcpy(block, static_cast<const char*>(v.data) + 16 * n + offset, size_t(length));
        r = ValueCell{};
        r.flags = VT_STRING;
        r.rows = 1;
        r.cols = int64_t(length);
        r.size = words;
        r.data = block;
        return u;
    }
    case VT_STRING: {
        // A string is a single element here, so index 0 gives the whole string and not its first
        // character.
        if (k != 0) return errorExit(ws, stack, freed, u, ERR_INDEX_RANGE);
        const uint64_t words = v.size ? v.size : 1;
        char* block = static_cast<char*>(allocWords(words));
        if (!block) return errorExit(ws, stack, freed, u, ERR_NOMEM);
        memset(block, 0, size_t(words) * 8);
        // The whole block is copied, since the stack cell has no ownership mark and will release
        // what it points at.
        memcpy(block, v.data, size_t(v.size) * 8);
        r = ValueCell{};
        r.flags = VT_STRING;
        r.rows = 1;
        r.cols = v.cols;
        r.size = v.size;
        r.data = block;
        return u;
    }
    default:
        return errorExit(ws, stack, freed, u, ERR_TYPE_MISMATCH);
    }
}

int32_t vmPushFrame(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, const uint32_t*& pc,
                    int32_t t) {
    if (t >= ws->stackSize) return errorExit(ws, stack, freed, t, ERR_STACK_OVERFLOW);
    // Checked before pc or frameCount moves, so a refused call leaves no frame half opened.
    if (st->frameCount >= VM_MAX_CALL_FRAMES) return errorExit(ws, stack, freed, t, ERR_CALLS_DEEP);
    const int64_t l = codeTakeQword(pc);
    // The count is raised first, so the last frame that can be opened is at index
    // VM_MAX_CALL_FRAMES, and the array must reach that far.
    CallFrame& f = st->frames[++st->frameCount];
    f.top = t;
    // The arguments pushed next land from t + 1 on, so location 1 of the new frame is its first
    // argument. st->frame is left alone: until the call is made, the caller's frame stays current.
    f.argBase = t;
    f.symbol = l;
    // No cell is pushed, so the top is unchanged.
    return t;
}

int32_t vmPushVarArgs(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, int32_t t) {
    const CallFrame* f = st->frame;
    const ProcHeader* header = static_cast<const ProcHeader*>(st->procHeader);
    if (!f || !header) return t; // the main program has no variable arguments
    // Starts behind the declared arguments: with argBase 10, 2 descriptors and top 15, cells 13,
    // 14 and 15 are pushed again. f->top does not move meanwhile, so the loop never reaches its
    // own pushes.
    for (int32_t i = f->argBase + header->descriptors + 1; i <= f->top; ++i) {
        if (t >= ws->stackSize) return errorExit(ws, stack, freed, t, ERR_STACK_OVERFLOW);
        // The pushed cells share the arguments' data. On a failure t counts those already pushed,
        // so they are released as well.
        if (!copyView(stack[t + 1], stack[i], false)) return errorExit(ws, stack, freed, t, ERR_NOT_INITIALIZED);
        ++t;
    }
    return t;
}

namespace {

int32_t pushArgumentItem(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, const uint32_t*& pc, int32_t t,
                         bool freeable) {
    if (t >= ws->stackSize) return errorExit(ws, stack, freed, t, ERR_STACK_OVERFLOW);
    // The operand is the address of the list item itself, so the list must still exist when the
    // code runs.
    ArgListItem_s* item = reinterpret_cast<ArgListItem_s*>(intptr_t(codeTakeQword(pc)));
    ValueCell& r = stack[t + 1];
    // A view leaves the data with the list; the freeable form takes it over.
    const uint32_t view = freeable ? 0 : VF_STATIC;
    const uint32_t cplx = (item->complex & 1) ? VF_COMPLEX : 0;
    // Stays true only where the cell ends up with the item's own data pointer; it decides below
    // whether the list gives that data up.
    bool handedOver = true;
    switch (item->kind) {
    case VT_MAT:
        if (item->rows == 0) {
            r = ValueCell{};
            // An empty matrix is built fresh, so the item's data, if it has any, remain the
            // list's.
            if (valSetEmptyMatrix(&r)) return errorExit(ws, stack, freed, t, ERR_NOMEM);
            handedOver = false;
            break;
        }
        r = ValueCell{};
        r.rows = item->rows;
        r.cols = item->cols;
        r.size = item->words;
        r.data = item->data;
        r.flags = VT_MAT | cplx | view;
        break;
    case VT_STRING:
        r = ValueCell{};
        r.rows = 1;
        r.cols = item->length;
        r.size = item->words;
        r.data = item->data;
        r.flags = VT_STRING | view;
        break;
    case VT_STRARRAY:
        r = ValueCell{};
        r.rows = item->rows;
        r.cols = item->cols;
        r.size = item->words;
        r.data = item->data;
        r.flags = VT_STRARRAY | view;
        break;
    case VT_SCALAR:
        // A scalar has no block to take over, so the freeable form refuses it; the plain form
        // copies the value.
        if (freeable) return errorExit(ws, stack, freed, t, ERR_INVALID_ARGUMENT_ARGLIST_T);
        setStaticScalar(r, item->value);
        handedOver = false;
        break;
    case VT_ARRAY:
        r = ValueCell{};
        if (item->rows == 0) {
            // An empty array is stored as one dimension of size 1, followed by a placeholder
            // element.
            double* block = static_cast<double*>(allocWords(2));
            if (!block) return errorExit(ws, stack, freed, t, ERR_NOMEM);
            block[0] = 1.0;
            block[1] = emptyPlaceholder();
            r.rows = 1;
            r.size = 2;
            r.data = block;
            r.flags = VT_ARRAY | VF_EMPTY;
            handedOver = false;
            break;
        }
        r.rows = item->rows;
        r.size = item->words;
        r.data = item->data;
        r.flags = VT_ARRAY | cplx | view;
        break;
    default:
        return errorExit(ws, stack, freed, t, ERR_INVALID_ARGUMENT_ARGLIST_T);
    }
    // From here the stack cell owns the block, and the list must no longer free it. Done last, so
    // that an error exit above leaves the data with the list.
    if (freeable && handedOver) item->freeable = 0;
    return t + 1;
}

} // namespace

int32_t vmPushArgument(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, const uint32_t*& pc, int32_t t) {
    return pushArgumentItem(ws, stack, freed, pc, t, false);
}

int32_t vmPushFreeableArgument(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, const uint32_t*& pc,
                               int32_t t) {
    return pushArgumentItem(ws, stack, freed, pc, t, true);
}

// Turns the view just pushed into an owner of its data by taking the block from the variable,
// instead of copying it. To find that variable, it reads the instruction that pushed the view.
// Wherever the variable cannot give its block away, the view is returned as it is, which is still
// a valid value.
int32_t intr_move(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, const uint32_t* pc,
                  int32_t t) {
    const CallFrame* f = st->frame;
    if (t < f->top + 1) return errorExit(ws, stack, freed, t, ERR_MISSING_ARGS);
    ValueCell& a = stack[t];
    // A scalar has no block, and a cell without ownership marks already owns its own.
    if ((a.flags & VF_TYPE_MASK) == VT_SCALAR || !(a.flags & VF_OWNERSHIP)) return t;
    // Read the pushing instruction back: its location word ends 4 bytes before pc.
    int64_t l;
    memcpy(&l, pc - 3, 8);
    uint32_t op = pc[-4];
    // A zero word may stand between the opcode and its location; then the opcode is one word
    // further back.
    if (op == 0) op = pc[-5];
    switch (op) {
    case OPC_LSTRARRAY:
    case OPC_LMAT:
    case OPC_LSTR:
    case OPC_LARRAY: {
        // The location was read out of the code, so it must name a cell of this frame: with
        // argBase 10 and top 14, location 4 is the last one accepted.
        if (f->argBase + l > f->top || f->argBase + l < 1) return errorExit(ws, stack, freed, t, ERR_INTERNAL);
        ValueCell& v = stack[f->argBase + l];
        const uint32_t marks = v.flags & VF_OWNERSHIP;
        const uint32_t depth = (v.flags & VF_DEPTH_MASK) >> VF_DEPTH_SHIFT;
        // Static data belong to something other than this variable, so they cannot be handed on.
        if (marks == VF_STATIC) return t;
        // Marked with the depth of another call, the block is that call's, and this one may only
        // look at it. Depths are compared in 12 bits, so depth 4097 compares as 1.
        if (marks == VF_FRAME && depth != (uint32_t(st->callDepth) & 0xfffu)) return t;
        // Overwritten without a release, because a still points at the block. The variable has to
        // let go of it, or two cells would own it once the marks of a are cleared.
        v = ValueCell{};
        v.value = missingValue();
        v.flags = VT_MAT | VF_OWNERSHIP;
        // Without marks the stack cell is the owner, and whoever consumes it may release or reuse
        // the block.
        a.flags &= ~(VF_OWNERSHIP | VF_DEPTH_MASK);
        return t;
    }
    case OPC_MAT:
    case OPC_STRING:
    case OPC_STRARRAY:
    case OPC_ARRAY: {
        constexpr int64_t entry = int64_t(sizeof(SymbolValue));
        // The offset must fall on the start of an entry within the symbol table; entry 0 is
        // refused too. This keeps the write below inside the table.
        if (l <= 0 || l % entry != 0 || l / entry >= ws->symbolCount)
            return errorExit(ws, stack, freed, t, ERR_INTERNAL);
        SymbolValue* sym = globalSymbol(ws, l);
        // kind is changed together with the cell, so that the symbol does not go on claiming a
        // matrix or string whose data have left. The global then reads as a scalar missing value.
        sym->kind = int16_t(VT_SCALAR);
        ValueCell& v = sym->cell;
        v = ValueCell{};
        v.value = missingValue();
        v.flags = VF_SCALAR_STATIC;
        v.size = 1;
        v.rows = v.cols = 1;
        a.flags &= ~(VF_OWNERSHIP | VF_DEPTH_MASK);
        return t;
    }
    default:
        // Pushed by another instruction, so there is no variable known to take the block from.
        return t;
    }
}

// Pushes a place rather than a value: the cell carries the variable's location in rows and, in its
// type bits, whether the place is local or global. Nothing is read from the variable, so an
// unassigned one is accepted.
int32_t vmPushRefOrTarget(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, const uint32_t*& pc, int32_t t,
                          uint32_t code) {
    if (t >= ws->stackSize) return errorExit(ws, stack, freed, t, ERR_STACK_OVERFLOW);
    const int64_t l = codeTakeQword(pc);
    // Local string, matrix, string-array and N-d forms name a type 7 place, global ones type 6.
    uint32_t kind = code & 0xffu;
    // Kinds outside the two groups, such as the sparse ones, keep their own code as the type.
    switch (kind) {
    case OPC_LSTRARRAY: case OPC_LMAT: case OPC_LSTR: case OPC_LARRAY: kind = OPC_LMAT; break;
    case OPC_MAT: case OPC_STRING: case OPC_STRARRAY: case OPC_ARRAY: kind = OPC_MAT; break;
    default: break;
    }
    ValueCell& r = stack[t + 1];
    r = ValueCell{};
    r.flags = (vmRefFlags(code) & ~VF_TYPE_MASK) | kind;
    r.rows = l;
    return t + 1;
}

// Pushes one operand for a caller that already holds its opcode, with the same push functions the
// handlers use.
int32_t vmPushOperand(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed,
                      const uint32_t*& pc, int32_t t, int32_t code) {
    if (t >= ws->stackSize) return errorExit(ws, stack, freed, t, ERR_STACK_OVERFLOW);
    const uint32_t k = uint32_t(code);
    // Tested first, because the switch compares the whole code and no plain case matches once one
    // of these bits is set. Here the type stays as vmRefFlags gives it, without the grouping of
    // vmPushRefOrTarget.
    if (k & (OP_INDEXED | OP_TARGET)) {
        const int64_t l = codeTakeQword(pc);
        ValueCell& r = stack[t + 1];
        r = ValueCell{};
        r.flags = vmRefFlags(k);
        r.rows = l;
        return t + 1;
    }
    switch (k) {
    case OPC_LSTRARRAY: case OPC_LMAT: return vmPushLocal(ws, stack, freed, st->frame, pc, t);
    case OPC_LSTR: return vmPushLocalString(ws, stack, freed, st->frame, pc, t);
    case OPC_MAT: case OPC_STRARRAY: return vmPushGlobal(ws, stack, freed, pc, t);
    case OPC_STRING: return vmPushGlobalString(ws, stack, freed, pc, t);
    case OPC_SCAL: return vmPushScalarConst(ws, stack, freed, pc, t);
    case OPC_INTSCAL: return vmPushIntConst(ws, stack, freed, t, pc);
    case OPC_STRCON_ORVEX: return vmPushStrConst(ws, stack, freed, pc, t);
    case OPC_PROC:
    case OPC_FUN: {
        // Read through a copy of pc: vmPushFrame below takes the same quadword again and needs pc
        // still in front of it.
        const uint32_t* at = pc;
        const int64_t l = codeTakeQword(at);
        const int32_t kind = globalSymbol(ws, l)->kind;
        // Tested before the kind, so when both are wrong, the depth of the calls is what gets
        // reported.
        if (st->frameCount >= VM_MAX_CALL_FRAMES) return errorExit(ws, stack, freed, t, ERR_CALLS_DEEP);
        if (kind != int32_t(VT_PROC) && kind != int32_t(VT_FUN) && kind != int32_t(VT_KEYWORD))
            return errorExit(ws, stack, freed, t, ERR_WRONG_CALL_TYPE);
        return vmPushFrame(ws, st, stack, freed, pc, t);
    }
    default: {
        char text[32];
        // The unknown code is printed first, since the internal error itself does not carry it.
        snprintf(text, sizeof text, "OPC error = %i\n", code);
        writeOutputText(text);
        return vmInternalError(ws, VM_INTERNAL_UNKNOWN_OPERAND);
    }
    }
}

namespace {

// The handlers unpack the context for the push functions. *c.pc is passed by reference, so the
// operands a push takes also move the executor's own pc.
int32_t hLocal(VmContext& c, int32_t t) { return vmPushLocal(c.ws, c.stack, c.freed, c.frame, *c.pc, t); }
int32_t hLocalString(VmContext& c, int32_t t) {
    return vmPushLocalString(c.ws, c.stack, c.freed, c.frame, *c.pc, t);
}
int32_t hGlobal(VmContext& c, int32_t t) { return vmPushGlobal(c.ws, c.stack, c.freed, *c.pc, t); }
int32_t hGlobalString(VmContext& c, int32_t t) { return vmPushGlobalString(c.ws, c.stack, c.freed, *c.pc, t); }
int32_t hFnArg(VmContext& c, int32_t t) { return vmPushFnArg(c.ws, c.stack, c.freed, c.frame, *c.pc, t); }
int32_t hScalarConst(VmContext& c, int32_t t) { return vmPushScalarConst(c.ws, c.stack, c.freed, *c.pc, t); }
int32_t hStrConst(VmContext& c, int32_t t) { return vmPushStrConst(c.ws, c.stack, c.freed, *c.pc, t); }
int32_t hConstValue(VmContext& c, int32_t t) { return vmPushConstValue(c.ws, c.stack, c.freed, *c.pc, t); }
int32_t hEmptySparse(VmContext& c, int32_t t) { return vmPushEmptySparse(c.ws, c.stack, c.freed, *c.pc, t); }
int32_t hMarker(VmContext& c, int32_t t) { return vmPushMarker(c.ws, c.stack, c.freed, *c.pc, t); }
int32_t hConstIndexElement(VmContext& c, int32_t t) {
    return vmPushConstIndexElement(c.ws, c.stack, c.freed, c.frame, *c.pc, t);
}
int32_t hArgument(VmContext& c, int32_t t) { return vmPushArgument(c.ws, c.stack, c.freed, *c.pc, t); }
int32_t hFreeableArgument(VmContext& c, int32_t t) {
    return vmPushFreeableArgument(c.ws, c.stack, c.freed, *c.pc, t);
}
// Opens the frame without the check of the symbol's kind that vmPushOperand makes.
int32_t hFrame(VmContext& c, int32_t t) { return vmPushFrame(c.ws, c.state, c.stack, c.freed, *c.pc, t); }
int32_t hVarArgs(VmContext& c, int32_t t) { return vmPushVarArgs(c.ws, c.state, c.stack, c.freed, t); }
// intr_move gets pc by value: it only looks back from it, and the executor's position stays put.
int32_t hMove(VmContext& c, int32_t t) { return intr_move(c.ws, c.state, c.stack, c.freed, *c.pc, t); }
int32_t hRefOrTarget(VmContext& c, int32_t t) {
    // One handler serves many codes, so the opcode has to come along to tell the kind of place.
    return vmPushRefOrTarget(c.ws, c.stack, c.freed, *c.pc, t, c.opcode);
}

} // namespace

// Ties opcodes to the handlers above; it must have run before code using these instructions is
// executed.
void stackopsRegister() {
    for (uint32_t op : {OPC_LSTRARRAY, OPC_LSPARSEMAT}) vmRegisterHandler(op, hLocal);
    // Strings have handlers of their own, because their test for an unassigned variable looks at
    // cols.
    vmRegisterHandler(OPC_LSTR, hLocalString);
    for (uint32_t op : {OPC_MAT, OPC_STRARRAY, OPC_ARRAY, OPC_SPARSEMAT}) vmRegisterHandler(op, hGlobal);
    vmRegisterHandler(OPC_STRING, hGlobalString);
    vmRegisterHandler(OPC_FARG, hFnArg);
    vmRegisterHandler(OPC_SCAL, hScalarConst);
    vmRegisterHandler(OPC_STRCON_ORVEX, hStrConst);
    // The three literal forms share one layout, and the type is read from the header.
    for (uint32_t op : {OPC_LET, OPC_MATRIXLET, OPC_STRINGLET}) vmRegisterHandler(op, hConstValue);
    vmRegisterHandler(OPC_SPARSEMATLET, hEmptySparse);
    vmRegisterHandler(OPC_MARKER, hMarker);
    vmRegisterHandler(OPC_CONSTINDEXELEM, hConstIndexElement);
    vmRegisterHandler(OPC_VARARGS, hVarArgs);
    vmRegisterHandler(OPC_PUSHARGUMENT, hArgument);
    vmRegisterHandler(OPC_PUSHFREEABLEARGUMENT, hFreeableArgument);
    vmRegisterHandler(OPC_PROC, hFrame);
    vmRegisterHandler(OPC_FUN, hFrame);
    vmRegisterHandler(OPC_MOVE, hMove);
    // Plain variable references, targets and indexed targets.
    for (uint32_t base : {OPC_LSTRARRAY, OPC_MAT, OPC_LMAT, OPC_LSTR, OPC_STRING, OPC_FARG, OPC_STRARRAY,
                          OPC_ARRAY, OPC_LARRAY, OPC_SPARSEMAT, OPC_LSPARSEMAT})
        vmRegisterHandler(base + OP_INDEXED, hRefOrTarget);
    // A procedure can be a plain target but has no indexed form, while OPC_FARG is registered with
    // an index but never as a target.
    for (uint32_t base : {OPC_LSTRARRAY, OPC_MAT, OPC_LMAT, OPC_PROC, OPC_LSTR, OPC_STRING, OPC_STRARRAY,
                          OPC_ARRAY, OPC_LARRAY, OPC_SPARSEMAT, OPC_LSPARSEMAT})
        vmRegisterHandler(base + OP_TARGET, hRefOrTarget);
    for (uint32_t base : {OPC_LSTRARRAY, OPC_MAT, OPC_LMAT, OPC_LSTR, OPC_STRING, OPC_STRARRAY, OPC_ARRAY,
                          OPC_LARRAY, OPC_SPARSEMAT, OPC_LSPARSEMAT})
        vmRegisterHandler(base + OP_INDEXED + OP_TARGET, hRefOrTarget);
}
