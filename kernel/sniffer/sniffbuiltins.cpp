// The CSV and date sniffing built-ins: arguments read, one sniffer entry called, its record turned
// into result values. Not the sniffer (csvsniffer.cpp, columndetect.cpp) nor its entries (sniffentry.cpp).
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "values/blockalloc.h"
#include "state/callframe.h"
#include "core/opcodes.h"
#include "base/paths.h"
#include "core/stackwhack.h"
#include "values/resultcells.h"
#include "values/valuecell.h"
#include "core/argmarker.h"
#include "core/wsbuiltins.h"
#include "hashpool/hashtables.h"
#include "sniffer/sniffentry.h"
#include "sniffer/snifhandlers.h"
#include "state/workspace.h"

namespace {

// Runs the sniffing built-ins on the interpreter's stack: arguments are counted and references
// refused, one sniffer entry is called, and the results replace the arguments. Where there are
// several results, room for them is checked first and they are built in a separate ResultCells, so
// the arguments stay in place until the last step that can fail is over. Only then are the
// arguments released and the results stored over their slots. Each handler returns the index of
// the last result, or whatever the error exit gives.
constexpr int32_t DIALECT_RESULTS = 5;
constexpr int32_t SNIFFDATA_RESULTS = 7;
constexpr double SNIFF_TOLERANCE = 1; // header tolerance unless told

template <int32_t N>
using Results = ResultCells<N>;

bool isReference(const ValueCell* c) { return (c->flags & VF_REFERENCE) != 0; }

// The arguments' count above the optional-argument marker, or -1.
int32_t markerArgs(CallFrame* frame, ValueCell* stack, int32_t top, int32_t fewest, int32_t most, uint32_t op) {
    // The marker takes a slot of its own below the arguments, hence the extra 1: with one required
    // argument, at least two cells must lie above frame->top before the search starts.
    if (top - frame->top < fewest + 1) return -1;
    return valFindArgMarker(fewest, most, int32_t(op), frame, stack, top);
}

bool anyReference(ValueCell* stack, int32_t top, int32_t args) {
    for (int32_t k = 0; k < args; ++k)
        if (isReference(&stack[top - k])) return true;
    return false;
}

// Covers the arguments alone; a marker below them is simply overwritten by the first result.
void releaseArgs(Workspace* ws, ValueCell* stack, int32_t top, int32_t args) {
    for (int32_t k = 0; k < args; ++k) valRelease(ws, &stack[top - k]);
}

// A one-character string, empty for the character 0: 0 or 30.
int32_t charString(ValueCell* c, char ch) {
    const char text[2] = {ch, 0};
    // valSetStringDup returns true on success, the reverse of the 0-for-success codes used here.
    return valSetStringDup(c, text) ? 0 : ERR_NOMEM;
}

// The five dialect results from stack[base] up; the last index, or the error exit.
int32_t storeDialect(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, int32_t top, int32_t args, int32_t base,
                     const CSVDialect& d) {
    Results<DIALECT_RESULTS> r;
    // The two strings come first because they alone can fail here, while the arguments are still
    // unreleased for the error exit.
    if (charString(&r.cell[0], d.delimiter) || charString(&r.cell[1], d.quoteChar))
        return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    valSetScalar(&r.cell[2], d.doubleQuote);
    valSetScalar(&r.cell[3], d.skipInitialSpace);
    valSetScalar(&r.cell[4], d.skippedLines);
    // Release must precede the store, since the results land on the argument cells themselves.
    releaseArgs(ws, stack, top, args);
    return r.store(stack, base);
}

// The line count argument rounded, kept within 0 and the int range.
int32_t lineCount(double x) {
    // Written as a negation so that NaN gives 0 too, along with zero and negative counts.
    if (!(x > 0)) return 0;
    // In the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    const double n = std::nearbyint(x);
    // Compared as doubles before the cast, because converting a double outside the int range is
    // undefined.
    return n >= double(INT32_MAX) ? INT32_MAX : int32_t(n);
}

// A column of doubles, or the empty matrix for none: 0 or 30.
int32_t columnOf(ValueCell* c, const double* x, int64_t n) {
    // Returns before the copy, so x may be null when n is 0, as an empty vector's data can be.
    if (n == 0) return valSetEmptyMatrix(c);
    auto* p = static_cast<double*>(valBlockAlloc(size_t(n) * sizeof(double)));
    if (!p) return ERR_NOMEM;
    std::memcpy(p, x, size_t(n) * sizeof(double));
    valSetMatrix(c, p, n, 1);
    return 0;
}

// The seven results of a column sniff: 0 or an error number.
int32_t sniffResults(const SniffDataResult& s, Results<SNIFFDATA_RESULTS>* r) {
    valSetScalar(&r->cell[0], s.importKind);
    valSetScalar(&r->cell[1], s.hasHeader & 0xff);
    // Rows are 0-based in the record and 1-based in the results, so a header in row 0 gives 1 and
    // 0 is left to mean no header.
    valSetScalar(&r->cell[2], (s.hasHeader & 0xff) ? s.headerRow + 1 : 0);
    // Also applied to the record of zeros, so an empty value reports start row 1.
    valSetScalar(&r->cell[3], s.startRow + 1);
    // A null type array gives no elements whatever columnCount says; the codes are widened because
    // a matrix holds doubles.
    std::vector<double> kinds(s.columnTypes ? size_t(s.columnCount) : 0);
    for (size_t k = 0; k < kinds.size(); ++k) kinds[k] = s.columnTypes[k];
    if (int32_t e = columnOf(&r->cell[4], kinds.data(), int64_t(kinds.size()))) return e;
    int32_t* codes = nullptr;
    const char** texts = nullptr;
    int64_t n = 0;
    // The two arrays run in parallel: codes[k] is the Date column whose format is texts[k], and
    // the last two results keep that pairing.
    if (int32_t e = tbbIntStrHashPairs(s.dateFormats, &codes, &texts, &n)) return e;
    std::vector<double> columns(codes, codes + n);
    // From here an error is kept in e rather than returned, so both arrays are freed on either
    // outcome.
    int32_t e = columnOf(&r->cell[5], columns.data(), n);
    if (!e) e = n ? valSetStringArray(&r->cell[6], n, 1, texts) : valSetEmptyMatrix(&r->cell[6]);
    std::free(codes);
    std::free(texts);
    return e;
}

} // namespace

// Takes one argument at stack[top] without a marker, so the first of the five results replaces the
// text and the rest go above it.
int32_t intr_csvguessdialect(Workspace* ws, ExecState*, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                             int32_t top) {
    if (top - frame->top < 1 || isReference(&stack[top])) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    // Results fill top to top + 4. With a stack of 100 cells, top 95 just fits (95 to 99) and 96
    // is refused.
    if (top + DIALECT_RESULTS > ws->stackSize) return StackWhackError(ws, stack, freed, top, ERR_STACK_DEEP);
    int32_t err = 0;
    const char* text = valToCStr(ws, &stack[top], &err);
    if (err || !text) return StackWhackError(ws, stack, freed, top, ERR_TYPE_MISMATCH);
    const CSVDialect d = sniffDialectOfText(text);
    return storeDialect(ws, stack, freed, top, 1, top, d);
}

int32_t intr_csvguessdialectf(Workspace* ws, ExecState*, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                              int32_t top) {
    const int32_t args = markerArgs(frame, stack, top, 1, 2, OPC_CSVGUESSDIALECTF);
    if (args < 0 || anyReference(stack, top, args)) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    // This is the marker's slot. With two arguments the file name is at base + 1, the line count
    // at base + 2, and the results start at base.
    const int32_t base = top - args;
    if (base + DIALECT_RESULTS > ws->stackSize) return StackWhackError(ws, stack, freed, top, ERR_STACK_DEEP);
    int32_t err = 0;
    const char* name = valToCStr(ws, &stack[base + 1], &err);
    if (err || !name) return StackWhackError(ws, stack, freed, top, ERR_TYPE_MISMATCH);
    int32_t lines = CSV_SNIFF_LINES;
    if (args == 2) {
        const double x = valAsDouble(&stack[base + 2], &err);
        if (err) return StackWhackError(ws, stack, freed, top, ERR_TYPE_MISMATCH);
        lines = lineCount(x);
    }
    // pathToNative rewrites the characters in place, so it works on a copy rather than on the
    // argument's text.
    std::string path(name);
    pathToNative(path.data());
    const CSVDialect d = sniffDialectOfFile(path.c_str(), lines);
    return storeDialect(ws, stack, freed, top, args, base, d);
}

// The single result takes the argument's own slot, so no stack room is checked and top comes back
// unchanged.
int32_t intr_guessdateformat(Workspace* ws, ExecState*, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                             int32_t top) {
    if (top - frame->top < 1 || isReference(&stack[top])) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    ValueCell* values = &stack[top];
    const uint32_t t = valType(values);
    // A string array must be a single row or column; an array with several of both is a type
    // mismatch.
    if (t != VT_STRING && !(t == VT_STRARRAY && (values->rows == 1 || values->cols == 1)))
        return StackWhackError(ws, stack, freed, top, ERR_TYPE_MISMATCH);
    char* format = nullptr;
    const int32_t n = guessDateFormatOfValue(values, &format);
    // A negative count without data is just an empty argument and becomes an empty string below;
    // with data it is reported as out of memory.
    if (n < 0 && values->data) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    valRelease(ws, values);
    *values = ValueCell{};
    if (n < 0) {
        // The argument is already released and its cell reset, so the error exit starts one cell
        // lower.
        if (!valSetStringDup(values, "")) return StackWhackError(ws, stack, freed, top - 1, ERR_NOMEM);
    } else {
        // n counts the closing NUL: "%Y-%m" arrives as 6, and a sniff that found no format as 1.
        // The cell takes the block over, so it is not freed here.
        valSetString(values, format, uint64_t(n));
    }
    return top;
}

int32_t intr___sniffdata(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                         int32_t top) {
    const int32_t args = markerArgs(frame, stack, top, 1, 2, OPC_SNIFFDATA_PRIV);
    if (args < 0 || anyReference(stack, top, args)) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    const int32_t base = top - args;
    if (base + SNIFFDATA_RESULTS > ws->stackSize) return StackWhackError(ws, stack, freed, top, ERR_STACK_DEEP);
    ValueCell* cells = &stack[base + 1];
    // An empty value of any type gives the record of zeros.
    if (!valIsEmpty(cells) && valType(cells) != VT_STRING && valType(cells) != VT_STRARRAY)
        return vmIntrinsicError(st, int32_t(OPC_SNIFFDATA_PRIV), cells, args, stack, freed, top, ERR_TYPE_MISMATCH);
    double tolerance = SNIFF_TOLERANCE;
    if (args == 2) {
        int32_t err = 0;
        tolerance = valAsDouble(&stack[base + 2], &err);
        if (err) return StackWhackError(ws, stack, freed, top, ERR_TYPE_MISMATCH);
    }
    // The bounded length lets missingPrint fill its whole buffer without a NUL; the copy supplies
    // one for c_str.
    const std::string missing(ws->missingPrint, strnlen(ws->missingPrint, MSYM_TEXT_MAX));
    SniffDataResult s = sniffColumnsOfValue(cells, missing.c_str(), tolerance);
    Results<SNIFFDATA_RESULTS> r;
    const int32_t e = sniffResults(s, &r);
    // Freed before e is tested, so the error exit and the normal path both release the record.
    freeSniffDataResult(&s);
    if (e) return StackWhackError(ws, stack, freed, top, e);
    releaseArgs(ws, stack, top, args);
    return r.store(stack, base);
}
