// Constant assignments: the target, the statement's code word and the constant written into the
// code. Not the constant lists (declare.cpp) nor the pushes that read the constant at run time.
#include "compiler/letstmt.h"

#include <cstdlib>
#include <cstring>

#include "compiler/autoload.h"
#include "compiler/codebuf.h"
#include "compiler/comperror.h"
#include "compiler/declare.h"
#include "compiler/nametables.h"
#include "compiler/structpath.h"
#include "compiler/compsession.h"
#include "state/program.h"
#include "compiler/symdeclare.h"
#include "compiler/transscan.h"
#include "compiler/undeftab.h"
#include "base/errortable.h"
#include "core/opcodes.h"
#include "core/symbols.h"
#include "state/workspace.h"

namespace {

// Compiles a constant assignment into an operand or member path, the statement's code word, an
// aligned ConstantBlock with its data, and a closing OPC_ASSIGN. transLet settles the declared
// kind and the target, emits the code in front of the block and fixes blockOff; from then on the
// parsers write through reserveData and dataAt, which work out addresses from that offset. The
// header is copied in last, when the sizes are known. Let carries the session and source position
// through these steps, and takesKind carries the decision of globalKindCheck to the end of
// transLet.
struct Let {
    CompileSession* cp;
    uint8_t** code;
    int32_t fileId;
    int32_t line;
    int64_t blockOff = 0; // from the buffer's base: the buffer may move while data is written
    bool takesKind = false; // a scalar or empty global takes the declared kind
};

int32_t fail(Let& s, int32_t err, const char* at) { return compFail(s.cp, err, at, s.fileId, s.line); }

uint8_t* base(const Let& s) { return reinterpret_cast<uint8_t*>(s.cp->code); }
// Start of the data, right behind the header. The pointer is good only until the next reserve,
// which may move the buffer, so take it again after each one.
uint8_t* dataAt(const Let& s) { return base(s) + s.blockOff + sizeof(ConstantBlock); }

// Room for n data bytes behind the header; false when the buffer cannot grow (fatal 1).
bool reserveData(Let& s, int64_t n) {
    // n counts from the start of the data, not from what is already written, so calls do not add
    // up: a second call must ask for the full size. On success *s.code stands on the header again,
    // and transLet moves it past the data at the end.
    uint8_t* p = codeBufReserve(s.cp, dataAt(s), n);
    if (!p) {
        *s.code = nullptr;
        return false;
    }
    *s.code = p - sizeof(ConstantBlock);
    return true;
}

bool isStringKind(int32_t k) { return k == int32_t(VT_STRING) || k == int32_t(VT_STRARRAY); }

// Whether a global of that kind may take the declared constant; a scalar or empty matrix takes
// the declared kind. 1, or 0 after the redefinition message.
int32_t globalKindCheck(Let& s, int64_t off, const char* name, int32_t declared) {
    CompileSession* cp = s.cp;
    SymbolValue* v = compSymbolValue(cp, off);
    // A scalar counts as a matrix, so a matrix constant for a scalar global passes at the next
    // line without a change of kind.
    const int32_t old = v->kind == int16_t(VT_SCALAR) ? int32_t(VT_MAT) : v->kind;
    if (old == declared) return 1;
    if (old == int32_t(VT_OSTRUCT) || old == int32_t(VT_POSTRUCT))
        return declRedefinitionError(cp, name, VT_OSTRUCT, declared, s.fileId, s.line);
    // A string global takes every declared kind but matrix with its own kind kept. A matrix
    // constant goes on to the test for emptiness below.
    if (isStringKind(old) && declared != int32_t(VT_MAT)) return 1;
    if (old == int32_t(VT_ARRAY) && declared != int32_t(VT_MAT) && cp->inProc && cp->ws->autoloadState == 0) return 1;
    if (old == int32_t(VT_MAT) || isStringKind(old)) {
        const ValueCell& c = v->cell;
        // Only a scalar or an empty value may be given up for another kind. A global holding 5 can
        // become a string array, while one holding a 2 by 2 matrix is refused.
        if (valType(&c) != VT_SCALAR && c.rows != 0 && c.cols != 0)
            return declRedefinitionError(cp, name, v->kind, declared, s.fileId, s.line);
        s.takesKind = true; // once the constant is written
        return 1;
    }
    return declRedefinitionError(cp, name, v->kind, declared, s.fileId, s.line);
}

// The global target: its value offset, or -1 after a reported error (-2: the compile must stop).
int64_t globalTarget(Let& s, const char* name, int32_t declared) {
    // The main program creates a missing global. A procedure may do so only when autoload is on
    // and the library index knows the name with a fitting kind, where a library string also fits a
    // declared string array; the name is then entered in the table of undefined symbols with its
    // path.
    CompileSession* cp = s.cp;
    int64_t off = compSymbolFind(cp, name);
    if (off < 0) {
        if (cp->inProc) {
            char path[COMP_PATH_LEN] = "";
            const int32_t lt = cp->ws->autoloadState != 0 ? compLibraryLookup(cp, name, path, nullptr) : 0;
            if (lt > 0 && (lt == declared || (declared == int32_t(VT_STRARRAY) && lt == int32_t(VT_STRING)))) {
                off = compSymbolDeclare(cp, name, SYM_FIND_OR_CREATE, 0, nullptr, 0, 1, s.fileId, s.line);
                if (off < 0) return cp->fatal ? -2 : -1;
                undefAddLibrary(cp, name, path, s.fileId, s.line);
            } else {
                fail(s, ERR_UNDEFINED, name);
                return -1;
            }
        } else {
            off = compSymbolDeclare(cp, name, SYM_FIND_OR_CREATE, 0, nullptr, 0, 0, s.fileId, s.line);
            if (off < 0) return cp->fatal ? -2 : -1;
        }
    }
    if (!globalKindCheck(s, off, name, declared)) return -1;
    if (cp->inProc) cp->procFlags |= PROCF_USES_GLOBALS;
    // Tested for new and existing globals alike, after the kind check, so a kind conflict is
    // reported first.
    if (cp->roExisting) {
        fail(s, ERR_ILLEGAL_GLOBAL_ASSIGNMENT, name);
        return -1;
    }
    return off;
}

// Numeric constant (matrix or array) from text into the data area; the header in b.
int32_t numericConstant(Let& s, const char** text, int32_t declared, const DeclOrders& o, ConstantBlock& b) {
    // The parser's buffer is split into nd doubles left free for the orders and two equal halves
    // for the real and imaginary parts. With 1002 doubles and 2 orders each half holds 500: real
    // parts start at index 2, imaginary parts at 502.
    CompileSession* cp = s.cp;
    int64_t total = 0;
    double* buf = declConstBuffer(cp, &total);
    if (!buf) return -1;
    const bool array = declared == int32_t(VT_ARRAY);
    const bool hasOrders = o.count > 0;
    const int64_t nd = array ? o.count : 0;
    if (nd >= total) return fail(s, ERR_INITIALIZER_TOO_LARGE_INCREASE, nullptr);
    const int64_t cap = (total - nd) / 2;
    // An array is parsed as one column of all its elements. Zeros stand for orders that were not
    // declared.
    int64_t r = hasOrders ? (array ? o.elements : o.rows) : 0;
    int64_t c = hasOrders ? (array ? 1 : o.cols) : 0;
    ValueCell res{};
    if (!declParseNumericList(cp, text, buf + nd, &res, cap, &r, &c, s.fileId, s.line)) return 0;
    const bool cx = valIsComplex(&res);
    // An empty constant still takes one data word; b.empty tells it from a real element.
    const int64_t n = valIsEmpty(&res) ? 1 : res.rows * res.cols;
    // An array stores its orders in front of the elements. Orders 2 and 3 with 6 real elements
    // make 2 + 6 = 8 words, or 14 when complex; three elements without orders get the single order
    // 3 and make 4 words.
    const int64_t dims = array ? (hasOrders ? nd : 1) : 0;
    const int64_t words = dims + n * (cx ? 2 : 1);
    // Must come before d is taken, since the reserve may move the buffer.
    if (!reserveData(s, words * 8)) return -1;
    double* d = reinterpret_cast<double*>(dataAt(s));
    for (int64_t i = 0; i < dims; ++i) d[i] = hasOrders ? o.v[i] : double(n);
    std::memcpy(d + dims, buf + nd, size_t(n) * 8);
    if (cx) std::memcpy(d + dims + n, buf + nd + cap, size_t(n) * 8); // imaginary block behind the real one
    // For an array, rows holds the number of dimensions and cols is 0; the orders themselves are
    // in the data.
    b.rows = array ? dims : res.rows;
    b.cols = array ? 0 : res.cols;
    b.complex = cx ? 1 : 0;
    b.empty = valIsEmpty(&res) ? 1 : 0;
    b.type = array ? int32_t(VT_ARRAY) : int32_t(VT_MAT);
    // Counted in words of 8 bytes, orders included; transLet multiplies by 8 to find the end of
    // the data.
    b.size = words;
    return 1;
}

int32_t stringConstant(Let& s, const char** text, const DeclOrders& o, ConstantBlock& b) {
    const int64_t remaining = int64_t(strlen(*text));
    const int64_t declaredRoom = o.count > 0 ? o.elements * LET_STRING_ELEMENT_BYTES : 0;
    // The strings are parsed straight into the code buffer, so the room is estimated beforehand
    // from the length of the remaining text plus a share for each declared element.
    if (!reserveData(s, remaining + LET_STRING_RESERVE + declaredRoom)) return -1;
    // Rounded down to a multiple of 8: a sum of 45 gives 40.
    const int64_t capacity = (remaining + LET_STRING_SLACK + declaredRoom) & ~int64_t(7);
    ValueCell res{};
    if (!declParseStringList(s.cp, text, &res, reinterpret_cast<char*>(dataAt(s)), capacity, o.count ? o.rows : 0,
                             o.count ? o.cols : 0, s.fileId, s.line))
        return 0;
    b.rows = res.rows;
    b.cols = res.cols;
    b.type = int32_t(valType(&res));
    b.size = int64_t(res.size);
    return 1;
}

// Without initialiser: zeros, the empty string, or empty strings of the declared orders.
int32_t defaultConstant(Let& s, int32_t declared, ConstantBlock& b) {
    // Reached only when there are neither orders nor a value, since transLet turns orders alone
    // into the text `0`. 16 bytes cover the largest case, an array with its order and one element.
    if (!reserveData(s, 16)) return -1;
    double* d = reinterpret_cast<double*>(dataAt(s));
    b.rows = b.cols = 1;
    b.size = 1;
    b.type = declared;
    d[0] = 0.0;
    if (declared == int32_t(VT_STRARRAY)) {
        b.type = VT_STRING;
    } else if (declared == int32_t(VT_ARRAY)) {
        d[0] = 1.0; // one dimension of order 1, the element 0
        d[1] = 0.0;
        b.cols = 0;
        b.size = 2;
    }
    return 1;
}

// `[` opens a path for both kinds. Otherwise a structure needs `.` and a pointer needs `->`, so
// `p.x` on a pointer is no path.
bool startsMemberPath(const char* p, bool pointer) {
    return *p == '[' || (pointer ? p[0] == '-' && p[1] == '>' : *p == '.');
}

// The kind of an existing global structure or structure pointer that a member path follows, else 0.
int32_t globalMemberKind(CompileSession* cp, const char* name, const char* after) {
    // Only looks up, without creating or reporting. A structure named without a path gives 0 and
    // goes on to globalTarget, where globalKindCheck refuses it.
    const int64_t off = compSymbolFind(cp, name);
    if (off < 0) return 0;
    const int32_t kind = compSymbolValue(cp, off)->kind;
    if (kind != int32_t(VT_OSTRUCT) && kind != int32_t(VT_POSTRUCT)) return 0;
    return startsMemberPath(after, kind == int32_t(VT_POSTRUCT)) ? kind : 0;
}

// A structure member as the target: the path's code (the operand record, its index expressions and
// path words). The member must hold the constant's kind: matrix members take numeric constants,
// string-array members string constants, which a constant without a type word becomes for them.
// 1, 0 after a reported error, -1 when the code ran out.
int32_t memberTarget(Let& s, const char** p, const char* name, int32_t kind, int64_t ref, int32_t defIndex,
                     int32_t* declared, bool typed) {
    CompileSession* cp = s.cp;
    int32_t type = 0, r;
    // kind comes from two sets: symbol kinds for globals and operand codes for locals. In the same
    // way ref is a symbol offset for a global and a local number for a local.
    if (kind == int32_t(VT_OSTRUCT)) r = structPathGlobal(cp, p, s.code, name, ref, 1, &type, s.fileId, s.line);
    else if (kind == int32_t(VT_POSTRUCT)) r = structPathGlobalPtr(cp, p, s.code, name, ref, 1, &type, s.fileId, s.line);
    else if (kind == int32_t(OPC_LOSTRUCT))
        r = structPathLocal(cp, p, s.code, name, ref, defIndex, 1, &type, s.fileId, s.line);
    else r = structPathLocalPtr(cp, p, s.code, name, ref, defIndex, 1, &type, s.fileId, s.line);
    if (r == SPATH_FATAL) return -1;
    if (r != SPATH_OK) return 0;
    // Without a type word the member decides: a string-array member turns the matrix assumed at
    // first into a string array, and the test below then passes.
    if (!typed) *declared = type;
    // For each declared kind other than string array the member has to be a matrix, so members of
    // further types are refused here.
    if (type != (*declared == int32_t(VT_STRARRAY) ? int32_t(VT_STRARRAY) : int32_t(VT_MAT)))
        return fail(s, ERR_TYPE_MISMATCH, cp->stmtStart ? cp->stmtStart : name);
    if (**p == '[') return fail(s, ERR_SYNTAX, *p); // a constant replaces the whole member
    return 1;
}

} // namespace

// Returns 1 when the assignment is written and -1 when the compile must stop. The cursor moves
// only with 1; code may already have been emitted when a later step fails.
int32_t transLet(CompileSession* cp, const char** cursor, uint8_t** code, int32_t codeWord, int32_t fileId,
                 int32_t line) {
    Let s{cp, code, fileId, line};
    const char* p = skipSpaces(*cursor);
    int32_t declared = VT_MAT;
    if (codeWord == int32_t(OPC_STRINGLET)) {
        declared = VT_STRARRAY;
    } else if (codeWord == int32_t(OPC_SPARSEMATLET)) {
        if (!declTakeWord(&p, "MATRIX ")) return fail(s, ERR_SYNTAX, p);
        declared = VT_SPARSEMAT;
    } else if (codeWord == int32_t(OPC_LET)) {
        // The sparse form also changes codeWord, so it emits the same word as the statement that
        // has a keyword of its own.
        if (declTakeWord(&p, "MATRIX ")) declared = VT_MAT;
        else if (declTakeWord(&p, "ARRAY ")) declared = VT_ARRAY;
        else if (declTakeWord(&p, "STRING ")) declared = VT_STRARRAY;
        else if (declTakeWord(&p, "SPARSE MATRIX ")) declared = VT_SPARSEMAT, codeWord = OPC_SPARSEMATLET;
        else if (declTakeWord(&p, "PROC ") || declTakeWord(&p, "FN ") || declTakeWord(&p, "KEYWORD "))
            return fail(s, ERR_SYNTAX, *cursor);
    }
    // Has to be worked out before p moves on to the name, because it compares p with the start of
    // the text.
    const bool typed = codeWord != int32_t(OPC_LET) || p != skipSpaces(*cursor); // a type word or keyword
    p = skipSpaces(p);
    if (!*p) return fail(s, ERR_SYNTAX, p);
    char name[COMP_NAME_LEN + 1];
    if (!declReadName(cp, &p, name, fileId, line)) return 0;
    if (builtinLookup(name) >= 0 || stmtKeywordLookup(name) >= 0) return fail(s, ERR_ILLEGAL_USE_RESERVED_WORD, name);
    // Changes the statement's text in place through the const cursor, so that text must be
    // writable memory.
    transUpperOutsideQuotes(const_cast<char*>(*cursor));

    int32_t targetKind = declared;
    int64_t ref = -1;
    int32_t memberKind = 0, defIndex = 0; // a structure target with a member path
    if (cp->inProc) {
        int32_t type = 0;
        // Looked up without counting, because the target may still be refused. A local comes
        // before a global of the same name.
        int32_t n = compLocalLookup(cp, name, LOCAL_NO_COUNT, &type, &defIndex, fileId, line);
        if (n > 0) {
            const bool pointer = type == int32_t(VT_POSTRUCT);
            if ((type == int32_t(VT_OSTRUCT) || pointer) && startsMemberPath(p, pointer)) {
                memberKind = pointer ? int32_t(OPC_LPOSTRUCT) : int32_t(OPC_LOSTRUCT);
                ref = n;
            } else if (type == int32_t(VT_OSTRUCT) || pointer) {
                return declRedefinitionError(cp, name, VT_OSTRUCT, declared, fileId, line);
            } else {
            if (type == int32_t(VT_SPARSEMAT) && declared == int32_t(VT_SPARSEMAT)) return 0; // already one
            // Type 0, a local with no type yet, counts as a matrix. A matrix constant needs such a
            // local, while the other kinds are also accepted by string and array locals.
            const bool matrixLocal = type == 0 || type == int32_t(VT_MAT) || type == int32_t(VT_SCALAR);
            const bool dataLocal = matrixLocal || isStringKind(type) || type == int32_t(VT_ARRAY);
            if ((declared == int32_t(VT_MAT) && !matrixLocal) || !dataLocal)
                return declRedefinitionError(cp, name, type, declared, fileId, line);
            // The second lookup records the assignment, now that the kind has been accepted.
            compLocalLookup(cp, name, LOCAL_ASSIGN, nullptr, nullptr, fileId, line);
            // There are two operand codes for plain locals: array constants use the string-array
            // one too.
            targetKind = declared == int32_t(VT_MAT) ? int32_t(OPC_LMAT) : int32_t(OPC_LSTRARRAY);
            ref = n;
            }
        } else if (declared == int32_t(VT_SPARSEMAT)) {
            n = compLocalLookup(cp, name, LOCAL_CREATE | LOCAL_ASSIGN, nullptr, nullptr, fileId, line);
            if (n <= 0) return cp->fatal ? -1 : 0;
            // Local numbers start at 1, so the entry is at n - 1.
            cp->locals[n - 1].type = VT_SPARSEMAT;
            return 0;
        }
    }
    if (ref < 0 && (memberKind = globalMemberKind(cp, name, p)) != 0) {
        ref = compSymbolFind(cp, name);
        if (cp->inProc) cp->procFlags |= PROCF_USES_GLOBALS;
    }
    // Still negative when neither a local nor a structure member was found; the name is then a
    // plain global, checked or created here.
    if (ref < 0) {
        ref = globalTarget(s, name, declared);
        if (ref == -2) return -1;
        if (ref < 0) return 0;
    }

    // A member path writes its own operand and may change declared, so it has to run before the
    // orders and the value are read.
    if (memberKind) {
        if (int32_t r = memberTarget(s, &p, name, memberKind, ref, defIndex, &declared, typed); r <= 0) return r;
    } else if (codeEmitOperand(cp, code, nullptr, name, 1, ref, targetKind, fileId, line)) {
        return -1;
    }
    if (codeEmitWord(cp, code, codeWord)) return -1;
    *code = codeAlign8(cp, *code);
    // Fixed after the alignment, which may move the write position. The empty reserve that follows
    // makes sure that the header itself has room.
    s.blockOff = *code - base(s);
    if (!reserveData(s, 0)) return -1;

    DeclOrders o{};
    if (int32_t r = declReadOrders(cp, &p, declared, &o, fileId, line); r <= 0) return r;
    if (o.count > 0) {
        // Numeric elements take 8 bytes each: orders 2 and 3 reserve 48. From here on each exit
        // has to free the orders.
        const int64_t per = declared == int32_t(VT_STRARRAY) ? LET_STRING_ELEMENT_BYTES : 8;
        if (!reserveData(s, o.elements * per)) {
            declOrdersFree(&o);
            return -1;
        }
    }
    const char* q = skipSpaces(p);
    bool init = false;
    if (o.count > 0 && !*q) {
        // q now points into a literal and no longer into the statement, and so does the cursor
        // handed back at the end.
        q = "0"; // orders alone read as "=0"
        init = true;
    } else if (*q == '=' || (q[0] == '$' && q[1] == '=')) {
        q = skipSpaces(q + (*q == '=' ? 1 : 2));
        init = true;
        if (*q == '!' || *q == '?') {
            declOrdersFree(&o);
            return fail(s, ERR_SYNTAX, q);
        }
    } else if (*q) {
        declOrdersFree(&o);
        return fail(s, ERR_SYNTAX, q);
    }

    ConstantBlock b{};
    int32_t r;
    // Without a value a sparse matrix goes through the default; with one it ends in the
    // not-implemented error.
    if (!init) r = defaultConstant(s, declared, b);
    else if (declared == int32_t(VT_SPARSEMAT)) r = fail(s, ERR_NOT_IMPLEMENTED, q);
    else if (declared == int32_t(VT_STRARRAY)) r = stringConstant(s, &q, o, b);
    else r = numericConstant(s, &q, declared, o, b);
    declOrdersFree(&o);
    if (r < 0) return -1;
    if (r == 0) {
        if (cp->fatal) return -1;
        // The sparse case has reported its error above, so it gets no second one.
        return declared == int32_t(VT_SPARSEMAT) ? 0 : fail(s, ERR_SYNTAX, q);
    }
    // The string parser may stop before the end of the text, and what is left must be blank.
    if (init && declared == int32_t(VT_STRARRAY) && *skipSpaces(q)) return fail(s, ERR_SYNTAX, skipSpaces(q));
    // Only globalKindCheck sets this, so ref is a symbol offset here and not a local number.
    // Waiting until the constant has been parsed leaves the global as it was when the value is in
    // error.
    if (s.takesKind) {
        ValueCell& c = compSymbolValue(cp, ref)->cell;
        if (valType(&c) == VT_SCALAR) {
            // A scalar's cell is emptied before the kind changes, so the new kind does not start
            // out with a number as its value.
            c.data = nullptr;
            c.rows = c.cols = 0;
        }
        compSymbolSetKind(cp, ref, declared);
    }
    // Copied to an address worked out afresh, since the buffer may have moved while the data was
    // written. The code then goes on b.size * 8 bytes behind the header: a size of 4 words skips
    // 32 bytes.
    std::memcpy(base(s) + s.blockOff, &b, sizeof b);
    *code = dataAt(s) + b.size * 8;
    if (codeEmitWord(cp, code, OPC_ASSIGN)) return -1;
    *cursor = q;
    return 1;
}
