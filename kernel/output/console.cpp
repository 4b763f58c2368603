// The matrix-entry dialogue and cons. Every line is read into a bounded buffer; numbers are
// read and prompts written under the "C" locale.
#include "output/console.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <cstring>

#include "state/callframe.h"
#include "values/dblclassify.h"
#include "base/errortable.h"
#include "core/messages.h"
#include "core/stackwhack.h"
#include "values/valuecell.h"
#include "state/threadslots.h"
#include "state/workspace.h"
#include "output/outerrors.h"
#include "output/outhandlers.h"
#include "output/outlocale.h"
#include "values/builtincall.h"

namespace {

constexpr int32_t CHAR_BYTES = 8;
constexpr int32_t PROMPT_LEN = 160;
const char* const PI_TEXT = "3.1415926535897931";

// One line from the front end: output flushed first; the empty text without an input hook.
void readLine(char* buf, int32_t size) {
    engFlushOutput();
    buf[0] = '\0';
    if (engGetInputString(buf, size) == -1) buf[0] = '\0';
    buf[size - 1] = '\0';
}

struct Dialogue {
    double* re;
    double* im;
    int64_t rows, cols;
    int64_t r = 0, c = 0;
    char walk = '-'; // '-' horizontal, '|' vertical
    bool diagonal = false;
    bool characters = false;
    int32_t* complex;
    bool done = false;
};

// Moves to the next element; ends a vector's dialogue after its last element.
void advance(Dialogue& d, bool plain) {
    if (d.diagonal && !plain) {
        if (d.r + 1 < d.rows && d.c + 1 < d.cols) {
            ++d.r;
            ++d.c;
        }
        return;
    }
    bool passed = false;
    if (d.walk == '-') {
        if (++d.c >= d.cols) {
            d.c = 0;
            if (++d.r >= d.rows) passed = true;
        }
    } else {
        if (++d.r >= d.rows) {
            d.r = 0;
            if (++d.c >= d.cols) passed = true;
        }
    }
    if (!passed) return;
    if (d.rows >= 2 && d.cols >= 2) {
        d.r = d.rows - 1;
        d.c = d.cols - 1;
    } else {
        d.done = true;
    }
}

void prompt(const Dialogue& d) {
    char p[PROMPT_LEN];
    if (d.rows == 1 && d.cols == 1) {
        engPutOutput("? ");
        return;
    }
    const int64_t i = d.r * d.cols + d.c;
    const double x = d.re[i], y = d.im[i];
    const char marker[3] = {d.diagonal ? '\\' : d.walk, '\0', '\0'};
    const int r1 = int(d.r + 1), c1 = int(d.c + 1);
    if (dblClassify(&x) == DBL_CLASS_QNAN) std::snprintf(p, sizeof p, "%s (%d,%d) [ . ] ", marker, r1, c1);
    else if (x == 0 && y == 0) std::snprintf(p, sizeof p, "%s (%d,%d) ", marker, r1, c1);
    else if (y != 0)
        std::snprintf(p, sizeof p, y < 0 ? "%s (%d,%d) [ %1.15le - %1.15lei ] " : "%s (%d,%d) [ %1.15le + %1.15lei ] ",
                      marker, r1, c1, x, std::fabs(y));
    else if (!d.characters) std::snprintf(p, sizeof p, "%s (%d,%d) [ %1.15le ] ", marker, r1, c1, x);
    else {
        char b[CHAR_BYTES + 1] = {};
        std::memcpy(b, &x, CHAR_BYTES);
        std::snprintf(p, sizeof p, "%s (%d,%d) [ '%.8s' ] ", marker, r1, c1, b);
    }
    engPutOutput(p);
}

// Reads a decimal number at *p and moves past it; -1 when there is none.
int64_t readIndex(const char** p) {
    if (!std::isdigit(static_cast<unsigned char>(**p))) return -1;
    int64_t v = 0;
    while (std::isdigit(static_cast<unsigned char>(**p))) {
        if (v < INT32_MAX) v = v * 10 + (**p - '0');
        ++*p;
    }
    return v;
}

void gotoCommand(Dialogue& d, const char** p) {
    int64_t a = readIndex(p);
    if (**p == ',') {
        ++*p;
        int64_t b = readIndex(p);
        if (a < 1 || a > d.rows) engPutOutput("Row out of range\n");
        else if (b < 1 || b > d.cols) engPutOutput("Column out of range\n");
        else {
            d.r = a - 1;
            d.c = b - 1;
        }
        return;
    }
    if (d.rows == 1 || d.cols == 1) {
        int64_t n = d.rows == 1 ? d.cols : d.rows;
        if (a < 1 || a > n) engPutOutput("Index out of range\n");
        else if (d.rows == 1) d.c = a - 1;
        else d.r = a - 1;
        return;
    }
    engPutOutput("Indexing matrix as vector\n");
}

// Carries out a command line; stops at the commands that prompt at once.
void commands(Dialogue& d, const char* p) {
    while (*p && !d.done) {
        char k = *p++;
        switch (k) {
        case 'u': if (d.r > 0) --d.r; break;
        case 'd': if (d.r + 1 < d.rows) ++d.r; break;
        case 'l': if (d.c > 0) --d.c; break;
        case 'r': if (d.c + 1 < d.cols) ++d.c; break;
        case 'U': d.r = 0; break;
        case 'D': d.r = d.rows - 1; break;
        case 'L': d.c = 0; break;
        case 'R': d.c = d.cols - 1; break;
        case 'g': gotoCommand(d, &p); return;
        case 'h': d.walk = '-'; d.diagonal = false; return;
        case 'v': d.walk = '|'; d.diagonal = false; return;
        case 's': {
            char b[64];
            std::snprintf(b, sizeof b, "%d rows, %d columns\n", int(d.rows), int(d.cols));
            engPutOutput(b);
            return;
        }
        case 'n': engPutOutput("Display element as numeric\n"); d.characters = false; return;
        case 'c': engPutOutput("Display element as character\n"); d.characters = true; return;
        case 'x': d.done = true; return;
        default: break; // other letters are ignored
        }
    }
}

void value(Dialogue& d, const char* line) {
    const int64_t i = d.r * d.cols + d.c;
    double re, im = 0;
    if (std::strcmp(line, "&") == 0) {
        re = std::exp(1.0);
    } else if (std::strcmp(line, "@") == 0) {
        re = missingValue();
    } else if (line[0] && std::strpbrk(line + 1, "+-")) {
        char* end = nullptr;
        re = std::strtod(line, &end);
        if (end && (*end == '+' || *end == '-')) {
            im = std::atof(end);
            *d.complex = 1;
        }
    } else {
        re = std::atof(line);
    }
    d.re[i] = re;
    d.im[i] = im;
}

} // namespace

void conHelp() {
    static const char* const lines[] = {
        "\n",
        "   u   up one row               U   first row\n",
        "   d   down one row             D   last row\n",
        "   l   left one column          L   first column\n",
        "   r   right one column         R   last column\n",
        "\n",
        "   t   first element\n",
        "   b   last element\n",
        "\n",
        "   g #, #   goto element\n",
        "   g #      goto element of vector\n",
        "\n",
        "   h   move horizontally, default\n",
        "   v   move vertically\n",
        "   \\   move diagonally\n",
        "\n",
        "   s   show size of matrix\n",
        "   n   display element as numeric, default\n",
        "   c   display element as character\n",
        "\n",
        "   e   exp(1)\n",
        "   p   pi\n",
        "   .   missing value\n",
        "\n",
        "   ?   help\n",
        "   x   exit\n",
        "\n",
        "\n   Use a leading single quote for character input.\n\n",
    };
    for (const char* l : lines) engPutOutput(l);
}

int32_t conEditMatrix(double* buf, int64_t rows, int64_t cols, int32_t* complex) {
    Dialogue d;
    d.re = buf;
    d.im = buf + rows * cols;
    d.rows = rows;
    d.cols = cols;
    d.complex = complex;
    if (rows < 1 || cols < 1) return 1;
    OutCLocale cLocale;
    char line[CON_LINE_MAX + 1];
    while (!d.done) {
        prompt(d);
        readLine(line, sizeof line);
        const int64_t i = d.r * d.cols + d.c;
        if (line[0] == '\'') {
            char b[CHAR_BYTES] = {};
            std::memcpy(b, line + 1, strnlen(line + 1, CHAR_BYTES));
            std::memcpy(&d.re[i], b, CHAR_BYTES);
            d.im[i] = 0;
            advance(d, true);
            continue;
        }
        if (line[0] == '\\') {
            d.diagonal = true;
            continue;
        }
        if (line[0] == '\0') {
            advance(d, false);
            continue;
        }
        char text[CON_LINE_MAX + 1];
        switch (line[0]) {
        case 't': std::strcpy(text, "UL"); break;
        case 'b': std::strcpy(text, "DR"); break;
        case 'p': std::strcpy(text, PI_TEXT); break;
        case 'e': std::strcpy(text, "&"); break;
        default: std::memcpy(text, line, sizeof text); break;
        }
        if (std::strcmp(text, ".") == 0) std::strcpy(text, "@");
        if (text[0] == '?') {
            conHelp();
            continue;
        }
        size_t o = 0;
        for (size_t k = 0; text[k]; ++k)
            if (!std::isspace(static_cast<unsigned char>(text[k]))) text[o++] = text[k];
        text[o] = '\0';
        if (std::isalpha(static_cast<unsigned char>(text[0]))) {
            commands(d, text);
            continue;
        }
        value(d, text);
        advance(d, false);
    }
    return 1;
}

int32_t intr_cons(Workspace* ws, ExecState*, ValueCell* stack, FreedBlockSet** freed, CallFrame*, int32_t top) {
    if (top >= ws->stackSize) return StackWhackError(ws, stack, freed, top, ERR_STACK_DEEP);
    char* line = static_cast<char*>(std::malloc(CONS_LINE_MAX + 1));
    if (!line) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    readLine(line, CONS_LINE_MAX + 1);
    size_t n = std::strlen(line);
    while (n > 0 && (line[n - 1] == '\r' || line[n - 1] == '\n')) line[--n] = '\0';
    uint64_t words = valWordsFor(n + 1);
    char* block = static_cast<char*>(std::malloc(words * 8));
    if (!block) {
        std::free(line);
        return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    }
    std::memset(block + (words - 1) * 8, 0, 8);
    std::memcpy(block, line, n + 1);
    std::free(line);
    ValueCell& r = stack[top + 1];
    r = ValueCell{};
    valSetString(&r, block, n + 1);
    return top + 1;
}

namespace {

// A con dimension: a scalar, or a 1x1 matrix; 0 with the value, else the error number.
int32_t conDimension(const ValueCell* c, double* out) {
    return argOneElementNoRef(c, ERR_MISSING_ARGS, ERR_ARG_TYPE, ERR_NOT_SCALAR, out, ARG_EMPTY);
}

} // namespace

int32_t intr_con(Workspace* ws, ExecState*, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame, int32_t top) {
    if (top - (frame ? frame->top : 0) < 2) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    double r = 0.0;
    double c = 0.0;
    if (int32_t err = conDimension(&stack[top - 1], &r)) return StackWhackError(ws, stack, freed, top, err);
    if (int32_t err = conDimension(&stack[top], &c)) return StackWhackError(ws, stack, freed, top, err);
    if (!(r >= 1.0) || !(c >= 1.0)) return StackWhackError(ws, stack, freed, top, ERR_ARGUMENT_MUST_POSITIVE);
    const double elements = std::trunc(r) * std::trunc(c);
    if (elements * 2.0 * sizeof(double) > double(SIZE_MAX / 2))
        return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    const int64_t rows = int64_t(r);
    const int64_t cols = int64_t(c);
    const size_t n = size_t(rows) * size_t(cols);
    double* data = static_cast<double*>(std::calloc(2 * n, sizeof(double)));
    if (!data) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    int32_t complex = 0;
    conEditMatrix(data, rows, cols, &complex);
    if (!complex) {
        if (void* cut = std::realloc(data, n * sizeof(double))) data = static_cast<double*>(cut);
    }
    ValueCell* result = &stack[top - 1];
    valRelease(ws, result);
    valRelease(ws, &stack[top]);
    *result = ValueCell{};
    valSetMatrix(result, data, rows, cols);
    if (complex) result->flags |= VF_COMPLEX;
    return top - 1;
}
