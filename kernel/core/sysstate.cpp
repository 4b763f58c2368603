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

int32_t fail(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, int32_t top, int32_t err) {
    return StackWhackError(ws, stack, freed, top, err);
}

bool isMatrix(const ValueCell* c) { return valType(c) == VT_MAT; }

int64_t elementCount(const ValueCell* c) {
    if (!isMatrix(c) || !c->data || valIsEmpty(c)) return 0;
    return c->rows * c->cols;
}

double element(const ValueCell* c, int64_t i) { return static_cast<const double*>(c->data)[i]; }

// y, Y's first element; NaN when Y has none.
double firstElement(const ValueCell* y) { return elementCount(y) > 0 ? element(y, 0) : std::nan(""); }

// y as an integer, truncated and kept inside int32; false for NaN and infinities.
bool asInt(double y, int32_t* out) {
    if (!std::isfinite(y)) return false;
    y = std::trunc(y);
    *out = y > double(INT32_MAX) ? INT32_MAX : y < double(INT32_MIN) ? INT32_MIN : int32_t(y);
    return true;
}

// The complex mark is dropped: the cell keeps the real half of its block.
void dropImaginary(ValueCell* c) {
    if (!isMatrix(c) || !valIsComplex(c)) return;
    c->flags &= ~VF_COMPLEX;
    c->size = uint64_t(c->rows) * uint64_t(c->cols);
}

// Results, made before any setting changes; false when out of memory.
bool makeColumn(ValueCell& out, const double* v, int64_t n) {
    auto* d = static_cast<double*>(valBlockAlloc(size_t(n) * sizeof(double)));
    if (!d) return false;
    for (int64_t i = 0; i < n; ++i) d[i] = v[i];
    out = ValueCell{};
    valSetMatrix(&out, d, n, 1);
    return true;
}
bool makeNumber(ValueCell& out, double x) { return makeColumn(out, &x, 1); }
void makeScalar(ValueCell& out, double x) {
    out = ValueCell{};
    valSetScalar(&out, x);
    out.size = 1;
    out.rows = 1;
    out.cols = 1;
}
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
    out->resize(strlen(out->c_str()));
    return true;
}

// The new text of a string setting from Y: false to leave it; an error number in *err.
bool newSettingText(const ValueCell* y, size_t capacity, bool folder, std::string* text, int32_t* err) {
    *err = 0;
    if (isMatrix(y)) return false;
    if (!stringArg(y, text)) {
        *err = ERR_ARG_TYPE;
        return false;
    }
    for (char& ch : *text)
        if (ch == '\\') ch = '/';
    if (folder && !text->empty() && text->back() != '/') text->push_back('/');
    if (text->size() + 1 > capacity) {
        *err = ERR_ARG_RANGE;
        return false;
    }
    return true;
}

// A fixed-size string setting: the old text, then a string y replaces it.
int32_t stringSetting(char* field, size_t capacity, bool folder, const ValueCell* y, ValueCell& out) {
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
    const int32_t n = services.formatFields(*word, layout, fields);
    if (!makeColumn(out, fields, n)) return ERR_NOMEM;
    if (elementCount(y) == n) *word = services.formatFromFields(*word, layout, static_cast<const double*>(y->data));
    return 0;
}

// A tolerance: y >= 0 replaces it.
bool toleranceArg(double y) { return y >= 0; }

// Copies variable arguments first..last (0-based) over C, Y and the cells after them.
int32_t pushVarArgs(Workspace* ws, ExecState* st, ValueCell* stack, const CallFrame* frame, int32_t at,
                    int64_t first, int64_t last, int32_t* newTop) {
    const int32_t n = vmVarArgCount(st, frame);
    if (n <= 0 || last >= n || first < 0) return ERR_ILLEGAL_INDEX;
    const int32_t base = frame->top - n + 1;
    for (int64_t i = first; i <= last; ++i) {
        const ValueCell& v = stack[base + i];
        if (valType(&v) != VT_SCALAR && v.rows == 0) return ERR_NOT_INITIALIZED;
    }
    valRelease(ws, &stack[at]);
    valRelease(ws, &stack[at + 1]);
    for (int64_t i = first; i <= last; ++i) stack[at + (i - first)] = stack[base + i]; // views of the arguments
    *newTop = at + int32_t(last - first);
    return 0;
}

// The checks of the cases that push variable arguments.
int32_t varArgChecks(Workspace* ws, ExecState* st, const ValueCell* y, int32_t at, int64_t count) {
    if (!isMatrix(y) || st->callDepth == 0) return ERR_ARG_TYPE;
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
    if (!isStructure(c)) return -1;
    uint64_t bits;
    std::memcpy(&bits, &c.value, sizeof bits);
    return double(int32_t(uint32_t(bits)));
}


// The metainfo that a dataframe, or a matrix whose first element is an id, names; null when unknown.
const ColumnMetainfo* metainfoOf(Workspace* ws, const ValueCell* y) {
    if (!services.findMetainfo) return nullptr;
    double id = valIsDataframe(y) ? y->value : firstElement(y);
    if (!(id >= 1 && id <= double(UINT32_MAX))) return nullptr;
    return services.findMetainfo(ws, uint32_t(id));
}

// A number for each variable argument: a scalar for one, a column for several, an empty matrix for
// none (and, with emptyForOther, for one that is no structure).
int32_t varArgColumn(ExecState* st, ValueCell* stack, const CallFrame* frame, double (*f)(const ValueCell&),
                     bool emptyForOther, ValueCell& out) {
    const int32_t n = st->callDepth == 0 ? 0 : vmVarArgCount(st, frame);
    const int32_t base = n > 0 ? frame->top - n + 1 : 0;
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

void sysStateRegister(const SysStateServices& s) {
    if (s.tokenDump) services.tokenDump = s.tokenDump;
    if (s.formatFields) services.formatFields = s.formatFields;
    if (s.formatFromFields) services.formatFromFields = s.formatFromFields;
    if (s.defaultTaskThreads) services.defaultTaskThreads = s.defaultTaskThreads;
    if (s.findMetainfo) services.findMetainfo = s.findMetainfo;
    if (s.columnRecordRefs) services.columnRecordRefs = s.columnRecordRefs;
}

int32_t intr_sysstate(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed,
                      const CallFrame* frame, int32_t top) {
    if (top - (frame ? frame->top : 0) < 2) return fail(ws, stack, freed, top, ERR_MISSING_ARGS);
    ValueCell* C = &stack[top - 1];
    ValueCell* Y = &stack[top];
    if (valType(C) == VT_SCALAR && valScalarToMatrix(C)) return fail(ws, stack, freed, top, ERR_NOMEM);
    if (valType(Y) == VT_SCALAR && valScalarToMatrix(Y)) return fail(ws, stack, freed, top, ERR_NOMEM);
    if (C->flags & VF_REFERENCE) return fail(ws, stack, freed, top, ERR_MISSING_ARGS);
    if (!isMatrix(C)) return fail(ws, stack, freed, top, ERR_ARG_TYPE);
    if (valIsEmpty(C) || !C->data) return fail(ws, stack, freed, top, ERR_MATRIX_EMPTY);
    dropImaginary(C);
    dropImaginary(Y);
    if (C->rows * C->cols != 1) return fail(ws, stack, freed, top, ERR_NOT_SCALAR);
    const double c = element(C, 0);
    const int64_t which = std::isfinite(c) && std::trunc(c) >= double(INT32_MIN) && std::trunc(c) <= double(INT32_MAX)
                              ? int64_t(std::trunc(c))
                              : INT64_MIN; // selects no case
    const double y = firstElement(Y);
    int32_t iy = 0;
    const bool yInt = asInt(y, &iy);
    ValueCell out{};
    int32_t err = 0;
    int32_t newTop = top - 1;

    switch (which) {
    case 1:
        if (!makeColumn(out, VERSION_VECTOR, std::size(VERSION_VECTOR))) err = ERR_NOMEM;
        break;
    case 2: {
        std::string home = ws->homeDir;
        if (!home.empty() && home.back() != '/') home.push_back('/');
        if (!makeText(out, home.c_str())) err = ERR_NOMEM;
        break;
    }
    case 3: err = stringSetting(ws->loadexePath, WS_PATH_LEN, true, Y, out); break;
    case 4: err = stringSetting(ws->savePath, WS_PATH_LEN, true, Y, out); break;
    case 5: err = stringSetting(ws->loadmPath, WS_PATH_LEN, true, Y, out); break;
    case 6: err = stringSetting(ws->loadpPath, WS_PATH_LEN, true, Y, out); break;
    case 7: err = stringSetting(ws->loadsPath, WS_PATH_LEN, true, Y, out); break;
    case 24: err = stringSetting(ws->dlibPath, WS_PATH_LEN, true, Y, out); break;
    case 25: err = stringSetting(ws->tmpPath, WS_PATH_LEN, true, Y, out); break;
    case 35: err = stringSetting(ws->scratchPrefix, WS_PATH_LEN, false, Y, out); break;
    case 22: {
        std::string text;
        const bool replace = newSettingText(Y, SIZE_MAX, false, &text, &err);
        if (err) break;
        char* copy = replace ? static_cast<char*>(std::malloc(text.size() + 1)) : nullptr;
        if ((replace && !copy) || !makeText(out, ws->srcPath ? ws->srcPath : "")) {
            std::free(copy);
            err = ERR_NOMEM;
            break;
        }
        if (replace) {
            std::memcpy(copy, text.c_str(), text.size() + 1);
            std::free(ws->srcPath);
            ws->srcPath = copy;
        }
        break;
    }
    case 8:
        if (!makeNumber(out, ws->complexNumbers ? 1 : 0)) { err = ERR_NOMEM; break; }
        if (yInt && iy >= 1) ws->complexNumbers = 1;
        else if (yInt && iy == 0) ws->complexNumbers = 0;
        break;
    case 9: {
        std::string text;
        const bool isText = stringArg(Y, &text);
        if (isText && text.size() > 1) { err = ERR_INVALID_CHARACTER_IMAGINARY_PART; break; }
        const char old[2] = {ws->complexChar, '\0'};
        if (!makeText(out, old)) { err = ERR_NOMEM; break; }
        if (isText && text.size() == 1) ws->complexChar = text[0];
        break;
    }
    case 10:
    case 11: {
        int32_t& width = which == 10 ? ws->lpWidth : st->outputWidth;
        if (yInt && (iy > PRINTER_WIDTH_MAX || iy < 0)) { err = ERR_ARG_RANGE; break; }
        if (!makeNumber(out, width)) { err = ERR_NOMEM; break; }
        if (yInt && iy != 0) width = iy;
        break;
    }
    case 12:
        if (!makeNumber(out, SYS_INT_SIZE)) err = ERR_NOMEM;
        break;
    case 13:
        if (!makeNumber(out, st->linalg.croutTol)) { err = ERR_NOMEM; break; }
        if (toleranceArg(y)) st->linalg.croutTol = st->linalg.singularTol = y;
        break;
    case 14:
        if (!makeNumber(out, st->linalg.cholTol)) { err = ERR_NOMEM; break; }
        if (toleranceArg(y)) st->linalg.cholTol = y;
        break;
    case 15:
        if (!makeNumber(out, ws->screenOn)) { err = ERR_NOMEM; break; }
        if (yInt && iy >= 0) ws->screenOn = iy;
        break;
    case 18: {
        ValueCell name{};
        if (!makeNumber(out, st->outputFileOn ? 1 : 0)) { err = ERR_NOMEM; break; }
        if (!makeText(name, st->outputFileName)) {
            valRelease(ws, &out);
            err = ERR_NOMEM;
            break;
        }
        valRelease(ws, C);
        valRelease(ws, Y);
        *C = out;
        *Y = name;
        return top;
    }
    case 19: err = formatSetting(&ws->printFormat[0], SYS_FORMAT_MATRIX, Y, out); break;
    case 44: err = formatSetting(&ws->printFormat[2], SYS_FORMAT_STRARRAY, Y, out); break;
    case 20: {
        const double v[2] = {ws->autoloadState == AUTOLOAD_WITH_DELETE || ws->autoloadState == AUTOLOAD_ONLY ? 1.0 : 0.0,
                             ws->autoloadState == AUTOLOAD_WITH_DELETE ? 1.0 : 0.0};
        if (!makeColumn(out, v, 2)) err = ERR_NOMEM;
        break;
    }
    case 21:
        if (!makeNumber(out, st->linalg.imagTol)) { err = ERR_NOMEM; break; }
        if (toleranceArg(y)) {
            st->linalg.imagTol = y;
            engSchurImagTol.store(y);
        }
        break;
    case 23:
        if (!makeNumber(out, ws->sysstate23)) { err = ERR_NOMEM; break; }
        if (yInt) ws->sysstate23 = iy;
        break;
    case 26:
        if (!makeNumber(out, 0)) err = ERR_NOMEM;
        break;
    case 27: {
        const double mode = ws->missingSecond != 0 ? 0 : ws->missingEqual != 0 ? 1 : 2;
        if (!makeNumber(out, mode)) { err = ERR_NOMEM; break; }
        if (y == 0) ws->missingEqual = 0, ws->missingSecond = 1;
        else if (y == 1) ws->missingEqual = 1, ws->missingSecond = 0;
        else if (y == 2) ws->missingEqual = 0, ws->missingSecond = 0;
        break;
    }
    case 28: {
        if (isMatrix(Y) && elementCount(Y) < LCG_FIELDS) { err = ERR_ARGUMENT_WRONG_SIZE; break; }
        const double v[LCG_FIELDS] = {double(ws->lcgSeed), double(ws->lcgMultiplier), double(ws->lcgIncrement)};
        if (!makeColumn(out, v, LCG_FIELDS)) { err = ERR_NOMEM; break; }
        if (elementCount(Y) >= LCG_FIELDS && y != 0) {
            auto u32 = [](double x) { return std::isfinite(x) ? uint32_t(uint64_t(int64_t(std::fmod(std::trunc(x), 4294967296.0)))) : 0u; };
            ws->lcgSeed = u32(element(Y, 0));
            ws->lcgMultiplier = u32(element(Y, 1));
            ws->lcgIncrement = u32(element(Y, 2));
        }
        break;
    }
    case 30:
        if (!makeNumber(out, ws->baseYear != 0 ? 1 : 0)) { err = ERR_NOMEM; break; }
        if (std::isfinite(y) && y > 0) ws->baseYear = FULL_YEAR_OFFSET;
        else if (y == 0) ws->baseYear = 0;
        break;
    case 31:
        if (!makeNumber(out, ws->coreleft)) { err = ERR_NOMEM; break; }
        if (std::isfinite(y) && y > 0) ws->coreleft = std::round(y);
        break;
    case 32:
        if (!makeNumber(out, ws->croutTol)) { err = ERR_NOMEM; break; }
        if (toleranceArg(y)) ws->croutTol = st->linalg.croutTol = st->linalg.singularTol = y;
        break;
    case 33:
        if (!makeNumber(out, ws->cholTol)) { err = ERR_NOMEM; break; }
        if (toleranceArg(y)) ws->cholTol = st->linalg.cholTol = y;
        break;
    case 34:
        if (!makeNumber(out, ws->imagTol)) { err = ERR_NOMEM; break; }
        if (toleranceArg(y)) ws->imagTol = st->linalg.imagTol = y;
        break;
    case 38: {
        uint64_t v[MUL_FIELDS] = {};
        const bool apply = isMatrix(Y) && Y->rows == MUL_FIELDS && Y->cols == 1 && elementCount(Y) == MUL_FIELDS;
        if (apply) {
            for (int32_t i = 0; i < MUL_FIELDS; ++i) {
                const double x = std::trunc(element(Y, i));
                if (!(x >= 1) || x >= 18446744073709551616.0) { err = ERR_ARG_RANGE; break; }
                v[i] = uint64_t(x);
            }
            if (err) break;
        }
        const double old[MUL_FIELDS] = {double(ws->mulPanelWidth), double(ws->mulBlockCols), double(ws->mulBlockDepth)};
        if (!makeColumn(out, old, MUL_FIELDS)) { err = ERR_NOMEM; break; }
        if (apply) {
            ws->mulPanelWidth = v[0];
            ws->mulBlockCols = v[1];
            ws->mulBlockDepth = v[2];
        }
        break;
    }
    case 39:
        if (!makeNumber(out, st->linalg.sparseSolveTol)) { err = ERR_NOMEM; break; }
        if (toleranceArg(y)) st->linalg.sparseSolveTol = st->linalg.thirdTol = y;
        break;
    case 40:
        makeScalar(out, SYS_INT_SIZE);
        break;
    case 41: {
        if (isMatrix(Y) && elementCount(Y) == 0) { err = ERR_MATRIX_EMPTY; break; }
        const double v[2] = {double(ws->mathThreads), double(ws->mathThreadsInTask)};
        if (!makeColumn(out, v, 2)) { err = ERR_NOMEM; break; }
        int32_t n = 0;
        if (elementCount(Y) >= 2 && asInt(element(Y, 1), &n) && n > 0) ws->mathThreadsInTask = n;
        if (yInt && iy >= 1) {
            ws->mathThreads = iy;
            MKL_Set_Num_Threads(iy);
        }
        break;
    }
    case 42: {
        if (!isMatrix(Y)) { err = ERR_ARG_TYPE; break; }
        if (elementCount(Y) == 0) { err = ERR_MATRIX_EMPTY; break; }
        std::lock_guard<std::mutex> lock(threadSettingsMutex);
        const double v[2] = {double(ws->taskThreads), double(ws->taskThreadCap)};
        if (!makeColumn(out, v, 2)) { err = ERR_NOMEM; break; }
        int32_t cap = 0;
        if (elementCount(Y) >= 2 && asInt(element(Y, 1), &cap) && cap != 0) ws->taskThreadCap = cap;
        if (yInt && iy > 0) ws->taskThreads = iy;
        else if (yInt && iy < 0 && services.defaultTaskThreads) ws->taskThreads = services.defaultTaskThreads();
        break;
    }
    case 43:
        if (!isMatrix(Y)) { err = ERR_ARG_TYPE; break; }
        if (elementCount(Y) == 0) { err = ERR_MATRIX_EMPTY; break; }
        makeScalar(out, ws->affinity);
        if (yInt) ws->affinity = iy;
        break;
    case 5001:
        makeScalar(out, (ws->policy & POLICY_FORMULA_AUTO_INFER) ? 1 : 0);
        break;
    case 6001:
        if (!makeText(out, ws->fredApiKey)) err = ERR_NOMEM;
        break;
    case 8881:
    case 8882: {
        if (!valIsDataframe(Y)) { err = ERR_TYPE_MISMATCH; break; }
        const ColumnMetainfo* mi = metainfoOf(ws, Y);
        if (!mi || (which == 8882 && mi->columnCount < 1)) {
            if (!makeEmpty(out)) err = ERR_NOMEM;
        } else if (which == 8881) {
            makeScalar(out, mi->id);
        } else {
            std::vector<double> ids(static_cast<size_t>(mi->columnCount));
            for (int64_t k = 0; k < mi->columnCount; ++k) ids[size_t(k)] = mi->columnIds ? mi->columnIds[k] : 0;
            if (!makeColumn(out, ids.data(), mi->columnCount)) err = ERR_NOMEM;
        }
        break;
    }
    case 8883: {
        if (!isMatrix(Y)) { err = ERR_TYPE_MISMATCH; break; }
        const ColumnMetainfo* mi = metainfoOf(ws, Y);
        if (!mi) {
            if (!makeEmpty(out)) err = ERR_NOMEM;
        } else {
            makeScalar(out, std::atomic_ref<const int32_t>(mi->refCount).load());
        }
        break;
    }
    case 8884: {
        const bool scalar = valType(Y) == VT_SCALAR;
        if (!(isMatrix(Y) || scalar) || valIsDataframe(Y)) { err = ERR_TYPE_MISMATCH; break; }
        const int64_t n = scalar ? 1 : elementCount(Y);
        if (n == 0) {
            if (!makeEmpty(out)) err = ERR_NOMEM;
            break;
        }
        std::vector<double> refs(static_cast<size_t>(n));
        for (int64_t k = 0; k < n; ++k) {
            const double id = scalar ? Y->value : element(Y, k);
            const int32_t c = services.columnRecordRefs && id >= 1 && id <= double(UINT32_MAX)
                                  ? services.columnRecordRefs(ws, uint32_t(id))
                                  : -1;
            refs[size_t(k)] = c < 0 ? missingValue() : double(c);
        }
        if (!makeColumn(out, refs.data(), n)) err = ERR_NOMEM;
        break;
    }
    case 9991:
        makeScalar(out, st->callDepth == 0 ? -1 : vmVarArgCount(st, frame));
        break;
    case 9992: {
        if (!isMatrix(Y) || st->callDepth == 0) { err = ERR_ARG_TYPE; break; }
        const int64_t count = elementCount(Y);
        if (int64_t(top - 1) + count >= int64_t(ws->stackSize)) { err = ERR_STACK_OVERFLOW; break; }
        const int32_t n = vmVarArgCount(st, frame);
        if (n <= 0 || count == 0) { err = ERR_ILLEGAL_INDEX; break; }
        std::vector<int32_t> picks(static_cast<size_t>(count));
        for (int64_t i = 0; i < count && !err; ++i) {
            int32_t k = 0;
            if (!asInt(element(Y, i), &k) || k < 1 || k > n) err = ERR_ILLEGAL_INDEX;
            else picks[size_t(i)] = k - 1;
        }
        if (err) break;
        const int32_t base = frame->top - n + 1;
        for (int32_t k : picks)
            if (valType(&stack[base + k]) != VT_SCALAR && stack[base + k].rows == 0) err = ERR_NOT_INITIALIZED;
        if (err) break;
        valRelease(ws, C);
        valRelease(ws, Y);
        for (int64_t i = 0; i < count; ++i) stack[top - 1 + i] = stack[base + picks[size_t(i)]];
        return top - 1 + int32_t(count) - 1;
    }
    case 9993:
        err = varArgColumn(st, stack, frame, vmTypeNumber, false, out);
        break;
    case 9994:
        makeScalar(out, structIndex(*Y));
        break;
    case 9996:
        err = varArgColumn(st, stack, frame, structIndex, true, out);
        break;
    case 9995:
    case 9997: {
        int64_t first = 0, last = -1;
        if (which == 9995) {
            int32_t n = 0;
            const bool some = asInt(y, &n) && n >= 1;
            err = varArgChecks(ws, st, Y, top - 1, some ? n : 0);
            if (err) break;
            if (!some) { // nothing pushed
                valRelease(ws, C);
                valRelease(ws, Y);
                return top - 2;
            }
            last = n - 1;
        } else {
            if (!isMatrix(Y) || Y->rows != 2 || st->callDepth == 0) { err = ERR_ARG_TYPE; break; }
            int32_t lo = 0, hi = 0;
            if (!asInt(element(Y, 0), &lo) || !asInt(element(Y, 1), &hi) || hi < lo || lo < 1) {
                valRelease(ws, C);
                valRelease(ws, Y);
                return top - 2;
            }
            err = varArgChecks(ws, st, Y, top - 1, int64_t(hi) - lo + 1);
            if (err) break;
            first = lo - 1;
            last = hi - 1;
        }
        err = pushVarArgs(ws, st, stack, frame, top - 1, first, last, &newTop);
        if (err) break;
        return newTop;
    }
    case 9998: {
        if (top - (frame ? frame->top : 0) < 3) { err = ERR_MISSING_ARGS; break; }
        std::string name;
        if (!stringArg(Y, &name)) { err = ERR_TYPE_MISMATCH; break; }
        ValueCell* S = &stack[top - 2];
        bool match = false;
        if (isStructure(*S)) {
            const int32_t idx = int32_t(structIndex(*S));
            const StructDefTable& defs = ws->structDefs;
            match = defs.defs && idx >= 0 && idx < defs.count && strcasecmp(defs.defs[idx].name, name.c_str()) == 0;
        }
        valRelease(ws, S);
        valRelease(ws, C);
        valRelease(ws, Y);
        makeScalar(*S, match ? 1 : 0);
        return top - 2;
    }
    case 92340:
    case 92342:
    case 92343:
    case 92347: {
        std::string text;
        if (stringArg(Y, &text) && services.tokenDump) {
            const int32_t mode = which == 92342 ? SYS_DUMP_ERRORS : which == 92343 ? SYS_DUMP_LISTING : SYS_DUMP_NONE;
            services.tokenDump(ws, text.c_str(), text.size(), mode);
        }
        makeScalar(out, 0);
        break;
    }
    case 92341:
        if (y != 0) vmPrintCallTrace(ws, st);
        else vmPrintCallStack(ws, st, stack);
        makeScalar(out, st->callDepth);
        break;
    case 92344: {
        char name[EXEC_NAME_LEN] = "";
        srcFileNameById(ws->sourceFiles, int32_t(st->fileId), name, sizeof name);
        const char* slash = std::strrchr(name, '/');
        if (!makeText(out, slash ? slash + 1 : name)) err = ERR_NOMEM;
        break;
    }
    case 92345:
        makeScalar(out, st->line);
        break;
    case 93000:
        makeScalar(out, SYS_WORKSPACE_BITS);
        break;
    case 99999:
        makeScalar(out, SYS_MAGIC);
        break;
    default:
        makeScalar(out, -1);
        break;
    }
    if (err) return fail(ws, stack, freed, top, err);
    valRelease(ws, C);
    valRelease(ws, Y);
    *C = out;
    return newTop;
}
