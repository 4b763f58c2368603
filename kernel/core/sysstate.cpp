// The sysstate built-in: one case number selects a setting (the old value comes back and y, when it
// passes the case's test, replaces it), the version vector, the current call's variable arguments,
// or a developer dump. Each setting lives in the workspace, the run's state or the process settings.
#include "core/sysstate.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <strings.h>
#include <vector>

#include "values/blockalloc.h"
#include "core/callsupport.h"
#include "base/errortable.h"
#include "core/messages.h"
#include "base/paths.h"
#include "core/sourcefiles.h"
#include "core/stackwhack.h"
#include "core/traceback.h"
#include "values/valuecell.h"
#include "linalgkit/linalgkit.h"
#include "values/colmetainfo.h"
#include "state/execstate.h"
#include "base/globallocks.h"
#include "state/settings.h"
#include "state/workspace.h"

namespace {

// Hooks supplied from outside through sysStateRegister. One that was never registered stays null,
// so each use here tests its pointer first.
SysStateServices services;

constexpr double VERSION_VECTOR[] = {25, 0, 1, 1, 9, 0, 0, 0};
constexpr int32_t PRINTER_WIDTH_MAX = 256;   // cases 10 and 11
constexpr int32_t FULL_YEAR_OFFSET = 1900;   // case 30: the date built-in gives full years
constexpr int32_t AUTOLOAD_ONLY = 2;         // autoloadState: autoload without autodelete
constexpr int32_t AUTOLOAD_WITH_DELETE = 1;  // autoloadState: autoload and autodelete
constexpr int32_t SYS_INT_SIZE = 64;         // cases 12 and 40
constexpr int32_t SYS_WORKSPACE_BITS = 2;    // case 93000
constexpr int32_t SYS_MAGIC = 1929;          // case 99999
constexpr int32_t LCG_FIELDS = 3;            // case 28
constexpr int32_t MUL_FIELDS = 3;            // case 38

// The cases only return an error code. intr_sysstate brings every such code here, with top still
// covering C and Y.
int32_t fail(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, int32_t top, int32_t err) {
    return StackWhackError(ws, stack, freed, top, err);
}

bool isMatrix(const ValueCell* c) { return valType(c) == VT_MAT; }

// 0 for a string, a missing block or an empty matrix, so a positive count also tells the caller
// that element() may be used.
int64_t elementCount(const ValueCell* c) {
    if (!isMatrix(c) || !c->data || valIsEmpty(c)) return 0;
    return c->rows * c->cols;
}

// Unchecked: the caller must know that c is a matrix with more than i elements. The index follows
// storage order.
double element(const ValueCell* c, int64_t i) { return static_cast<const double*>(c->data)[i]; }

// y, Y's first element; NaN when Y has none.
double firstElement(const ValueCell* y) { return elementCount(y) > 0 ? element(y, 0) : std::nan(""); }

// y as an integer, truncated and kept inside int32; false for NaN and infinities.
bool asInt(double y, int32_t* out) {
    // On false *out is not written, so a caller's initial value survives. The clamp comes before
    // the cast because converting an out-of-range double to int32 is undefined. 3.9 gives 3, -0.5
    // gives 0 and 1e12 gives 2147483647.
    if (!std::isfinite(y)) return false;
    y = std::trunc(y);
    *out = y > double(INT32_MAX) ? INT32_MAX : y < double(INT32_MIN) ? INT32_MIN : int32_t(y);
    return true;
}

// The complex mark is dropped: the cell keeps the real half of its block.
void dropImaginary(ValueCell* c) {
    // Only the flag and the size change; the block is not reallocated. A complex 2x3 matrix ends
    // with size 6.
    if (!isMatrix(c) || !valIsComplex(c)) return;
    c->flags &= ~VF_COMPLEX;
    c->size = uint64_t(c->rows) * uint64_t(c->cols);
}

// Results, made before any setting changes; false when out of memory.
bool makeColumn(ValueCell& out, const double* v, int64_t n) {
    // out is overwritten without a release, so it must own nothing on entry. When the allocation
    // fails it is left as it was; otherwise it takes over the new block as an n x 1 matrix.
    auto* d = static_cast<double*>(valBlockAlloc(size_t(n) * sizeof(double)));
    if (!d) return false;
    for (int64_t i = 0; i < n; ++i) d[i] = v[i];
    out = ValueCell{};
    valSetMatrix(&out, d, n, 1);
    return true;
}
bool makeNumber(ValueCell& out, double x) { return makeColumn(out, &x, 1); }
// Puts the number in the cell as a scalar and has no failure to report, unlike makeNumber, which
// needs a block for its 1x1 matrix.
void makeScalar(ValueCell& out, double x) {
    out = ValueCell{};
    valSetScalar(&out, x);
    out.size = 1;
    out.rows = 1;
    out.cols = 1;
}
// The two setters used below report success in opposite ways: valSetStringDup by a nonzero result,
// valSetEmptyMatrix by 0. Both wrappers return true for success.
bool makeText(ValueCell& out, const char* s) {
    out = ValueCell{};
    return valSetStringDup(&out, s) != 0;
}
bool makeEmpty(ValueCell& out) {
    out = ValueCell{};
    return valSetEmptyMatrix(&out) == 0;
}

// Y's text when it is a string.
bool stringArg(const ValueCell* y, std::string* out) {
    if (valType(y) != VT_STRING) return false;
    const int64_t n = valStringLength(y);
    out->assign(static_cast<const char*>(y->data), n > 0 ? size_t(n) : 0);
    // Cuts the text at its first zero byte, so the length agrees with what C string functions see
    // later: the four bytes a, b, 0, c become "ab".
    out->resize(strlen(out->c_str()));
    return true;
}

// The new text of a string setting from Y: false to leave it; an error number in *err.
bool newSettingText(const ValueCell* y, size_t capacity, bool folder, std::string* text, int32_t* err) {
    *err = 0;
    // A matrix Y is the way to ask for the old text only: false with no error. Any other kind that
    // is not a string is an error.
    if (isMatrix(y)) return false;
    if (!stringArg(y, text)) {
        *err = ERR_ARG_TYPE;
        return false;
    }
    pathToNative(*text);
    // Tested after the conversion, so it sees the final separators. "/tmp" becomes "/tmp/", while
    // an empty text stays empty instead of turning into the root folder.
    if (folder && !text->empty() && text->back() != '/') text->push_back('/');
    // Measured after the slash was added, with one byte for the terminator: a capacity of 256
    // admits 255 characters.
    if (text->size() + 1 > capacity) {
        *err = ERR_ARG_RANGE;
        return false;
    }
    return true;
}

// A fixed-size string setting: the old text, then a string y replaces it.
int32_t stringSetting(char* field, size_t capacity, bool folder, const ValueCell* y, ValueCell& out) {
    // Y is checked first, then the old text goes into the result, and only then is the field
    // overwritten. Any error therefore leaves the setting as it was, and the result can't pick up
    // the new text. The copy includes the terminator, which the capacity check has counted.
    std::string text;
    int32_t err = 0;
    const bool replace = newSettingText(y, capacity, folder, &text, &err);
    if (err) return err;
    if (!makeText(out, field)) return ERR_NOMEM;
    if (replace) std::memcpy(field, text.c_str(), text.size() + 1);
    return 0;
}

// The print-format vector of a layout; y with all the fields sets them.
int32_t formatSetting(uint32_t* word, int32_t layout, const ValueCell* y, ValueCell& out) {
    if (!services.formatFields || !services.formatFromFields) return ERR_INTERNAL;
    if (isMatrix(y) && y->cols != 1) return ERR_COLUMNS;
    double fields[SYS_FORMAT_FIELDS_MAX];
    // The layout decides how many fields there are. The old ones are read into the result before
    // *word changes.
    const int32_t n = services.formatFields(*word, layout, fields);
    if (!makeColumn(out, fields, n)) return ERR_NOMEM;
    // Y must have exactly n elements to set anything. A different count, or a string, only reads
    // the format and is no error.
    if (elementCount(y) == n) *word = services.formatFromFields(*word, layout, static_cast<const double*>(y->data));
    return 0;
}

// A tolerance: y >= 0 replaces it.
bool toleranceArg(double y) { return y >= 0; }

// Copies variable arguments first..last (0-based) over C, Y and the cells after them.
int32_t pushVarArgs(Workspace* ws, ExecState* st, ValueCell* stack, const CallFrame* frame, int32_t at,
                    int64_t first, int64_t last, int32_t* newTop) {
    // The variable arguments are the last n cells up to frame->top. With frame->top 20 and n 3
    // they lie in cells 18 to 20, so base is 18.
    const int32_t n = vmVarArgCount(st, frame);
    if (n <= 0 || last >= n || first < 0) return ERR_ILLEGAL_INDEX;
    const int32_t base = frame->top - n + 1;
    // Every argument is tested before anything is released, so an error leaves C and Y in place
    // for fail. A kind other than scalar with no rows counts as not initialized.
    for (int64_t i = first; i <= last; ++i) {
        const ValueCell& v = stack[base + i];
        if (valType(&v) != VT_SCALAR && v.rows == 0) return ERR_NOT_INITIALIZED;
    }
    valRelease(ws, &stack[at]);
    valRelease(ws, &stack[at + 1]);
    // The sources end at frame->top, which lies below C, so writing upward from C can't overwrite
    // an argument still to be copied. With at 30, first 0 and last 2, cells 30 to 32 are filled
    // and the new top is 32.
    for (int64_t i = first; i <= last; ++i) stack[at + (i - first)] = stack[base + i]; // views of the arguments
    *newTop = at + int32_t(last - first);
    return 0;
}

// The checks of the cases that push variable arguments.
int32_t varArgChecks(Workspace* ws, ExecState* st, const ValueCell* y, int32_t at, int64_t count) {
    // A call depth of 0 means that no call is active, so there are no variable arguments to push.
    if (!isMatrix(y) || st->callDepth == 0) return ERR_ARG_TYPE;
    // at is the first cell to be written. The sum is taken in 64 bits because a large count could
    // overflow int32. With a stack of 100 cells and at 97, a count of 2 passes and 3 is refused.
    if (int64_t(at) + count >= int64_t(ws->stackSize)) return ERR_STACK_OVERFLOW;
    return 0;
}

constexpr uint32_t VT_OSTRUCT_REF = 20;
constexpr uint32_t VT_POSTRUCT_REF = 24;

bool isStructure(const ValueCell& c) {
    const uint32_t t = valType(&c);
    return t == VT_OSTRUCT || t == VT_OSTRUCT_REF || t == VT_POSTRUCT || t == VT_POSTRUCT_REF;
}

// Structure definition index in the value's low word.
double structIndex(const ValueCell& c) {
    // -1 stands for "no structure"; sysIsStructOf relies on it failing the idx >= 0 test.
    if (!isStructure(c)) return -1;
    uint64_t bits;
    // The index is stored as raw bits inside a double, so the bytes are copied out and not
    // converted numerically. Bits 0x0000000500000003 give index 3.
    std::memcpy(&bits, &c.value, sizeof bits);
    return double(int32_t(uint32_t(bits)));
}


// The metainfo that a dataframe, or a matrix whose first element is an id, names; null when unknown.
const ColumnMetainfo* metainfoOf(Workspace* ws, const ValueCell* y) {
    if (!services.findMetainfo) return nullptr;
    // A dataframe carries the id in its cell's value field, a matrix in its first element.
    double id = valIsDataframe(y) ? y->value : firstElement(y);
    // Written as a negated range so that NaN is refused too, and so that the cast below stays
    // inside uint32.
    if (!(id >= 1 && id <= double(UINT32_MAX))) return nullptr;
    return services.findMetainfo(ws, uint32_t(id));
}

// A number for each variable argument: a scalar for one, a column for several, an empty matrix for
// none (and, with emptyForOther, for one that is no structure).
int32_t varArgColumn(ExecState* st, ValueCell* stack, const CallFrame* frame, double (*f)(const ValueCell&),
                     bool emptyForOther, ValueCell& out) {
    // Outside a call the count is taken as 0 without looking at frame.
    const int32_t n = st->callDepth == 0 ? 0 : vmVarArgCount(st, frame);
    const int32_t base = n > 0 ? frame->top - n + 1 : 0;
    // emptyForOther matters only for a single argument. Among several, one that is no structure
    // still gets a row with whatever f returns, which is -1 for structIndex.
    if (n <= 0 || (n == 1 && emptyForOther && !isStructure(stack[base]))) return makeEmpty(out) ? 0 : ERR_NOMEM;
    if (n == 1) {
        makeScalar(out, f(stack[base]));
        return 0;
    }
    std::vector<double> v(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) v[size_t(i)] = f(stack[base + i]);
    return makeColumn(out, v.data(), n) ? 0 : ERR_NOMEM;
}

} // namespace

// Merges instead of replacing: a null field leaves the hook registered earlier, so different
// modules can each supply their own. A hook can be exchanged this way but not removed.
void sysStateRegister(const SysStateServices& s) {
    if (s.tokenDump) services.tokenDump = s.tokenDump;
    if (s.formatFields) services.formatFields = s.formatFields;
    if (s.formatFromFields) services.formatFromFields = s.formatFromFields;
    if (s.defaultTaskThreads) services.defaultTaskThreads = s.defaultTaskThreads;
    if (s.findMetainfo) services.findMetainfo = s.findMetainfo;
    if (s.columnRecordRefs) services.columnRecordRefs = s.columnRecordRefs;
}

namespace {

// One sysstate call as its cases see it: C (the case) and Y (its argument) at the top, y and its
// integer form, the result cell, and the new top when a case places its results itself.
struct SysCall {
    Workspace* ws;
    ExecState* st;
    ValueCell* stack;
    // May be null, as the argument count checks allow for. Cases that read its top directly first
    // make sure that a call is active.
    const CallFrame* frame;
    int32_t top;
    ValueCell* C;
    // After sysArgChecks a scalar Y has become a 1x1 matrix, and a complex one has only its real
    // part.
    ValueCell* Y;
    int64_t which;
    // NaN when Y is a string or has no elements. NaN fails the range and equality tests of the
    // settings, which makes such a Y a plain query.
    double y;
    // Meaningful only when yInt is set; otherwise it stays 0, which must not be taken for a given
    // 0.
    int32_t iy;
    bool yInt;
    // Owned by the call until intr_sysstate moves it into C. A case that fails after filling it
    // must release it itself.
    ValueCell out{};
    bool placed = false; // the case left the stack as it is to stay; newTop is its top
    int32_t newTop = 0;
};

// The case's old value as a 1x1 matrix: 0 or ERR_NOMEM.
int32_t oldNumber(SysCall& s, double x) { return makeNumber(s.out, x) ? 0 : ERR_NOMEM; }
int32_t oldColumn(SysCall& s, const double* v, int64_t n) { return makeColumn(s.out, v, n) ? 0 : ERR_NOMEM; }
int32_t oldText(SysCall& s, const char* text) { return makeText(s.out, text) ? 0 : ERR_NOMEM; }
int32_t noneFound(SysCall& s) { return makeEmpty(s.out) ? 0 : ERR_NOMEM; }

// C and Y give way to the cases' own results; the new top is top.
int32_t placedAt(SysCall& s, int32_t top) {
    // After this intr_sysstate neither releases C and Y nor stores out, so the case must already
    // have done both.
    s.placed = true;
    s.newTop = top;
    return 0;
}
void releaseCaseAndArg(SysCall& s) {
    // Call this only when nothing can fail any more and when Y's data has been read: the error
    // path expects both cells intact.
    valRelease(s.ws, s.C);
    valRelease(s.ws, s.Y);
}

int32_t sysVersion(SysCall& s) { return oldColumn(s, VERSION_VECTOR, std::size(VERSION_VECTOR)); }

int32_t sysHome(SysCall& s) {
    // The slash is added to a local copy, so homeDir itself does not change. Y is ignored: this
    // case only reads.
    std::string home = s.ws->homeDir;
    if (!home.empty() && home.back() != '/') home.push_back('/');
    return oldText(s, home.c_str());
}

// The folder and prefix settings of the workspace.
template <char (Workspace::*field)[WS_PATH_LEN], bool folder> int32_t sysPath(SysCall& s) {
    // The field is a template argument, so each setting gets its own plain function for the case
    // table. With folder true a new text gets a trailing slash; the scratch prefix passes false
    // because it is the start of a name.
    return stringSetting(s.ws->*field, WS_PATH_LEN, folder, s.Y, s.out);
}

int32_t sysSrcPath(SysCall& s) {
    std::string text;
    int32_t err = 0;
    // srcPath is a heap string without a fixed size, so the length limit is switched off with
    // SIZE_MAX.
    const bool replace = newSettingText(s.Y, SIZE_MAX, false, &text, &err);
    if (err) return err;
    // Both allocations, the new buffer and the result, come before the swap. If either fails the
    // buffer is freed and srcPath stays valid.
    char* copy = replace ? static_cast<char*>(std::malloc(text.size() + 1)) : nullptr;
    if ((replace && !copy) || !makeText(s.out, s.ws->srcPath ? s.ws->srcPath : "")) {
        std::free(copy);
        return ERR_NOMEM;
    }
    if (replace) {
        std::memcpy(copy, text.c_str(), text.size() + 1);
        // The old text has already gone into the result, so its buffer can be freed before the
        // pointer moves to the new one.
        std::free(s.ws->srcPath);
        s.ws->srcPath = copy;
    }
    return 0;
}

int32_t sysComplexNumbers(SysCall& s) {
    // The old value is boxed first, so running out of memory returns before the setting changes.
    // The other numeric settings keep the same order.
    if (int32_t e = oldNumber(s, s.ws->complexNumbers ? 1 : 0)) return e;
    // y is truncated before the test: 0.5 counts as 0 and switches the setting off, while -1
    // changes nothing.
    if (s.yInt && s.iy >= 1) s.ws->complexNumbers = 1;
    else if (s.yInt && s.iy == 0) s.ws->complexNumbers = 0;
    return 0;
}

int32_t sysComplexChar(SysCall& s) {
    std::string text;
    const bool isText = stringArg(s.Y, &text);
    // More than one character is an error; a Y that is no string, or an empty one, only reads the
    // setting.
    if (isText && text.size() > 1) return ERR_INVALID_CHARACTER_IMAGINARY_PART;
    const char old[2] = {s.ws->complexChar, '\0'};
    if (int32_t e = oldText(s, old)) return e;
    if (isText && text.size() == 1) s.ws->complexChar = text[0];
    return 0;
}

// Case 10 the printer's width, 11 the output's.
int32_t sysWidth(SysCall& s) {
    // Bound by reference, so the test, the old value and the update below serve both settings: the
    // printer's lives in the workspace, the output's in the run's state.
    int32_t& width = s.which == 10 ? s.ws->lpWidth : s.st->outputWidth;
    // 0 passes this test but is not stored below, so it works as a query. 300 is an error and 80
    // becomes the new width.
    if (s.yInt && (s.iy > PRINTER_WIDTH_MAX || s.iy < 0)) return ERR_ARG_RANGE;
    if (int32_t e = oldNumber(s, width)) return e;
    if (s.yInt && s.iy != 0) width = s.iy;
    return 0;
}

int32_t sysIntSize(SysCall& s) { return oldNumber(s, SYS_INT_SIZE); }

int32_t sysCroutTol(SysCall& s) {
    if (int32_t e = oldNumber(s, s.st->linalg.croutTol)) return e;
    // singularTol always follows croutTol here. A negative y fails the test, as does the NaN of a
    // Y without elements, and both leave the tolerances alone.
    if (toleranceArg(s.y)) s.st->linalg.croutTol = s.st->linalg.singularTol = s.y;
    return 0;
}

int32_t sysCholTol(SysCall& s) {
    if (int32_t e = oldNumber(s, s.st->linalg.cholTol)) return e;
    if (toleranceArg(s.y)) s.st->linalg.cholTol = s.y;
    return 0;
}

int32_t sysScreen(SysCall& s) {
    if (int32_t e = oldNumber(s, s.ws->screenOn)) return e;
    // The integer is stored as given, not reduced to 0 or 1, and comes back the same way at the
    // next query.
    if (s.yInt && s.iy >= 0) s.ws->screenOn = s.iy;
    return 0;
}

// The output file's state in C and its name in Y.
int32_t sysOutputFile(SysCall& s) {
    ValueCell name{};
    if (int32_t e = oldNumber(s, s.st->outputFileOn ? 1 : 0)) return e;
    if (!makeText(name, s.st->outputFileName)) {
        // The first result is already made, and the error path in intr_sysstate does not release
        // s.out, so it has to go here.
        valRelease(s.ws, &s.out);
        return ERR_NOMEM;
    }
    releaseCaseAndArg(s);
    *s.C = s.out;
    *s.Y = name;
    // Two results take the places of two arguments, hence the unchanged top.
    return placedAt(s, s.top);
}

int32_t sysMatrixFormat(SysCall& s) { return formatSetting(&s.ws->printFormat[0], SYS_FORMAT_MATRIX, s.Y, s.out); }
int32_t sysStrArrayFormat(SysCall& s) {
    return formatSetting(&s.ws->printFormat[2], SYS_FORMAT_STRARRAY, s.Y, s.out);
}

int32_t sysAutoload(SysCall& s) {
    const auto a = s.ws->autoloadState;
    // The first number tells whether autoload is on, the second whether autodelete is. State 1
    // gives {1, 1}, state 2 gives {1, 0} and any other state {0, 0}.
    const double v[2] = {a == AUTOLOAD_WITH_DELETE || a == AUTOLOAD_ONLY ? 1.0 : 0.0,
                         a == AUTOLOAD_WITH_DELETE ? 1.0 : 0.0};
    return oldColumn(s, v, 2);
}

int32_t sysImagTol(SysCall& s) {
    if (int32_t e = oldNumber(s, s.st->linalg.imagTol)) return e;
    if (toleranceArg(s.y)) {
        s.st->linalg.imagTol = s.y;
        // engSchurImagTol is an atomic outside the run's state, so the new value reaches beyond
        // this run.
        engSchurImagTol.store(s.y);
    }
    return 0;
}

int32_t sysState23(SysCall& s) {
    if (int32_t e = oldNumber(s, s.ws->sysstate23)) return e;
    if (s.yInt) s.ws->sysstate23 = s.iy;
    return 0;
}

int32_t sysZero(SysCall& s) { return oldNumber(s, 0); }

int32_t sysMissingCompare(SysCall& s) {
    Workspace* ws = s.ws;
    // Two flags encode three modes: missingSecond set is 0, missingEqual set is 1, neither is 2.
    // The assignments below never leave both set.
    const double mode = ws->missingSecond != 0 ? 0 : ws->missingEqual != 0 ? 1 : 2;
    if (int32_t e = oldNumber(s, mode)) return e;
    // Compared exactly, without truncation, so 1.5 or NaN changes nothing.
    if (s.y == 0) ws->missingEqual = 0, ws->missingSecond = 1;
    else if (s.y == 1) ws->missingEqual = 1, ws->missingSecond = 0;
    else if (s.y == 2) ws->missingEqual = 0, ws->missingSecond = 0;
    return 0;
}

// A generator field: the double modulo 2^32, 0 for NaN and infinities.
uint32_t lcgField(double x) {
    // fmod brings the number inside plus or minus 2^32, which fits int64; the unsigned casts then
    // wrap negatives. 4294967301 gives 5, -1 gives 4294967295 and 7.9 gives 7.
    return std::isfinite(x) ? uint32_t(uint64_t(int64_t(std::fmod(std::trunc(x), 4294967296.0)))) : 0u;
}

int32_t sysLcg(SysCall& s) {
    Workspace* ws = s.ws;
    // A matrix that is too short is an error even for a query, whereas a string passes and only
    // reads.
    if (isMatrix(s.Y) && elementCount(s.Y) < LCG_FIELDS) return ERR_ARGUMENT_WRONG_SIZE;
    const double v[LCG_FIELDS] = {double(ws->lcgSeed), double(ws->lcgMultiplier), double(ws->lcgIncrement)};
    if (int32_t e = oldColumn(s, v, LCG_FIELDS)) return e;
    // A first element of 0 makes the call a query: all three fields stay, whatever the other two
    // elements hold.
    if (elementCount(s.Y) >= LCG_FIELDS && s.y != 0) {
        ws->lcgSeed = lcgField(element(s.Y, 0));
        ws->lcgMultiplier = lcgField(element(s.Y, 1));
        ws->lcgIncrement = lcgField(element(s.Y, 2));
    }
    return 0;
}

int32_t sysBaseYear(SysCall& s) {
    // Reported as 0 or 1, although the field itself holds 0 or FULL_YEAR_OFFSET. Any positive
    // finite y selects the offset.
    if (int32_t e = oldNumber(s, s.ws->baseYear != 0 ? 1 : 0)) return e;
    if (std::isfinite(s.y) && s.y > 0) s.ws->baseYear = FULL_YEAR_OFFSET;
    else if (s.y == 0) s.ws->baseYear = 0;
    return 0;
}

int32_t sysCoreleft(SysCall& s) {
    if (int32_t e = oldNumber(s, s.ws->coreleft)) return e;
    // Rounded, where most cases truncate: 2.5 is stored as 3.
    if (std::isfinite(s.y) && s.y > 0) s.ws->coreleft = std::round(s.y);
    return 0;
}

// Cases 32 to 34: the workspace's tolerances, which the run's follow.
int32_t sysWsCroutTol(SysCall& s) {
    if (int32_t e = oldNumber(s, s.ws->croutTol)) return e;
    // Changes the workspace's tolerance together with the run's pair. Case 13 changes only the
    // run's.
    if (toleranceArg(s.y)) s.ws->croutTol = s.st->linalg.croutTol = s.st->linalg.singularTol = s.y;
    return 0;
}

int32_t sysWsCholTol(SysCall& s) {
    if (int32_t e = oldNumber(s, s.ws->cholTol)) return e;
    if (toleranceArg(s.y)) s.ws->cholTol = s.st->linalg.cholTol = s.y;
    return 0;
}

int32_t sysWsImagTol(SysCall& s) {
    if (int32_t e = oldNumber(s, s.ws->imagTol)) return e;
    if (toleranceArg(s.y)) s.ws->imagTol = s.st->linalg.imagTol = s.y;
    return 0;
}

// The product's blocking: a 3x1 Y of integers from 1 replaces it.
int32_t sysMulTuning(SysCall& s) {
    Workspace* ws = s.ws;
    uint64_t v[MUL_FIELDS] = {};
    // Only an exact 3x1 column sets the values; any other shape, 1x3 included, is a query and not
    // an error.
    const bool apply = isMatrix(s.Y) && s.Y->rows == MUL_FIELDS && s.Y->cols == 1 && elementCount(s.Y) == MUL_FIELDS;
    for (int32_t i = 0; apply && i < MUL_FIELDS; ++i) {
        const double x = std::trunc(element(s.Y, i));
        // The negated test refuses NaN as well, and the upper bound is 2^64, the first value that
        // uint64 can't hold. Truncation comes first: 0.9 becomes 0 and is refused, 4.9 becomes 4.
        // All three pass before any field is assigned.
        if (!(x >= 1) || x >= 18446744073709551616.0) return ERR_ARG_RANGE;
        v[i] = uint64_t(x);
    }
    const double old[MUL_FIELDS] = {double(ws->mulPanelWidth), double(ws->mulBlockCols), double(ws->mulBlockDepth)};
    if (int32_t e = oldColumn(s, old, MUL_FIELDS)) return e;
    if (apply) {
        ws->mulPanelWidth = v[0];
        ws->mulBlockCols = v[1];
        ws->mulBlockDepth = v[2];
    }
    return 0;
}

int32_t sysSparseTol(SysCall& s) {
    if (int32_t e = oldNumber(s, s.st->linalg.sparseSolveTol)) return e;
    // thirdTol is kept equal to sparseSolveTol whenever this case sets it.
    if (toleranceArg(s.y)) s.st->linalg.sparseSolveTol = s.st->linalg.thirdTol = s.y;
    return 0;
}

int32_t sysIntSizeScalar(SysCall& s) {
    // The same number as case 12, but as a scalar and not as a 1x1 matrix.
    makeScalar(s.out, SYS_INT_SIZE);
    return 0;
}

int32_t sysMathThreads(SysCall& s) {
    Workspace* ws = s.ws;
    if (isMatrix(s.Y) && elementCount(s.Y) == 0) return ERR_MATRIX_EMPTY;
    const double v[2] = {double(ws->mathThreads), double(ws->mathThreadsInTask)};
    if (int32_t e = oldColumn(s, v, 2)) return e;
    int32_t n = 0;
    // The optional second element is the thread count inside tasks: Y = {8, 2} stores 8 and 2.
    // Each is taken on its own, so an unusable one does not block the other.
    if (elementCount(s.Y) >= 2 && asInt(element(s.Y, 1), &n) && n > 0) ws->mathThreadsInTask = n;
    if (s.yInt && s.iy >= 1) {
        ws->mathThreads = s.iy;
        // MKL keeps its own global count, so storing the field alone would not change the running
        // library.
        MKL_Set_Num_Threads(s.iy);
    }
    return 0;
}

// The checks of the thread cases 42 and 43: Y a matrix with elements.
int32_t threadArgChecks(const SysCall& s) {
    if (!isMatrix(s.Y)) return ERR_ARG_TYPE;
    return elementCount(s.Y) == 0 ? ERR_MATRIX_EMPTY : 0;
}

int32_t sysTaskThreads(SysCall& s) {
    Workspace* ws = s.ws;
    if (int32_t e = threadArgChecks(s)) return e;
    // Held to the end so that the two numbers are read and replaced as a pair with respect to
    // other holders of the mutex.
    std::lock_guard<std::mutex> lock(threadSettingsMutex);
    const double v[2] = {double(ws->taskThreads), double(ws->taskThreadCap)};
    if (int32_t e = oldColumn(s, v, 2)) return e;
    int32_t cap = 0;
    // Any nonzero cap is stored, negative ones included; 0 leaves the old cap.
    if (elementCount(s.Y) >= 2 && asInt(element(s.Y, 1), &cap) && cap != 0) ws->taskThreadCap = cap;
    // A positive y sets the count, a negative one restores the default when that hook is
    // registered, and 0 leaves it.
    if (s.yInt && s.iy > 0) ws->taskThreads = s.iy;
    else if (s.yInt && s.iy < 0 && services.defaultTaskThreads) ws->taskThreads = services.defaultTaskThreads();
    return 0;
}

int32_t sysAffinity(SysCall& s) {
    if (int32_t e = threadArgChecks(s)) return e;
    makeScalar(s.out, s.ws->affinity);
    if (s.yInt) s.ws->affinity = s.iy;
    return 0;
}

int32_t sysFormulaInfer(SysCall& s) {
    makeScalar(s.out, (s.ws->policy & POLICY_FORMULA_AUTO_INFER) ? 1 : 0);
    return 0;
}

int32_t sysApiKey(SysCall& s) { return oldText(s, s.ws->fredApiKey); }

// Case 8881 a dataframe's metainfo id, 8882 its column ids.
int32_t sysFrameIds(SysCall& s) {
    if (!valIsDataframe(s.Y)) return ERR_TYPE_MISMATCH;
    const ColumnMetainfo* mi = metainfoOf(s.ws, s.Y);
    // An unknown id, or for case 8882 a metainfo without columns, answers with an empty matrix
    // instead of an error.
    if (!mi || (s.which == 8882 && mi->columnCount < 1)) return noneFound(s);
    if (s.which == 8881) {
        makeScalar(s.out, mi->id);
        return 0;
    }
    std::vector<double> ids(static_cast<size_t>(mi->columnCount));
    // Without an id array each column still gets a row, holding 0.
    for (int64_t k = 0; k < mi->columnCount; ++k) ids[size_t(k)] = mi->columnIds ? mi->columnIds[k] : 0;
    return oldColumn(s, ids.data(), mi->columnCount);
}

int32_t sysMetainfoRefs(SysCall& s) {
    if (!isMatrix(s.Y)) return ERR_TYPE_MISMATCH;
    const ColumnMetainfo* mi = metainfoOf(s.ws, s.Y);
    if (!mi) return noneFound(s);
    // Loaded atomically because the count can change on another thread.
    makeScalar(s.out, std::atomic_ref<const int32_t>(mi->refCount).load());
    return 0;
}

int32_t sysColumnRecordRefs(SysCall& s) {
    const bool scalar = valType(s.Y) == VT_SCALAR;
    if (!(isMatrix(s.Y) || scalar) || valIsDataframe(s.Y)) return ERR_TYPE_MISMATCH;
    const int64_t n = scalar ? 1 : elementCount(s.Y);
    if (n == 0) return noneFound(s);
    std::vector<double> refs(static_cast<size_t>(n));
    for (int64_t k = 0; k < n; ++k) {
        const double id = scalar ? s.Y->value : element(s.Y, k);
        // The id is tested before the cast, as in metainfoOf. An id out of range, an absent hook
        // or a negative count all become a missing value in that row, so the result keeps one row
        // per id.
        const int32_t c = services.columnRecordRefs && id >= 1 && id <= double(UINT32_MAX)
                              ? services.columnRecordRefs(s.ws, uint32_t(id))
                              : -1;
        refs[size_t(k)] = c < 0 ? missingValue() : double(c);
    }
    return oldColumn(s, refs.data(), n);
}

int32_t sysVarArgCount(SysCall& s) {
    // -1 says that no call is active, which a caller can tell from 0, a call without variable
    // arguments.
    makeScalar(s.out, s.st->callDepth == 0 ? -1 : vmVarArgCount(s.st, s.frame));
    return 0;
}

// The variable arguments Y picks (1-based), in its order, over C, Y and the cells after them.
int32_t sysPickVarArgs(SysCall& s) {
    if (!isMatrix(s.Y) || s.st->callDepth == 0) return ERR_ARG_TYPE;
    const int64_t count = elementCount(s.Y);
    if (int64_t(s.top - 1) + count >= int64_t(s.ws->stackSize)) return ERR_STACK_OVERFLOW;
    const int32_t n = vmVarArgCount(s.st, s.frame);
    if (n <= 0 || count == 0) return ERR_ILLEGAL_INDEX;
    // The picks are copied out of Y and checked first, because Y's block is released before the
    // arguments are placed.
    std::vector<int32_t> picks(static_cast<size_t>(count));
    for (int64_t i = 0; i < count; ++i) {
        int32_t k = 0;
        if (!asInt(element(s.Y, i), &k) || k < 1 || k > n) return ERR_ILLEGAL_INDEX;
        picks[size_t(i)] = k - 1;
    }
    // Duplicates are allowed. With frame->top 20 and n 3, base is 18 and Y = {3, 1, 1} picks cells
    // 20, 18 and 18. With top 30 they land in cells 29 to 31, and the new top is 31.
    const int32_t base = s.frame->top - n + 1;
    for (int32_t k : picks)
        if (valType(&s.stack[base + k]) != VT_SCALAR && s.stack[base + k].rows == 0) return ERR_NOT_INITIALIZED;
    releaseCaseAndArg(s);
    for (int64_t i = 0; i < count; ++i) s.stack[s.top - 1 + i] = s.stack[base + picks[size_t(i)]];
    return placedAt(s, s.top - 1 + int32_t(count) - 1);
}

// Passing false keeps the type number of a single argument that is no structure; case 9996 passes
// true and gives an empty matrix there.
int32_t sysVarArgTypes(SysCall& s) { return varArgColumn(s.st, s.stack, s.frame, vmTypeNumber, false, s.out); }

int32_t sysStructIndex(SysCall& s) {
    makeScalar(s.out, structIndex(*s.Y));
    return 0;
}

int32_t sysVarArgStructs(SysCall& s) { return varArgColumn(s.st, s.stack, s.frame, structIndex, true, s.out); }

// Nothing pushed: C and Y go.
int32_t pushedNone(SysCall& s) {
    releaseCaseAndArg(s);
    // Two arguments go and no result comes, so the stack ends two cells lower.
    return placedAt(s, s.top - 2);
}

int32_t pushVarArgRange(SysCall& s, int64_t first, int64_t last) {
    int32_t newTop = 0;
    // top - 1 is C's place. A range that reaches past the last variable argument is refused in
    // pushVarArgs, before C and Y are released.
    if (int32_t e = pushVarArgs(s.ws, s.st, s.stack, s.frame, s.top - 1, first, last, &newTop)) return e;
    return placedAt(s, newTop);
}

// The first y variable arguments.
int32_t sysPushFirstVarArgs(SysCall& s) {
    int32_t n = 0;
    const bool some = asInt(s.y, &n) && n >= 1;
    // Run even when nothing is to be pushed, so a wrong Y or a missing call is still reported.
    if (int32_t e = varArgChecks(s.ws, s.st, s.Y, s.top - 1, some ? n : 0)) return e;
    if (!some) return pushedNone(s);
    return pushVarArgRange(s, 0, n - 1);
}

// The variable arguments Y(1) to Y(2).
int32_t sysPushVarArgRange(SysCall& s) {
    if (!isMatrix(s.Y) || s.Y->rows != 2 || s.st->callDepth == 0) return ERR_ARG_TYPE;
    int32_t lo = 0, hi = 0;
    // An unusable, reversed or non-positive range pushes nothing and is no error. Y = {2, 3}
    // passes on as the 0-based range 1 to 2.
    if (!asInt(element(s.Y, 0), &lo) || !asInt(element(s.Y, 1), &hi) || hi < lo || lo < 1) return pushedNone(s);
    if (int32_t e = varArgChecks(s.ws, s.st, s.Y, s.top - 1, int64_t(hi) - lo + 1)) return e;
    return pushVarArgRange(s, lo - 1, hi - 1);
}

// Whether the structure below C is of the definition that Y names.
int32_t sysIsStructOf(SysCall& s) {
    // This case takes a third argument, the structure under C, so the check for two in
    // intr_sysstate is not enough.
    if (s.top - (s.frame ? s.frame->top : 0) < 3) return ERR_MISSING_ARGS;
    std::string name;
    if (!stringArg(s.Y, &name)) return ERR_TYPE_MISMATCH;
    ValueCell* S = &s.stack[s.top - 2];
    bool match = false;
    if (isStructure(*S)) {
        const int32_t idx = int32_t(structIndex(*S));
        const StructDefTable& defs = s.ws->structDefs;
        // The index comes out of a value, so it is checked against the table before use. The names
        // are compared without regard to case.
        match = defs.defs && idx >= 0 && idx < defs.count && strcasecmp(defs.defs[idx].name, name.c_str()) == 0;
    }
    // The comparison is finished and the name is a copy, so all three arguments can go. The answer
    // takes the structure's cell, two below the old top.
    valRelease(s.ws, S);
    releaseCaseAndArg(s);
    makeScalar(*S, match ? 1 : 0);
    return placedAt(s, s.top - 2);
}

int32_t sysTokenDump(SysCall& s) {
    std::string text;
    if (stringArg(s.Y, &text) && services.tokenDump) {
        // Four case numbers share this function and differ only in the mode: 92340 and 92347 both
        // use SYS_DUMP_NONE.
        const int32_t mode = s.which == 92342 ? SYS_DUMP_ERRORS : s.which == 92343 ? SYS_DUMP_LISTING : SYS_DUMP_NONE;
        services.tokenDump(s.ws, text.c_str(), text.size(), mode);
    }
    // The result is 0 whether or not a dump was made, so a Y that is no string is not reported.
    makeScalar(s.out, 0);
    return 0;
}

int32_t sysCallStack(SysCall& s) {
    // NaN compares unequal to 0, so a Y without elements prints the trace, just as a nonzero y
    // does.
    if (s.y != 0) vmPrintCallTrace(s.ws, s.st);
    else vmPrintCallStack(s.ws, s.st, s.stack);
    makeScalar(s.out, s.st->callDepth);
    return 0;
}

int32_t sysSourceFile(SysCall& s) {
    // Starts empty, so the result is an empty text if the lookup writes nothing.
    char name[EXEC_NAME_LEN] = "";
    srcFileNameById(s.ws->sourceFiles, int32_t(s.st->fileId), name, sizeof name);
    // Only the part after the last slash is returned: "src/lib/a.src" gives "a.src".
    const char* slash = std::strrchr(name, '/');
    return oldText(s, slash ? slash + 1 : name);
}

int32_t sysSourceLine(SysCall& s) {
    makeScalar(s.out, s.st->line);
    return 0;
}

int32_t sysWorkspaceBits(SysCall& s) {
    makeScalar(s.out, SYS_WORKSPACE_BITS);
    return 0;
}

int32_t sysMagic(SysCall& s) {
    makeScalar(s.out, SYS_MAGIC);
    return 0;
}

int32_t sysUnknown(SysCall& s) {
    // An unknown number is no error: the caller gets -1 and can test for it.
    makeScalar(s.out, -1);
    return 0;
}

using SysCaseFn = int32_t (*)(SysCall& s); // 0 or the error; the result in s.out unless placed

struct SysCase {
    int64_t which;
    SysCaseFn run;
};

// Ordered by case number; a number missing here gives -1.
constexpr SysCase SYS_CASES[] = {
    {1, sysVersion},
    {2, sysHome},
    {3, sysPath<&Workspace::loadexePath, true>},
    {4, sysPath<&Workspace::savePath, true>},
    {5, sysPath<&Workspace::loadmPath, true>},
    {6, sysPath<&Workspace::loadpPath, true>},
    {7, sysPath<&Workspace::loadsPath, true>},
    {8, sysComplexNumbers},
    {9, sysComplexChar},
    {10, sysWidth},
    {11, sysWidth},
    {12, sysIntSize},
    {13, sysCroutTol},
    {14, sysCholTol},
    {15, sysScreen},
    {18, sysOutputFile},
    {19, sysMatrixFormat},
    {20, sysAutoload},
    {21, sysImagTol},
    {22, sysSrcPath},
    {23, sysState23},
    {24, sysPath<&Workspace::dlibPath, true>},
    {25, sysPath<&Workspace::tmpPath, true>},
    {26, sysZero},
    {27, sysMissingCompare},
    {28, sysLcg},
    {30, sysBaseYear},
    {31, sysCoreleft},
    {32, sysWsCroutTol},
    {33, sysWsCholTol},
    {34, sysWsImagTol},
    {35, sysPath<&Workspace::scratchPrefix, false>},
    {38, sysMulTuning},
    {39, sysSparseTol},
    {40, sysIntSizeScalar},
    {41, sysMathThreads},
    {42, sysTaskThreads},
    {43, sysAffinity},
    {44, sysStrArrayFormat},
    {5001, sysFormulaInfer},
    {6001, sysApiKey},
    {8881, sysFrameIds},
    {8882, sysFrameIds},
    {8883, sysMetainfoRefs},
    {8884, sysColumnRecordRefs},
    {9991, sysVarArgCount},
    {9992, sysPickVarArgs},
    {9993, sysVarArgTypes},
    {9994, sysStructIndex},
    {9995, sysPushFirstVarArgs},
    {9996, sysVarArgStructs},
    {9997, sysPushVarArgRange},
    {9998, sysIsStructOf},
    {92340, sysTokenDump},
    {92341, sysCallStack},
    {92342, sysTokenDump},
    {92343, sysTokenDump},
    {92344, sysSourceFile},
    {92345, sysSourceLine},
    {92347, sysTokenDump},
    {93000, sysWorkspaceBits},
    {99999, sysMagic},
};

SysCaseFn sysCaseOf(int64_t which) {
    const auto* end = std::end(SYS_CASES);
    // The binary search needs SYS_CASES in ascending order; a row out of place could make its own
    // or other cases unreachable. Looking up 16 stops at the row for 18, whose number differs, so
    // sysUnknown is returned.
    const auto* it = std::lower_bound(std::begin(SYS_CASES), end, which,
                                      [](const SysCase& c, int64_t w) { return c.which < w; });
    return it != end && it->which == which ? it->run : sysUnknown;
}

// The case number in C: its integer part, or INT64_MIN (no case) outside int32.
int64_t caseNumber(const ValueCell* C) {
    const double c = element(C, 0);
    // Tested on the double, before the cast, which is undefined for values that don't fit. No
    // table row has INT64_MIN, so such a C ends in sysUnknown. 10.9 selects case 10.
    if (!std::isfinite(c) || std::trunc(c) < double(INT32_MIN) || std::trunc(c) > double(INT32_MAX)) return INT64_MIN;
    return int64_t(std::trunc(c));
}

// The checks of C and Y every case shares: 0 or the error.
int32_t sysArgChecks(ValueCell* C, ValueCell* Y) {
    // Scalars become 1x1 matrices first, so the tests below and the cases can read C and Y through
    // their data blocks. A nonzero result means that the conversion failed.
    if (valType(C) == VT_SCALAR && valScalarToMatrix(C)) return ERR_NOMEM;
    if (valType(Y) == VT_SCALAR && valScalarToMatrix(Y)) return ERR_NOMEM;
    if (C->flags & VF_REFERENCE) return ERR_MISSING_ARGS;
    if (!isMatrix(C)) return ERR_ARG_TYPE;
    if (valIsEmpty(C) || !C->data) return ERR_MATRIX_EMPTY;
    dropImaginary(C);
    dropImaginary(Y);
    // Tested last, so an empty C is reported as empty and not as a wrong size.
    return C->rows * C->cols != 1 ? ERR_NOT_SCALAR : 0;
}

} // namespace

int32_t intr_sysstate(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed,
                      const CallFrame* frame, int32_t top) {
    // The cells above frame->top are the ones pushed since the call began, counted from 0 without
    // a frame. With frame->top 20, top must be at least 22.
    if (top - (frame ? frame->top : 0) < 2) return fail(ws, stack, freed, top, ERR_MISSING_ARGS);
    ValueCell* C = &stack[top - 1];
    ValueCell* Y = &stack[top];
    if (int32_t err = sysArgChecks(C, Y)) return fail(ws, stack, freed, top, err);
    // Built only after sysArgChecks, which may have turned C and Y from scalars into matrices that
    // caseNumber and firstElement can read.
    SysCall s{ws, st, stack, frame, top, C, Y, caseNumber(C), firstElement(Y), 0, false};
    s.yInt = asInt(s.y, &s.iy);
    if (int32_t err = sysCaseOf(s.which)(s)) return fail(ws, stack, freed, top, err);
    if (s.placed) return s.newTop;
    // The old cells are released before C is overwritten, or C's block would be lost. One result
    // replaces two arguments, so top drops by one.
    releaseCaseAndArg(s);
    *C = s.out;
    return top - 1;
}
