// Per-element date parsing of the built-ins and the conversion of string values to POSIX times.
// Not the pattern parser (dtparse.cpp).
#include "dates/dtparsecell.h"

#include <cstdlib>
#include <cstring>

#include "values/blockalloc.h"
#include "core/messages.h"
#include "core/opcodes.h"
#include "values/valuecell.h"
#include "values/valuekinds.h"
#include "dates/dtformat.h"
#include "state/workspace.h"

namespace {

// Turns date text into numbers one element at a time. dtParseCellWith parses one string, stores
// the converted or a missing value in the caller's array, and limits its warnings through a
// counter the caller keeps across elements. dtStringsToPosix converts a whole string cell in place
// and is stricter: it prints no warnings and fails at the first element that does not parse.
const char* builtinName(int32_t opcode) {
    const char* n = opcodeSpelling(opcode);
    return n ? n : "";
}

// Counts one warning; false when the limit was reached (the closing notice goes out once).
bool mayWarn(Workspace* ws, int32_t* warnings, int32_t opcode) {
    // A null counter means no limit.
    if (!warnings) return true;
    if (*warnings < DT_WARNINGS_MAX) {
        ++*warnings;
        return true;
    }
    // The counter goes one past the limit to record that the notice is out: five warnings raise it
    // to 5, the sixth request prints the notice and raises it to 6, later ones print nothing.
    if (*warnings == DT_WARNINGS_MAX) {
        ++*warnings;
        reportMessagef(ws, "'%s': No further warnings will be emitted.", builtinName(opcode));
    }
    return false;
}

} // namespace

int64_t dtParseCellWith(Workspace* ws, const char* input, const char* pattern, double* results, uint64_t index,
                        double offset, DtConverter convert, int32_t* warnings, int32_t opcode) {
    if (!pattern || !*pattern) return -int64_t(ERR_INVALID_ARG);
    // The workspace's missing text is read as missing without a warning, so what toStrc prints for
    // a missing element comes back as one.
    if (!input || !*input || std::strcmp(input, ws->missingPrint) == 0) {
        results[index] = missingValue();
        return 0;
    }
    datetime_parts p;
    int64_t length = 0;
    const char* rest = dtParseTextLen(input, pattern, &p, &length);
    if (!rest) {
        results[index] = missingValue();
        if (mayWarn(ws, warnings, opcode))
            reportMessagef(ws, "'%s': No valid format pattern found for '%s'", builtinName(opcode), input);
        return 0;
    }
    results[index] = convert(&p, offset);
    if (*rest && mayWarn(ws, warnings, opcode))
        reportMessagef(ws,
                       "'%s': Input date '%s' contains more information than the pattern '%s'. The remainder '%s' "
                       "will be ignored.",
                       builtinName(opcode), input, pattern, rest);
    return length;
}

int64_t dtParseCell(Workspace* ws, const char* input, const char* pattern, double* results, uint64_t index,
                    int32_t* warnings, int32_t opcode) {
    return dtParseCellWith(ws, input, pattern, results, index, 0, dtToPosix, warnings, opcode);
}

int32_t dtStringsToPosix(Workspace* ws, ValueCell* value, int32_t dateColumns) {
    const uint32_t t = valType(value);
    if (t != VT_STRING && t != VT_STRARRAY) return -1;
    if (!value->data) return -1;
    const int64_t rows = t == VT_STRING ? 1 : value->rows, cols = t == VT_STRING ? 1 : value->cols;
    const uint64_t n = uint64_t(rows) * uint64_t(cols);
    double* out = static_cast<double*>(valBlockAlloc(n * sizeof(double)));
    if (!out) return ERR_NOMEM;
    int64_t longest = 0;
    for (uint64_t i = 0; i < n; ++i) {
        const char* text = valStringElement(value, i);
        if (!text || !*text) {
            out[i] = missingValue();
            continue;
        }
        datetime_parts p;
        int64_t length = 0;
        // One bad element rejects the whole array. The cell is released only after the loop, so
        // the caller's strings are still in place on this exit.
        if (!dtParseTextLen(text, dtDefaultDateTimeFormat(), &p, &length)) {
            std::free(out);
            return ERR_DATE_FORMAT_UNRECOGNIZED_MUST;
        }
        out[i] = dtToPosix(&p, 0);
        longest = length > longest ? length : longest;
    }
    valRelease(ws, value);
    *value = ValueCell{};
    valSetMatrix(value, out, rows, cols);
    return dateColumns ? valMakeDateColumns(ws, value, longest) : 0;
}
