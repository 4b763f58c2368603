// __readdelimited, the loader's reader of delimited text: arguments read, the file mapped, the
// reader's head or columns handed over as values. Not the reader (delimread.cpp) nor the loader.
//   __readdelimited(file, delimiter, quote, header_row, head_rows)
//     -> { head cells, their lines, last nonblank line, fields a row, first ragged line, its fields,
//          the line of a quoted field the file ends in (0: none), the fields each head row has,
//          UTF-16 without a byte order mark (0: no, 1: little-endian, 2: big-endian), the byte
//          offset of a NUL byte that other bytes follow (-1: none) and its line }
//   __readdelimited(file, delimiter, quote, records)
//     -> { the line each of the 1-based records starts (0: past the end), the records of the file }
//   In every form NUL bytes that only pad the end end the text (textNulStop).
//   __readdelimited(file, delimiter, quote, fields, first, last, columns, numbers, missing, formats)
//     -> { number and date columns, text columns, rows, faults, first fault lines, inexact wholes,
//          their first lines }: lines first
//        to last (last 0: to the end); columns 1-based, numbers 1 where a column becomes numbers,
//        2 where it becomes dates (POSIX seconds) of its "%" format in formats (one a column);
//        missing: texts read as missing numbers and dates, besides the missing-value text and
//        the words other tools write for one (delimMissingWords); infinities as delimInfinity; faults:
//        for each column the cells of a number column that are no number, not blank and no
//        missing text, of a date column those that are no missing text and no date of the shape
//        and format (delimdates.h), 0 for text columns; and the line of the first of them;
//        inexact wholes: for each number column the cells that are whole numbers of more digits
//        than a double holds exactly (read as the nearest double), 0 for the others, and the line
//        of the first of them.
//   __headerfit(fields, want) -> how the header line's names fall on the rows' columns
//        (delimHeaderFit): fields the header's field count and then those of the head rows below it.
//   __missingwords(cells) -> 1 where a cell of a string or string array is one of the words other
//        tools write for a missing number (delimMissingWords), else 0; the cells' shape.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <string>
#include <unistd.h>
#include <vector>

#include "base/paths.h"
#include "core/dispatch.h"
#include "core/opcodes.h"
#include "core/stackwhack.h"
#include "core/trap.h"
#include "delimtext/delimheader.h"
#include "delimtext/delimread.h"
#include "delimtext/textbytes.h"
#include "files/delimited/delimdates.h"
#include "files/io/fileio.h"
#include "state/callframe.h"
#include "state/execstate.h"
#include "state/workspace.h"
#include "values/blockalloc.h"
#include "values/resultcells.h"
#include "values/valuecell.h"
#include "core/argmarker.h"

namespace {

constexpr int32_t RECORD_ARGS = 4;
constexpr int32_t RECORD_RESULTS = 2;
constexpr int32_t SCAN_ARGS = 5;
constexpr int32_t FILL_ARGS = 10;
constexpr int32_t SCAN_RESULTS = 11;
constexpr int32_t FILL_RESULTS = 7;

// A mapped file, unmapped and closed at the end of the scope.
struct MappedFile {
    int fd = -1;
    FileIoMapping m{nullptr, 0};
    ~MappedFile() {
        fileIoUnmap(&m);
        if (fd >= 0) close(fd);
    }
    bool open(const char* name) {
        std::string path(name);
        pathToNative(path.data());
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        return fd >= 0 && fileIoMapRead(fd, &m) == 0;
    }
};

template <int32_t N>
using Results = ResultCells<N>;

// The results in place of the arguments; the last one's index.
template <int32_t N>
int32_t storeResults(Workspace* ws, ValueCell* stack, int32_t top, int32_t base, int32_t args, Results<N>* r) {
    for (int32_t k = 0; k < args; ++k) valRelease(ws, &stack[top - k]);
    return r->store(stack, base);
}

// A failure of the file or of memory: under trap 1 every result is the error code and the run
// goes on (the loader gives its own error); else the run ends with the message, when there is one.
template <int32_t N>
int32_t failTrappable(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, int32_t top,
                      int32_t base, int32_t args, int32_t err, const std::string& message = std::string()) {
    if (!(st->trapFlags & TRAP_RETURN_CODES)) {
        if (message.empty()) return StackWhackError(ws, stack, freed, top, err);
        return vmIntrinsicErrorf(st, OPC_READDELIMITED_PRIV, nullptr, args, stack, freed, top, err, "%s",
                                 message.c_str());
    }
    Results<N> r;
    for (ValueCell& c : r.cell) valSetErrorCode(ws, &c, err);
    return storeResults(ws, stack, top, base, args, &r);
}

// One character of a string argument, or -1.
int argChar(Workspace* ws, ValueCell* c) {
    int32_t err = 0;
    const char* s = valType(c) == VT_STRING ? valToCStr(ws, c, &err) : nullptr;
    return !err && s && std::strlen(s) == 1 ? static_cast<unsigned char>(s[0]) : -1;
}

// An integer argument (a whole number of at least lo), or false.
bool argCount(const ValueCell* c, int64_t lo, int64_t* out) {
    int32_t err = 0;
    const double x = valAsDouble(c, &err);
    if (err || !(x >= double(lo)) || x > 9.0e15 || std::floor(x) != x) return false;
    *out = int64_t(x);
    return true;
}

// The elements of a real matrix argument as whole numbers of at least lo, or false.
bool argCounts(ValueCell* c, int64_t lo, std::vector<int64_t>* out) {
    if (valIsEmpty(c)) return true;
    const int64_t n = valElementCount(c);
    if (n < 0 || valType(c) == VT_STRING || valType(c) == VT_STRARRAY) return false;
    for (int64_t i = 0; i < n; ++i) {
        int32_t err = 0;
        const double x = valElementAsDouble(c, uint64_t(i), &err);
        if (err || !(x >= double(lo)) || x > 9.0e15 || std::floor(x) != x) return false;
        out->push_back(int64_t(x));
    }
    return true;
}

// The missing texts: a string, a string array, or none.
bool argTexts(Workspace* ws, ValueCell* c, std::vector<std::string>* out) {
    if (valType(c) == VT_STRARRAY) {
        const uint64_t n = uint64_t(c->rows) * uint64_t(c->cols);
        for (uint64_t i = 0; i < n; ++i) {
            int32_t err = 0;
            const char* s = valElementToCStr(ws, c, i, &err);
            if (err || !s) return false;
            if (*s) out->emplace_back(s);
        }
        return true;
    }
    if (valType(c) != VT_STRING) return false;
    int32_t err = 0;
    const char* s = valToCStr(ws, c, &err);
    if (err || !s) return false;
    if (*s) out->emplace_back(s);
    return true;
}

// The texts of a string or string array, one an element (empty ones kept), or false.
bool argTextList(Workspace* ws, ValueCell* c, std::vector<std::string>* out) {
    const uint64_t n = valType(c) == VT_STRARRAY ? uint64_t(c->rows) * uint64_t(c->cols) : 1;
    if (valType(c) != VT_STRARRAY && valType(c) != VT_STRING) return false;
    for (uint64_t i = 0; i < n; ++i) {
        int32_t err = 0;
        const char* s = valType(c) == VT_STRARRAY ? valElementToCStr(ws, c, i, &err) : valToCStr(ws, c, &err);
        if (err || !s) return false;
        out->emplace_back(s);
    }
    return true;
}

// A column of n doubles, or the empty matrix for none: 0 or 30.
int32_t columnOf(ValueCell* c, const int64_t* x, size_t n) {
    if (n == 0) return valSetEmptyMatrix(c);
    auto* p = static_cast<double*>(valBlockAlloc(n * sizeof(double)));
    if (!p) return ERR_NOMEM;
    for (size_t i = 0; i < n; ++i) p[i] = double(x[i]);
    valSetMatrix(c, p, int64_t(n), 1);
    return 0;
}

// A rows x cols string array of the cells (lengths with terminators, characters one after
// another in pool), or the empty matrix for none: 0 or 30.
int32_t stringArrayOf(ValueCell* c, const char* pool, const uint64_t* length, int64_t rows, int64_t cols) {
    if (rows == 0 || cols == 0) return valSetEmptyMatrix(c);
    std::vector<const char*> texts;
    try {
        texts.resize(size_t(rows * cols));
    } catch (const std::bad_alloc&) {
        return ERR_NOMEM;
    }
    for (size_t k = 0; k < texts.size(); pool += length[k++]) texts[k] = pool;
    return valSetStringArray(c, rows, cols, texts.data());
}

// What tells the file is no plain text: BOM-less UTF-16, a NUL byte with data after it.
struct TextFaults {
    TextUtf16 utf16 = TextUtf16::None;
    int64_t nulAt = -1, nulLine = 0;
};

int32_t scanResults(const DelimScan& s, const TextFaults& k, Results<SCAN_RESULTS>* r) {
    const int64_t rows = int64_t(s.headLines.size());
    std::vector<uint64_t> length(s.head.size());
    std::string pool;
    for (size_t i = 0; i < s.head.size(); ++i) {
        pool.append(s.head[i].c_str(), s.head[i].size() + 1);
        length[i] = s.head[i].size() + 1;
    }
    if (int32_t e = stringArrayOf(&r->cell[0], pool.data(), length.data(), rows, s.want)) return e;
    if (int32_t e = columnOf(&r->cell[1], s.headLines.data(), s.headLines.size())) return e;
    valSetScalar(&r->cell[2], double(s.lastLine));
    valSetScalar(&r->cell[3], double(s.want));
    valSetScalar(&r->cell[4], double(s.badLine));
    valSetScalar(&r->cell[5], double(s.badFields));
    valSetScalar(&r->cell[6], double(s.openLine));
    valSetScalar(&r->cell[8], k.utf16 == TextUtf16::Little ? 1.0 : k.utf16 == TextUtf16::Big ? 2.0 : 0.0);
    valSetScalar(&r->cell[9], double(k.nulAt));
    valSetScalar(&r->cell[10], double(k.nulLine));
    return columnOf(&r->cell[7], s.headFields.data(), s.headFields.size());
}

int32_t scan(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, int32_t top, int32_t base,
             const DelimText& t, const TextFaults& k) {
    int64_t headerRow, headRows;
    if (!argCount(&stack[base + 4], -1, &headerRow) || !argCount(&stack[base + 5], 1, &headRows))
        return vmIntrinsicError(st, OPC_READDELIMITED_PRIV, nullptr, SCAN_ARGS, stack, freed, top, ERR_INVALID_ARG);
    DelimScan s;
    Results<SCAN_RESULTS> r;
    if (!delimScan(t, headerRow, headRows, &s) || scanResults(s, k, &r))
        return failTrappable<SCAN_RESULTS>(ws, st, stack, freed, top, base, SCAN_ARGS, ERR_NOMEM);
    return storeResults(ws, stack, top, base, SCAN_ARGS, &r);
}

int32_t recordLines(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, int32_t top,
                    int32_t base, const DelimText& t) {
    std::vector<int64_t> records, lines;
    if (!argCounts(&stack[base + 4], 0, &records))
        return vmIntrinsicError(st, OPC_READDELIMITED_PRIV, nullptr, RECORD_ARGS, stack, freed, top, ERR_INVALID_ARG);
    int64_t count = 0;
    Results<RECORD_RESULTS> r;
    if (!delimRecordLines(t, records, &lines, &count) || columnOf(&r.cell[0], lines.data(), lines.size()))
        return failTrappable<RECORD_RESULTS>(ws, st, stack, freed, top, base, RECORD_ARGS, ERR_NOMEM);
    valSetScalar(&r.cell[1], double(count));
    return storeResults(ws, stack, top, base, RECORD_ARGS, &r);
}

int32_t fill(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, int32_t top, int32_t base,
             const DelimText& t) {
    DelimColumns c;
    int64_t first, last;
    std::vector<int64_t> fields, numbers;
    std::vector<std::string> patterns;
    const bool ok = argCount(&stack[base + 4], 0, &c.want) && argCount(&stack[base + 5], 1, &first) &&
                    argCount(&stack[base + 6], 0, &last) && argCounts(&stack[base + 7], 1, &fields) &&
                    argCounts(&stack[base + 8], 0, &numbers) && argTexts(ws, &stack[base + 9], &c.missing) &&
                    argTextList(ws, &stack[base + 10], &patterns) && fields.size() == numbers.size() &&
                    (patterns.size() == fields.size() || fields.empty());
    if (!ok) return vmIntrinsicError(st, OPC_READDELIMITED_PRIV, nullptr, FILL_ARGS, stack, freed, top, ERR_INVALID_ARG);
    // The text that prints a missing value (as files of this system hold it) and the words other
    // tools write for one are missing as well.
    if (const std::string dot(ws->missingPrint, strnlen(ws->missingPrint, sizeof ws->missingPrint)); !dot.empty())
        c.missing.push_back(dot);
    c.missing.insert(c.missing.end(), delimMissingWords().begin(), delimMissingWords().end());
    int64_t numberColumns = 0;
    std::vector<bool> taken(size_t(c.want) + 1);
    std::vector<DelimDateFormat> formats(fields.size());
    for (size_t j = 0; j < fields.size(); ++j) {
        const bool dated = numbers[j] == 2;
        if (fields[j] > c.want || taken[size_t(fields[j])] || numbers[j] > 2) // each field once
            return vmIntrinsicError(st, OPC_READDELIMITED_PRIV, nullptr, FILL_ARGS, stack, freed, top, ERR_INVALID_ARG);
        taken[size_t(fields[j])] = true;
        c.field.push_back(fields[j] - 1);
        c.mode.push_back(dated ? DelimColumn::Date : numbers[j] ? DelimColumn::Number : DelimColumn::Text);
        if (dated) delimDateFormatOf(patterns[j], &formats[j]);
        c.format.push_back(dated ? &formats[j] : nullptr);
        numberColumns += numbers[j] != 0;
    }
    c.dateCell = delimDateCell;
    c.exactWholes = true; // ids past 2^53 are counted, for the loader to tell
    DelimPlan plan;
    if (!delimPlan(t, first, last, &plan)) return failTrappable<FILL_RESULTS>(ws, st, stack, freed, top, base, FILL_ARGS, ERR_NOMEM);
    Results<FILL_RESULTS> r;
    double* x = nullptr;
    if (plan.rows && numberColumns) {
        x = static_cast<double*>(valBlockAlloc(size_t(plan.rows * numberColumns) * sizeof(double)));
        if (!x) return failTrappable<FILL_RESULTS>(ws, st, stack, freed, top, base, FILL_ARGS, ERR_NOMEM);
        valSetMatrix(&r.cell[0], x, plan.rows, numberColumns);
    } else if (valSetEmptyMatrix(&r.cell[0])) {
        return failTrappable<FILL_RESULTS>(ws, st, stack, freed, top, base, FILL_ARGS, ERR_NOMEM);
    }
    DelimTexts texts;
    DelimFaults faults;
    if (!delimFill(t, plan, c, x, &texts, &faults) ||
        stringArrayOf(&r.cell[1], texts.pool.data(), texts.length.data(), plan.rows,
                      int64_t(fields.size()) - numberColumns))
        return failTrappable<FILL_RESULTS>(ws, st, stack, freed, top, base, FILL_ARGS, ERR_NOMEM);
    valSetScalar(&r.cell[2], double(plan.rows));
    std::vector<int64_t> count(fields.size()), line(fields.size()), inexact(fields.size()), inexactLine(fields.size());
    for (size_t j = 0, k = 0; j < fields.size(); ++j) // the faults by column, text columns 0
        if (numbers[j]) {
            count[j] = faults.count[k];
            inexact[j] = faults.inexact[k];
            inexactLine[j] = faults.inexactLine[k];
            line[j] = faults.firstLine[k++];
        }
    if (columnOf(&r.cell[3], count.data(), count.size()) || columnOf(&r.cell[4], line.data(), line.size()) ||
        columnOf(&r.cell[5], inexact.data(), inexact.size()) ||
        columnOf(&r.cell[6], inexactLine.data(), inexactLine.size()))
        return failTrappable<FILL_RESULTS>(ws, st, stack, freed, top, base, FILL_ARGS, ERR_NOMEM);
    return storeResults(ws, stack, top, base, FILL_ARGS, &r);
}

} // namespace

int32_t intr___readdelimited(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                             int32_t top) {
    const int32_t args = top - frame->top >= RECORD_ARGS + 1
                             ? valFindArgMarker(RECORD_ARGS, FILL_ARGS, int32_t(OPC_READDELIMITED_PRIV), frame, stack, top)
                             : -1;
    if (args != RECORD_ARGS && args != SCAN_ARGS && args != FILL_ARGS)
        return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    const int32_t base = top - args;
    for (int32_t k = 0; k < args; ++k)
        if (stack[top - k].flags & VF_REFERENCE) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    if (base + SCAN_RESULTS > ws->stackSize) return StackWhackError(ws, stack, freed, top, ERR_STACK_DEEP);
    int32_t err = 0;
    const char* text = valToCStr(ws, &stack[base + 1], &err);
    // A copy: the text may live in scratch space that the next argument's conversion reuses.
    const std::string name = err || !text ? std::string() : std::string(text);
    const int d = argChar(ws, &stack[base + 2]), q = argChar(ws, &stack[base + 3]);
    if (err || !text || d < 0 || q < 0)
        return vmIntrinsicError(st, OPC_READDELIMITED_PRIV, nullptr, args, stack, freed, top, ERR_TYPE_MISMATCH);
    MappedFile f;
    if (!f.open(name.c_str())) {
        const int why = errno;
        const std::string message = "cannot read '" + name + "': " + std::strerror(why);
        const int32_t code = why == ENOMEM ? ERR_NOMEM : ERR_COULDNT_OPEN; // a memory limit refuses the mapping
        if (args == RECORD_ARGS) return failTrappable<RECORD_RESULTS>(ws, st, stack, freed, top, base, args, code, message);
        if (args == SCAN_ARGS) return failTrappable<SCAN_RESULTS>(ws, st, stack, freed, top, base, args, code, message);
        return failTrappable<FILL_RESULTS>(ws, st, stack, freed, top, base, args, code, message);
    }
    // NULs that pad the end and lines of blanks there (as editors and writers leave them) hold no
    // row. The scan looks for a NUL that data follows, for the loader to refuse the text (read
    // whole then); the other forms, which the loader calls after it, cut the NULs at the end.
    const char* const data = f.m.data ? f.m.data : "";
    uint64_t size = f.m.data ? f.m.size : 0, textEnd;
    TextFaults k;
    bool quoteFree = false;
    if (args == SCAN_ARGS) {
        k.utf16 = textUtf16(data, size);
        uint64_t nul, quote;
        delimFind(data, size, '\0', char(q), &nul, &quote);
        quoteFree = quote == size;
        if (nul < size && textNulStop(data + nul, size - nul, &textEnd) >= 0) {
            k.nulAt = int64_t(nul);
            k.nulLine = 1 + std::count(data, data + nul, '\n');
        } else {
            size = nul;
        }
    } else {
        while (size && data[size - 1] == '\0') --size;
    }
    DelimText t{data, delimTrailingBlanksCut(data, size), char(d), char(q), quoteFree};
    std::string quoted; // the text with quotes inside fields made runs, where it has such quotes
    if (!delimQuotedFields(&t, &quoted)) {
        if (args == RECORD_ARGS) return failTrappable<RECORD_RESULTS>(ws, st, stack, freed, top, base, args, ERR_NOMEM);
        if (args == SCAN_ARGS) return failTrappable<SCAN_RESULTS>(ws, st, stack, freed, top, base, args, ERR_NOMEM);
        return failTrappable<FILL_RESULTS>(ws, st, stack, freed, top, base, args, ERR_NOMEM);
    }
    if (args == RECORD_ARGS) return recordLines(ws, st, stack, freed, top, base, t);
    if (args == SCAN_ARGS) return scan(ws, st, stack, freed, top, base, t, k);
    return fill(ws, st, stack, freed, top, base, t);
}

int32_t intr___missingwords(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                            int32_t top) {
    if (top - frame->top < 1) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    ValueCell* c = &stack[top];
    if (c->flags & VF_REFERENCE) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    std::vector<std::string> cells;
    if (!argTextList(ws, c, &cells))
        return vmIntrinsicError(st, OPC_MISSINGWORDS_PRIV, c, 1, stack, freed, top, ERR_TYPE_MISMATCH);
    const std::vector<std::string>& words = delimMissingWords();
    std::vector<int64_t> flags(cells.size());
    for (size_t k = 0; k < cells.size(); ++k)
        flags[k] = std::find(words.begin(), words.end(), cells[k]) != words.end();
    const int64_t rows = valType(c) == VT_STRARRAY ? c->rows : 1, cols = valType(c) == VT_STRARRAY ? c->cols : 1;
    ValueCell out{};
    if (columnOf(&out, flags.data(), flags.size())) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    out.rows = rows;
    out.cols = cols;
    valRelease(ws, c);
    *c = out;
    return top;
}

int32_t intr___headerfit(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                         int32_t top) {
    if (top - frame->top < 2) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    ValueCell* fields = &stack[top - 1];
    if ((fields->flags | stack[top].flags) & VF_REFERENCE) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    std::vector<int64_t> counts;
    int64_t want = 0;
    if (!argCounts(fields, 0, &counts) || !argCount(&stack[top], 0, &want))
        return vmIntrinsicError(st, OPC_HEADERFIT_PRIV, nullptr, 2, stack, freed, top, ERR_TYPE_MISMATCH);
    const int64_t fit = delimHeaderFit(counts.data(), int64_t(counts.size()), want);
    valRelease(ws, &stack[top]);
    valRelease(ws, fields);
    valSetScalar(fields, double(fit));
    return top - 1;
}

void filesDelimitedRegisterHandlers() {
    vmRegisterHandler(OPC_READDELIMITED_PRIV, vmPlainHandler<intr___readdelimited>);
    vmRegisterHandler(OPC_MISSINGWORDS_PRIV, vmPlainHandler<intr___missingwords>);
    vmRegisterHandler(OPC_HEADERFIT_PRIV, vmPlainHandler<intr___headerfit>);
}
