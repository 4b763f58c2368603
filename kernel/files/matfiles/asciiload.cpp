// ASCII number files. Numbers are read in the C locale.
#include "files/matfiles/asciiload.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

#include "core/constparse.h"
#include "values/blockalloc.h"
#include "state/callframe.h"
#include "core/dispatch.h"
#include "core/opcodes.h"
#include "base/paths.h"
#include "core/stackwhack.h"
#include "values/valuecell.h"
#include "files/io/fileio.h"
#include "files/io/filetable.h"
#include "files/matfiles/matfile.h"
#include "state/interrupts.h"
#include "state/workspace.h"

namespace {

// Turns a text file of numbers into a column in up to two passes. asciiReadFile first calls
// asciiNumberScan, where scanText walks the mapped bytes and gives up on a character it does not
// know. After such a refusal the file is opened again through the file table and read with
// parseConstant, which can also deliver complex values. Values collects the numbers of both passes
// and frees its array unless setColumn hands that array to the result cell. Both passes poll for
// stop requests as they go.
constexpr uint64_t SCAN_GROW = 65536;   // values added to the fast scanner's array at a time
constexpr uint64_t PARSE_GROW = 500;    // and to the second pass's

// A growing array of doubles in a value block.
struct Values {
    double* p = nullptr;
    uint64_t n = 0, cap = 0;
    // Grows by the step at first and then doubles: with a step of 500 the capacity runs 500, 1000,
    // 2000, 4000. When realloc fails the old array stays in p and the destructor frees it.
    bool push(double x, uint64_t grow) {
        if (n == cap) {
            uint64_t c = cap + (cap > grow ? cap : grow);
            auto* q = static_cast<double*>(std::realloc(p, size_t(c * 8)));
            if (!q) return false;
            p = q;
            cap = c;
        }
        p[n++] = x;
        return true;
    }
    ~Values() { std::free(p); }
};

// Tells a lone dot, which stands for a missing value, from the start of a fraction: in ". 5" the
// dot is a missing value, while ".5" goes on to scanNumber.
bool endsMissing(const char* q, const char* end) {
    return q == end || *q == '\t' || *q == '\n' || *q == '\r' || *q == ' ' || *q == ',' || *q == '}' || *q == 'I';
}
bool wordEnd(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' ' || c == ','; }

// Packs the first eight characters of a word into the bytes of a double, padded with zeros;
// "abcdefghij" keeps "abcdefgh".
double charElement(const char* s, size_t n) {
    char b[8] = {};
    std::memcpy(b, s, n < 8 ? n : 8);
    double d;
    std::memcpy(&d, b, 8);
    return d;
}

// strtod on the whole token at p (hexadecimal forms); the characters converted, 0 for none.
size_t strtodToken(const char* p, const char* end, double* out) {
    // strtod needs a terminated string and the mapped text may have none, so the token up to the
    // next blank is copied first.
    size_t n = 0;
    while (p + n < end && !std::isspace(static_cast<unsigned char>(p[n]))) ++n;
    const std::string token(p, n);
    char* stop = nullptr;
    *out = std::strtod(token.c_str(), &stop);
    return size_t(stop - token.c_str());
}

// Decimal exponent of the leading digit of a decimal number text too large or too small for a double;
// saturates far beyond the range of a double.
int64_t decimalMagnitude(const char* p, const char* end) {
    constexpr int64_t SATURATED = int64_t(1) << 40; // past any double's exponent, far from overflow
    if (p < end && (*p == '-' || *p == '+')) ++p;
    // Counts places from the first nonzero digit: "123" gives 2 and "0.001" gives -3. The written
    // exponent is added at the end, so "0.001e400" comes to 397.
    int64_t mag = 0;
    bool seen = false; // a nonzero digit met
    for (; p < end && std::isdigit(static_cast<unsigned char>(*p)); ++p) {
        if (seen) mag = mag < SATURATED ? mag + 1 : mag;
        else seen = *p != '0';
    }
    if (p < end && *p == '.')
        for (++p; p < end && std::isdigit(static_cast<unsigned char>(*p)); ++p)
            if (!seen) {
                mag = mag > -SATURATED ? mag - 1 : mag;
                seen = *p != '0';
            }
    int64_t exp = 0;
    if (p < end && (*p == 'e' || *p == 'E')) {
        ++p;
        const bool negative = p < end && *p == '-';
        if (p < end && (*p == '-' || *p == '+')) ++p;
        // The bound is tested before the multiplication, so exp stays near 1.1e13 at most however
        // many digits follow, and the final sum cannot overflow.
        for (; p < end && std::isdigit(static_cast<unsigned char>(*p)); ++p)
            if (exp < SATURATED) exp = exp * 10 + (*p - '0');
        if (negative) exp = -exp;
    }
    return mag + exp;
}

// The number token at p: the characters used, 0 when nothing converts. A token of any length is
// one value: beyond the range of a double it is an infinity, below it a zero, with its sign.
size_t scanNumber(const char* p, const char* end, double* out) {
    // A minus sign is stepped over just for the hexadecimal test; the conversion still starts at p
    // and so keeps the sign.
    const char* q = p + (*p == '-');
    if (q + 1 < end && q[0] == '0' && (q[1] == 'x' || q[1] == 'X')) return strtodToken(p, end, out);
    auto r = std::from_chars(p, end, *out);
    // from_chars leaves *out alone when the value is out of range, so the result is chosen here:
    // "1e400" has magnitude 400 and becomes infinity, "-1e-400" becomes -0.0.
    if (r.ec == std::errc::result_out_of_range) {
        const double size = decimalMagnitude(p, r.ptr) > 0 ? HUGE_VAL : 0.0;
        *out = *p == '-' ? -size : size;
    }
    return r.ec == std::errc() || r.ec == std::errc::result_out_of_range ? size_t(r.ptr - p) : 0;
}

// 0 done, 1 rejected, ERR_USER_INTERRUPT stopped by a stop request.
int32_t scanText(const char* p, const char* end, Values& v) {
    for (int64_t steps = 0; p < end; ++steps) {
        if (engStopPollAt(steps)) return ERR_USER_INTERRUPT;
        unsigned char c = static_cast<unsigned char>(*p);
        if (std::isspace(c)) {
            ++p;
        } else if (std::isdigit(c) || c == '-' || c == '.') {
            if (c == '.' && endsMissing(p + 1, end)) {
                if (!v.push(missingValue(), SCAN_GROW)) return 1;
                ++p;
                continue;
            }
            double x;
            size_t used = scanNumber(p, end, &x);
            // Nothing converted, as for the minus in "- 5": the character is skipped and the scan
            // goes on, giving 5. No blank is needed between numbers, so "3-4" gives 3 and -4.
            if (used == 0) {
                ++p;
                continue;
            }
            if (!v.push(x, SCAN_GROW)) return 1;
            p += used;
        } else if (std::isalpha(c) || c == '_') {
            const char* s = p;
            while (p < end && !wordEnd(*p)) ++p;
            if (!v.push(charElement(s, size_t(p - s)), SCAN_GROW)) return 1;
        } else if (c == '@') {
            const void* close = std::memchr(p + 1, '@', size_t(end - p - 1));
            // An @ without a partner ends the scan, and the values before it are kept.
            if (!close) break;
            p = static_cast<const char*>(close) + 1;
        } else if (c == '/' && p + 1 < end && p[1] == '*') {
            int depth = 1;
            p += 2;
            while (p < end && depth > 0) {
                if (p + 1 < end && p[0] == '/' && p[1] == '*') depth++, p += 2;
                else if (p + 1 < end && p[0] == '*' && p[1] == '/') depth--, p += 2;
                else ++p;
            }
        } else {
            // A comma or a plus sign outside a word or comment ends up here, so a file holding
            // "1,2" is left to the second pass.
            return 1;
        }
    }
    return 0;
}

int32_t setColumn(ValueCell* out, Values& v) {
    if (v.n == 0) return valSetEmptyMatrix(out);
    double* data = static_cast<double*>(std::realloc(v.p, size_t(v.n * 8)));
    // If the array cannot be trimmed, the larger one is still valid and is used. Clearing v.p next
    // passes ownership to the cell; otherwise the destructor would free the cell's data.
    if (!data) data = v.p;
    v.p = nullptr;
    *out = ValueCell{};
    valSetMatrix(out, data, int64_t(v.n), 1);
    return 0;
}

// A terminated view of a mapped file: the mapping itself when the zero fill of its last page
// ends it, else a copy.
struct Text {
    FileIoMapping map{};
    char* copy = nullptr;
    const char* begin() const { return copy ? copy : map.data ? map.data : ""; }
    const char* end() const { return begin() + map.size; }
    ~Text() {
        std::free(copy);
        fileIoUnmap(&map);
    }
    bool terminate() {
        long page = sysconf(_SC_PAGESIZE);
        // With 4096-byte pages a file of 5000 bytes is followed by 3192 zero bytes, which end the
        // text. One of 8192 bytes fills its pages exactly and has to be copied to gain a
        // terminator.
        if (map.size == 0 || map.size % uint64_t(page > 0 ? page : 4096) != 0) return true;
        copy = static_cast<char*>(std::malloc(size_t(map.size + 1)));
        if (!copy) return false;
        std::memcpy(copy, map.data, size_t(map.size));
        copy[map.size] = '\0';
        return true;
    }
};

} // namespace

int32_t asciiNumberScan(Workspace*, ValueCell* out, const char* path) {
    int fd = fileIoOpen(path, FILEIO_READ);
    // Apart from a stop request, a failed open counts as a refusal; asciiReadFile then opens the
    // file again and reports that error.
    if (fd < 0) return fileTableOpenError() == ERR_USER_INTERRUPT ? ERR_USER_INTERRUPT : 1;
    FileIoMapping m;
    int32_t bad = fileIoMapRead(fd, &m);
    // A mapping outlives the descriptor it was made from, so the file can be closed before the
    // scan.
    fileIoClose(fd);
    if (bad) return 1;
    Values v;
    int32_t r = scanText(m.data, m.data + m.size, v);
    fileIoUnmap(&m);
    if (r) return r;
    return setColumn(out, v) ? 1 : 0;
}

int32_t asciiReadFile(Workspace* ws, ExecState* st, const char* path, ValueCell* out) {
    ValueCell scanned{};
    const int32_t fast = asciiNumberScan(ws, &scanned, path);
    if (fast == 0) *out = scanned;
    if (fast == 0 || fast == ERR_USER_INTERRUPT) return fast;
    int32_t h = fileTableOpen(ws, st, path, 0);
    if (h < 0) return fileTableOpenError();
    Text t;
    bool ok = fileIoMapRead(fileTableFd(ws, h), &t.map) == 0 && t.terminate();
    // The handle is given back before parsing, so the early returns below need no clean-up; Text
    // still owns the mapping or its copy.
    fileTableClose(ws, st, h);
    if (!ok) return ERR_NOMEM;
    Values re, im;
    bool complex = false;
    const char* end = t.end();
    const char* p = skipBlanksAndComments(t.begin());
    for (int64_t steps = 0; p && p < end && *p; ++steps) {
        if (engStopPollAt(steps)) return ERR_USER_INTERRUPT;
        double a = 0, b = 0;
        int32_t isComplex = 0;
        const char* q = parseConstant(ws, p, &a, &b, &isComplex);
        // Text that the parser refuses, or a constant running past the end of the file, stops the
        // reading; the values so far become the result.
        if (!q || q > end) break;
        if (isComplex && !complex) {
            // The first complex value gives the earlier real ones a zero imaginary part, keeping
            // both arrays equally long: if the third value is the first complex one, two zeros are
            // added.
            complex = true;
            for (uint64_t i = 0; i < re.n; ++i)
                if (!im.push(0.0, PARSE_GROW)) return ERR_NOMEM;
        }
        if (!re.push(a, PARSE_GROW) || (complex && !im.push(isComplex ? b : 0.0, PARSE_GROW))) return ERR_NOMEM;
        p = skipBlanksAndComments(q);
    }
    *out = ValueCell{};
    if (re.n == 0) return valSetEmptyMatrix(out);
    // One real value becomes a scalar here, while the fast scanner returns it as a 1 x 1 matrix.
    if (re.n == 1 && !complex) {
        valSetScalar(out, re.p[0]);
        return 0;
    }
    uint64_t n = re.n;
    // The real parts come first and the imaginary parts follow as a second run: three complex
    // values take 48 bytes, with the imaginary parts from element 3 on and a size of 6.
    auto* data = static_cast<double*>(valBlockAlloc(size_t(n * (complex ? 16 : 8))));
    if (!data) return ERR_NOMEM;
    std::memcpy(data, re.p, size_t(n * 8));
    if (complex) std::memcpy(data + n, im.p, size_t(n * 8));
    valSetMatrix(out, data, int64_t(n), 1);
    if (complex) {
        out->flags |= VF_COMPLEX;
        out->size = 2 * n;
    }
    return 0;
}

int32_t intr_asciiload(VmContext& ctx, int32_t top) {
    Workspace* ws = ctx.ws;
    if (top - ctx.frame->top < 1) return StackWhackError(ws, ctx.stack, ctx.freed, top, ERR_MISSING_ARGS);
    ValueCell* arg = &ctx.stack[top];
    if (arg->flags & VF_REFERENCE) return StackWhackError(ws, ctx.stack, ctx.freed, top, ERR_MISSING_ARGS);
    char name[VAL_CSTRING_MAX + 1];
    if (int32_t e = matfileNameArg(arg, name)) return StackWhackError(ws, ctx.stack, ctx.freed, top, e);
    pathToNative(name);
    if (const char* why = pathNotFileReason(name))
        return vmIntrinsicErrorf(ctx.state, OPC_ASCIILOAD, nullptr, 1, ctx.stack, ctx.freed, top, ERR_COULDNT_OPEN,
                                 "'%s': %s", name, why);
    ValueCell value{};
    if (int32_t e = asciiReadFile(ws, ctx.state, name, &value)) return StackWhackError(ws, ctx.stack, ctx.freed, top, e);
    // The name's cell is released only once the value has been read, because the error returns
    // above still count it on the stack.
    valRelease(ws, arg);
    *arg = value;
    return top;
}

void asciiLoadRegister() { vmRegisterHandler(OPC_ASCIILOAD, intr_asciiload); }
