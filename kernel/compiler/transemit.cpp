// Small code writers shared by the translators: marks, numeric literals, pi.
// Not the operand records, which codebuf.cpp writes.
#include "compiler/transemit.h"

#include <cctype>
#include <cmath>
#include <cstring>

#include "compiler/codebuf.h"
#include "compiler/compsession.h"
#include "core/constparse.h"
#include "core/opcodes.h"

int32_t codeEmitFileMark(CompileSession* cp, int32_t fileId, int32_t line, uint8_t** code) {
    if (fileId == 0) return 0;
    if (codeEmitWord(cp, code, int32_t(OPC_T_FILE)) || codeEmitWord(cp, code, fileId) ||
        codeEmitWord(cp, code, line))
        return 1;
    return 0;
}

int32_t codeEmitLineMark(CompileSession* cp, int32_t line, uint8_t** code) {
    if (codeEmitWord(cp, code, int32_t(OPC_T_LINE)) || codeEmitWord(cp, code, line)) return 1;
    return 0;
}

namespace {

// 0x and 0b literals: an unsigned 32-bit number; a larger one gives 4,294,967,295.
const char* readUnsigned(const char* p, int base, uint32_t* out) {
    uint64_t v = 0;
    const char* s = p;
    for (;; ++p) {
        int d;
        char c = *p;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (base == 16 && std::isxdigit((unsigned char)c)) d = std::tolower((unsigned char)c) - 'a' + 10;
        else break;
        if (d >= base) break;
        v = v * uint64_t(base) + uint64_t(d);
        if (v > 0xffffffffull) v = 0x100000000ull;
    }
    *out = v > 0xffffffffull ? 0xffffffffu : uint32_t(v);
    return p == s ? nullptr : p;
}

// Reads a literal: 1 with the value, 0 when the text is not a number.
int32_t readLiteral(Workspace* ws, const char** cursor, double* value, bool* asDouble) {
    const char* p = *cursor;
    *asDouble = false;
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X' || p[1] == 'b' || p[1] == 'B')) {
        uint32_t u;
        const char* e = readUnsigned(p + 2, (p[1] == 'x' || p[1] == 'X') ? 16 : 2, &u);
        if (!e) return 0;
        *value = double(u);
        *cursor = e;
        return 1;
    }
    if (p[0] == '0' && (p[1] == 'v' || p[1] == 'V')) {
        const char* e;
        *value = parseHexDoubleBits(p + 2, &e);
        *asDouble = true;
        *cursor = e;
        return 1;
    }
    const char* e = parseNumberWord(ws, p, value);
    if (!e || e == p) return 0;
    *cursor = e;
    return 1;
}

} // namespace

int32_t exprEmitNumber(Workspace* ws, CompileSession* cp, const char** cursor, uint8_t** code) {
    const char* p = *cursor;
    if (!(std::isdigit((unsigned char)p[0]) || (p[0] == '.' && std::isdigit((unsigned char)p[1]))))
        return 0;
    double v;
    bool asDouble;
    if (!readLiteral(ws, &p, &v, &asDouble)) return 0;
    if (!asDouble && isInt32Value(&v)) {
        if (codeEmitWord(cp, code, int32_t(OPC_INTSCAL)) || codeEmitWord(cp, code, int32_t(v))) return -1;
    } else {
        if (codeEmitWord(cp, code, int32_t(OPC_SCAL)) || codeEmitDouble(cp, code, v)) return -1;
    }
    *cursor = p;
    return 1;
}

int32_t exprIsZeroLiteral(Workspace* ws, const char* text) {
    const char* p = text;
    if (!(std::isdigit((unsigned char)p[0]) || (p[0] == '.' && std::isdigit((unsigned char)p[1]))))
        return 0;
    double v;
    bool asDouble;
    if (!readLiteral(ws, &p, &v, &asDouble)) return 0;
    if (std::isnan(v) || v >= 2147483648.0 || v <= -2147483649.0) return 0;
    return int32_t(v) == 0 ? 1 : 0;
}

uint8_t* codeEmitMarkerDouble(CompileSession* cp, uint8_t* pos, int32_t value) {
    pos = codeAlign8(cp, pos);
    int32_t words[2] = {value, 2147483647};
    std::memcpy(pos, words, 8);
    return pos + 8;
}

uint8_t* codeEmitPi(CompileSession* cp, uint8_t* pos) {
    pos = codeAlign8(cp, pos);
    double pi = COMP_PI;
    std::memcpy(pos, &pi, 8);
    return pos + 8;
}
