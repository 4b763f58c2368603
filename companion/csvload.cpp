// The companion library's CSV loader over the loader's delimited-text reader: the header record,
// the row window and the columns, and the error table. Not the 29-argument entry point
// (dlcsvload.cpp) nor the parser (delimtext/).
#include "csvload.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

#include "delimtext/delimheader.h"
#include "delimtext/delimread.h"
#include "delimtext/textbytes.h"
#include "rsbridge/textblock.h"

namespace {

// Cells of one load: each block is at most this many elements (8 bytes each for numbers), so a
// hostile row or column count cannot ask for more than a few gigabytes.
constexpr int64_t CSV_CELLS_MAX = int64_t(1) << 28;
// Error rows kept: enough to show what is wrong, few enough for the preview's message.
constexpr size_t CSV_ERRORS_MAX = 1000;
// The rows whose most common field count a row must have, as the loader counts them.
constexpr int64_t CSV_HEAD_ROWS = 100;
// The text that prints a missing value in a new workspace: missing in number columns, as the
// loader reads it.
const char* const CSV_MISSING_TEXT = ".";

// The file's bytes and the offset of its first NUL byte (*nul: the size when it has none), looked
// for in each block as it is read.
bool readWhole(const std::string& path, std::string* text, uint64_t* nul, std::string* why) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        *why = std::strerror(errno);
        return false;
    }
    char buf[65536];
    size_t n;
    *nul = UINT64_MAX;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
        if (const void* at = *nul == UINT64_MAX ? std::memchr(buf, 0, n) : nullptr)
            *nul = text->size() + uint64_t(static_cast<const char*>(at) - buf);
        text->append(buf, n);
    }
    *nul = std::min<uint64_t>(*nul, text->size());
    const bool bad = std::ferror(f) != 0;
    std::fclose(f);
    if (bad) *why = "read error";
    return !bad;
}

// Why the loader refuses the n bytes at p, whose first NUL byte is at nul (n: none), as no plain
// text, in its words: UTF-16 text, a NUL byte that more data follows; empty for plain text, *n then
// cut before NULs that only pad the end.
std::string notPlainText(const char* p, uint64_t nul, uint64_t* n) {
    if (*n >= 2 && ((p[0] == '\xFF' && p[1] == '\xFE') || (p[0] == '\xFE' && p[1] == '\xFF')))
        return "the file is UTF-16 text (it starts with a UTF-16 byte order mark): save it as UTF-8 first";
    if (const TextUtf16 order = textUtf16(p, *n); order != TextUtf16::None)
        return std::string("the file is UTF-16 text (") + (order == TextUtf16::Little ? "little" : "big") +
               "-endian, without a byte order mark): save it as UTF-8 first";
    uint64_t end;
    if (nul == *n || textNulStop(p + nul, *n - nul, &end) < 0) {
        *n = nul;
        return {};
    }
    return "line " + std::to_string(1 + std::count(p, p + nul, '\n')) + " holds a NUL byte (file offset " +
           std::to_string(nul) + ") that more data follows: the file is no text or was damaged";
}

void addError(CsvResult* res, CsvError e) {
    if (res->errors.size() < CSV_ERRORS_MAX) res->errors.push_back(std::move(e));
    if (res->status == CSV_OK) res->status = CSV_CELL_ERRORS;
}

// The output columns: the source column of each and the block it goes to.
struct OutColumn {
    int64_t source; // 1-based
    CsvBlockKind kind;
};

std::vector<OutColumn> outputColumns(const CsvRequest& req, int64_t fields) {
    std::vector<OutColumn> out;
    const CsvBlockKind whole = req.importType == 0 ? CSV_TO_STRINGS : CSV_TO_MATRIX;
    if (!req.columnsKnown) {
        for (int64_t c = 1; c <= fields; ++c) out.push_back({c, whole});
        return out;
    }
    for (int64_t c : req.stringColumns) out.push_back({c, CSV_TO_STRINGS});
    for (int64_t c : req.numericColumns) out.push_back({c, req.importType == 0 ? CSV_TO_STRINGS : CSV_TO_MATRIX});
    std::stable_sort(out.begin(), out.end(), [](const OutColumn& a, const OutColumn& b) { return a.source < b.source; });
    return out;
}

// The plan cut to the chunks that hold rows [from, to), renumbered from the first of them;
// *base is that chunk's first row.
DelimPlan windowOf(const DelimPlan& plan, int64_t from, int64_t to, int64_t* base) {
    DelimPlan w;
    w.first = plan.first;
    w.last = plan.last;
    *base = 0;
    for (const DelimChunk& k : plan.chunks) {
        if (k.firstRow + k.rows <= from || k.firstRow >= to || k.rows == 0) continue;
        if (w.chunks.empty()) *base = k.firstRow;
        w.chunks.push_back(k);
        w.chunks.back().firstRow -= *base;
        w.rows += k.rows;
    }
    return w;
}

// Each cell's start in a fill's text pool.
std::vector<const char*> cellsOf(const DelimTexts& t) {
    std::vector<const char*> cells(t.length.size());
    const char* p = t.pool.data();
    for (size_t k = 0; k < cells.size(); p += t.length[k++]) cells[k] = p;
    return cells;
}

// The header record at or after the line: its fields, or fitted, the names as the loader takes
// them (delimHeaderFit) from one scan of the head rows, the line read on its own only where its
// field count differs from the rows' and no rule fits it (its fields past the rows' count).
void readHeader(const DelimText& t, int64_t line, bool fitted, CsvResult* res) {
    DelimScan s;
    if (fitted) {
        if (!delimScan(t, 0, CSV_HEAD_ROWS, &s)) throw std::bad_alloc();
        for (size_t r = 0; r < s.headLines.size(); ++r) {
            if (s.headLines[r] < line) continue;
            const auto b = s.head.begin() + std::ptrdiff_t(r * size_t(s.want));
            const int64_t fit =
                s.badLine ? 0 : delimHeaderFit(s.headFields.data() + r, int64_t(s.headFields.size() - r), s.want);
            if (fit < 0) { // padded to the rows' count: the names fall after the unnamed first column
                res->header.emplace_back();
                res->header.insert(res->header.end(), b, b + std::ptrdiff_t(s.want - 1));
                return;
            }
            if (s.headFields[r] == s.want) {
                res->header.assign(b, b + std::ptrdiff_t(s.want));
                return;
            }
            break;
        }
        s = DelimScan{};
    }
    if (!delimScan(t, line, 1, &s)) throw std::bad_alloc();
    for (size_t r = 0; r < s.headLines.size(); ++r)
        if (s.headLines[r] >= line) {
            const auto b = s.head.begin() + std::ptrdiff_t(r * size_t(s.want));
            res->header.assign(b, b + std::ptrdiff_t(s.want));
            return;
        }
}

void readData(const CsvRequest& req, const DelimText& t, CsvResult* res) {
    DelimScan s;
    DelimPlan all;
    if (!delimScan(t, 0, CSV_HEAD_ROWS, &s) || !delimPlan(t, req.skipLines + 1, 0, &all)) throw std::bad_alloc();
    const std::vector<OutColumn> cols = outputColumns(req, s.want);
    DelimColumns c;
    c.want = s.want;
    c.missing = {CSV_MISSING_TEXT};
    int64_t nstr = 0, nnum = 0;
    for (const OutColumn& o : cols) {
        c.want = std::max(c.want, o.source);
        c.field.push_back(o.source - 1);
        c.mode.push_back(o.kind == CSV_TO_MATRIX ? DelimColumn::Number : DelimColumn::Text);
        (o.kind == CSV_TO_STRINGS ? nstr : nnum)++;
    }
    res->lookupCols = int64_t(cols.size());
    res->lookup.assign(size_t(3 * cols.size()), 0);
    for (size_t k = 0, si = 0, ni = 0; k < cols.size(); ++k) {
        res->lookup[k] = double(cols[k].source);
        res->lookup[cols.size() + k] = cols[k].kind;
        res->lookup[2 * cols.size() + k] = double(cols[k].kind == CSV_TO_STRINGS ? ++si : ++ni);
    }
    const int64_t first = std::min(std::max<int64_t>(req.firstRow, 1) - 1, all.rows);
    const int64_t end = req.rowCount >= 0 && req.rowCount < all.rows - first ? first + req.rowCount : all.rows;
    if (s.openLine) // the record the text ends in is the last row
        addError(res, {CSVERR_OPEN_QUOTE, all.rows, 0, "Unterminated quote", "The file ends inside a quoted field"});
    const int64_t n = end - first;
    if (n == 0) return;
    if (nstr > CSV_CELLS_MAX / n || nnum > CSV_CELLS_MAX / n) {
        res->status = CSV_TOO_LARGE;
        return;
    }
    int64_t base = 0;
    const DelimPlan plan = windowOf(all, first, end, &base);
    std::vector<double> numbers(size_t(plan.rows * nnum));
    DelimTexts texts;
    DelimFaults faults;
    std::vector<int64_t> fields;
    if (!delimFill(t, plan, c, numbers.data(), &texts, &faults, &fields)) throw std::bad_alloc();
    // The number columns with faults, read again as texts to name each faulty cell.
    DelimColumns faulty = c;
    std::vector<size_t> faultyOut; // their places among the output columns
    faulty.field.clear();
    faulty.mode.clear();
    for (size_t k = 0, ni = 0; k < cols.size(); ++k)
        if (c.mode[k] == DelimColumn::Number && faults.count[ni++]) {
            faulty.field.push_back(c.field[k]);
            faulty.mode.push_back(DelimColumn::Text);
            faultyOut.push_back(k);
        }
    DelimTexts faultTexts;
    if (!faultyOut.empty() && !delimFill(t, plan, faulty, nullptr, &faultTexts)) throw std::bad_alloc();

    // Rows above the first one with the fields a row must have are titles: their counts are not
    // checked, as the loader does not check them.
    int64_t titles = 0;
    if (!all.chunks.empty() && all.chunks.front().rows) {
        DelimPlan head = all;
        head.chunks.resize(1);
        head.rows = head.chunks.front().rows;
        std::vector<int64_t> headFields;
        DelimTexts unused;
        if (!delimFill(t, head, DelimColumns{}, nullptr, &unused, nullptr, &headFields)) throw std::bad_alloc();
        while (titles < int64_t(headFields.size()) && headFields[size_t(titles)] != s.want) ++titles;
    }
    const int64_t from = first - base;
    res->stringRows = nstr ? n : 0;
    res->stringCols = nstr;
    res->matrixRows = nnum ? n : 0;
    res->matrixCols = nnum;
    const std::vector<const char*> cells = cellsOf(texts), faultCells = cellsOf(faultTexts);
    res->strings.reserve(size_t(n * nstr));
    for (int64_t k = from * nstr; k < (from + n) * nstr; ++k)
        res->strings.emplace_back(cells[size_t(k)], texts.length[size_t(k)] - 1);
    res->numbers.assign(numbers.begin() + std::ptrdiff_t(from * nnum), numbers.begin() + std::ptrdiff_t((from + n) * nnum));
    const size_t nf = faultyOut.size();
    for (int64_t r = from; r < from + n; ++r) {
        const int64_t row = base + r + 1, had = fields[size_t(r)];
        const bool checked = base + r >= titles;
        if (checked && had < s.want)
            addError(res, {CSVERR_SHORT_RECORD, row, had + 1, "Missing field",
                           "Row " + std::to_string(row) + " has " + std::to_string(had) + " fields"});
        else if (checked && had > s.want)
            addError(res, {CSVERR_LONG_RECORD, row, s.want + 1, "Extra field",
                           "Row " + std::to_string(row) + " has " + std::to_string(had) + " fields, not " +
                               std::to_string(s.want)});
        for (size_t j = 0; j < nf; ++j) {
            const size_t k = size_t(r) * nf + j;
            const std::string cell(faultCells[k], faultTexts.length[k] - 1);
            double x;
            if (!delimNumberCell(c, cell.data(), cell.size(), &x))
                addError(res, {CSVERR_NOT_A_NUMBER, row, cols[faultyOut[j]].source, "Not a number", "'" + cell + "'"});
        }
    }
}

} // namespace

CsvResult csvLoad(const CsvRequest& req) {
    CsvResult res;
    std::string text, why;
    uint64_t nul;
    try {
        if (!readWhole(req.path, &text, &nul, &why)) {
            res.status = CSV_CANNOT_OPEN;
            res.errors.push_back({CSVERR_FILE, 0, 0, "Cannot open file", req.path + ": " + why});
            return res;
        }
        uint64_t size = text.size();
        if (const std::string why = notPlainText(text.data(), nul, &size); !why.empty()) {
            res.status = CSV_NOT_TEXT;
            res.errors.push_back({CSVERR_FILE, 0, 0, "Not plain text", req.path + ": " + why});
            return res;
        }
        // lines of blanks at the end hold no row, as for the loader
        DelimText t{text.data(), delimTrailingBlanksCut(text.data(), size), req.delimiter, req.quote};
        std::string quoted; // the text with quotes inside fields made runs, where it has such quotes
        if (!delimQuotedFields(&t, &quoted)) throw std::bad_alloc();
        if (req.headerOnly) readHeader(t, req.skipLines + 1, req.headerFitted, &res);
        else readData(req, t, &res);
    } catch (const std::bad_alloc&) {
        res = CsvResult{};
        res.status = CSV_TOO_LARGE;
    }
    return res;
}
