// stof and strtof: numbers read from text. stof reads constants as a program literal holds
// them; strtof reads one real or complex number per string-array element. Both read under the
// "C" locale, so a decimal comma of the user's locale never changes a number.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/constparse.h"
#include "state/callframe.h"
#include "core/stackwhack.h"
#include "values/valuecell.h"
#include "core/imagtrim.h"
#include "state/execstate.h"
#include "values/dfmeta.h"
#include "output/outerrors.h"
#include "output/outhandlers.h"
#include "output/outlocale.h"

namespace {

constexpr int32_t CHAR_BYTES = 8;
constexpr uint32_t UNREADABLE_CODE = 1; // error-code value of a text that holds no constant

bool isDelimiter(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ','; }
const char* skipDelimiters(const char* p) {
    while (*p && isDelimiter(*p)) ++p;
    return p;
}
bool loneDot(const char* p) { return p[0] == '.' && !(p[1] >= '0' && p[1] <= '9'); }
double readNumber(const char* p) { return loneDot(p) ? missingValue() : std::strtod(p, nullptr); }

// A growing list of real and imaginary parts.
struct Values {
    double* re = nullptr;
    double* im = nullptr;
    uint64_t n = 0, cap = 0;
    bool complex = false;
    ~Values() {
        std::free(re);
        std::free(im);
    }
    bool push(double r, double i) {
        if (n == cap) {
            uint64_t c = cap ? cap * 2 : 8;
            double* a = static_cast<double*>(std::realloc(re, 8 * c));
            if (!a) return false;
            re = a;
            double* b = static_cast<double*>(std::realloc(im, 8 * c));
            if (!b) return false;
            im = b;
            cap = c;
        }
        re[n] = r;
        im[n] = i;
        ++n;
        return true;
    }
};

// One constant of a text of at most 8 characters: 0 when empty, the error-code value 1 when unreadable.
void readCharElement(const Workspace* ws, double x, double* re, double* im, int32_t* cx) {
    char t[CHAR_BYTES + 1] = {};
    std::memcpy(t, &x, CHAR_BYTES);
    *re = 0;
    *im = 0;
    const char* p = skipBlanksAndComments(t);
    if (!*p) return;
    if (!parseConstant(ws, p, re, im, cx)) {
        *re = nanCode(UNREADABLE_CODE);
        *im = 0;
    }
}

} // namespace

int32_t strToComplex(const char* text, double* re, double* im) {
    *re = 0;
    *im = 0;
    if (!text) return 0;
    const char* p = skipDelimiters(text);
    if (*p == '(') p = skipDelimiters(p + 1);
    *re = readNumber(p);
    while (*p && !isDelimiter(*p)) ++p;
    p = skipDelimiters(p);
    if (!*p || *p == ')') *im = 0;
    else if (*p == '+') *im = readNumber(skipDelimiters(p + 1));
    else if (*p == '-') {
        const char* q = skipDelimiters(p + 1);
        *im = loneDot(q) ? missingValue() : -std::strtod(q, nullptr);
    } else *im = readNumber(p);
    return (*im != 0 || std::isnan(*im)) ? 1 : 0;
}

int32_t intr_stof(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                  int32_t top) {
    if (top - frame->top < 1) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    ValueCell* x = &stack[top];
    uint32_t t = valType(x);
    if ((t == VT_MAT || t == VT_STRING) && (x->flags & VF_REFERENCE)) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    OutCLocale cLocale;
    if (t == VT_SCALAR) {
        double re, im;
        int32_t cx = 0;
        readCharElement(ws, x->value, &re, &im, &cx);
        if (!cx) {
            valSetScalar(x, re);
            return top;
        }
        double* d = static_cast<double*>(std::malloc(16));
        if (!d) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
        d[0] = re;
        d[1] = im;
        valSetMatrix(x, d, 1, 1);
        x->flags |= VF_COMPLEX;
        x->size = 2;
        return top;
    }
    if (t == VT_MAT) {
        if (!x->data) return StackWhackError(ws, stack, freed, top, ERR_ARG_TYPE);
        if (valIsComplex(x)) {
            double saved = swapImagTolerance(st, 0.0);
            int32_t real = matDropZeroImag(st, x);
            swapImagTolerance(st, saved);
            if (!real) return StackWhackError(ws, stack, freed, top, ERR_COMPLEX);
        }
        uint64_t n = uint64_t(x->rows) * uint64_t(x->cols);
        double* d = static_cast<double*>(std::malloc(8 * (n ? n : 1)));
        if (!d) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
        const double* src = static_cast<const double*>(x->data);
        double* imag = nullptr;
        for (uint64_t i = 0; i < n; ++i) {
            double re, im;
            int32_t cx = 0;
            readCharElement(ws, src[i], &re, &im, &cx);
            if (cx && !imag) { // the first complex constant makes the whole result complex
                double* g = static_cast<double*>(std::realloc(d, 16 * n));
                if (!g) {
                    std::free(d);
                    return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
                }
                d = g;
                imag = d + n;
                std::memset(imag, 0, 8 * n);
            }
            d[i] = re;
            if (imag) imag[i] = im;
        }
        int64_t rows = x->rows, cols = x->cols;
        dfDetachMetainfo(ws, x);
        valRelease(ws, x);
        valSetMatrix(x, d, rows, cols);
        if (imag) {
            x->flags |= VF_COMPLEX;
            x->size = 2 * n;
        }
        return top;
    }
    if (t == VT_STRING) {
        const char* text = x->data ? static_cast<const char*>(x->data) : "";
        Values v;
        const char* p = skipBlanksAndComments(text);
        if (!*p) {
            valRelease(ws, x);
            valSetScalar(x, 0.0);
            return top;
        }
        while (*p) {
            double re = 0, im = 0;
            int32_t cx = 0;
            const char* q = parseConstant(ws, p, &re, &im, &cx);
            if (!q || q == p) {
                if (v.n == 0 && !v.push(nanCode(UNREADABLE_CODE), 0)) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
                break;
            }
            if (!v.push(re, cx ? im : 0)) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
            if (cx) v.complex = true;
            p = skipBlanksAndComments(q);
        }
        if (v.n == 1 && !v.complex) {
            double r = v.re[0];
            valRelease(ws, x);
            valSetScalar(x, r);
            return top;
        }
        uint64_t words = v.complex ? 2 * v.n : v.n;
        double* d = static_cast<double*>(std::malloc(8 * words));
        if (!d) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
        std::memcpy(d, v.re, 8 * v.n);
        if (v.complex) std::memcpy(d + v.n, v.im, 8 * v.n);
        valRelease(ws, x);
        valSetMatrix(x, d, int64_t(v.n), 1);
        if (v.complex) {
            x->flags |= VF_COMPLEX;
            x->size = words;
        }
        return top;
    }
    return StackWhackError(ws, stack, freed, top, ERR_ARG_TYPE);
}

int32_t intr_strtof(Workspace* ws, ExecState*, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame, int32_t top) {
    if (top - frame->top < 1) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    ValueCell* x = &stack[top];
    if (x->flags & VF_REFERENCE) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    if (valType(x) == VT_STRING && valStringToStrArray(x)) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    if (valType(x) != VT_STRARRAY || !x->data) return StackWhackError(ws, stack, freed, top, ERR_TYPE_MISMATCH);
    const int64_t rows = x->rows, cols = x->cols;
    const uint64_t n = uint64_t(rows) * uint64_t(cols);
    double* d = static_cast<double*>(std::malloc(16 * (n ? n : 1)));
    if (!d) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    bool complex = false;
    {
        OutCLocale cLocale;
        for (uint64_t i = 0; i < n; ++i)
            if (strToComplex(valStringElement(x, i), &d[i], &d[n + i])) complex = true;
    }
    if (!complex)
        if (double* s = static_cast<double*>(std::realloc(d, 8 * (n ? n : 1)))) d = s;
    valRelease(ws, x);
    valSetMatrix(x, d, rows, cols);
    if (complex) {
        x->flags |= VF_COMPLEX;
        x->size = 2 * n;
    }
    return top;
}
