// The companion library's CSV loader: records, row and column selection, numbers and the error
// table. Not the 29-argument entry point (dlcsvload.cpp).
#include "csvload.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "rsbridge/textblock.h"

namespace {

// Cells of one load: each block is at most this many elements (8 bytes each for numbers), so a
// hostile row or column count cannot ask for more than a few gigabytes.
constexpr int64_t CSV_CELLS_MAX = int64_t(1) << 28;
// Error rows kept: enough to show what is wrong, few enough for the preview's message.
constexpr size_t CSV_ERRORS_MAX = 1000;

bool readWhole(const std::string& path, std::string* text, std::string* why) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        *why = std::strerror(errno);
        return false;
    }
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text->append(buf, n);
    const bool bad = std::ferror(f) != 0;
    std::fclose(f);
    if (bad) *why = "read error";
    return !bad;
}

bool blankRecord(const std::vector<std::string>& r) { return r.size() == 1 && r[0].empty(); }

void addError(CsvResult* res, CsvError e) {
    if (res->errors.size() < CSV_ERRORS_MAX) res->errors.push_back(std::move(e));
    if (res->status == CSV_OK) res->status = CSV_CELL_ERRORS;
}

std::string trimmed(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
    return s.substr(b, e - b);
}

// A field as a number: empty is missing; text that is not one whole number is missing and false.
bool fieldNumber(const std::string& field, double* out) {
    const std::string t = trimmed(field);
    *out = textblockMissing();
    if (t.empty()) return true;
    const char* b = t.data();
    if (*b == '+') ++b;
    double d = 0;
    const auto [end, ec] = std::from_chars(b, t.data() + t.size(), d);
    if (ec != std::errc() || end != t.data() + t.size()) return false;
    *out = d;
    return true;
}

// The output columns: the source column of each and the block it goes to.
struct OutColumn {
    int64_t source; // 1-based
    CsvBlockKind kind;
};

std::vector<OutColumn> outputColumns(const CsvRequest& req, int64_t widest) {
    std::vector<OutColumn> out;
    const CsvBlockKind whole = req.importType == 0 ? CSV_TO_STRINGS : CSV_TO_MATRIX;
    if (!req.columnsKnown) {
        for (int64_t c = 1; c <= widest; ++c) out.push_back({c, whole});
        return out;
    }
    for (int64_t c : req.stringColumns) out.push_back({c, CSV_TO_STRINGS});
    for (int64_t c : req.numericColumns) out.push_back({c, req.importType == 0 ? CSV_TO_STRINGS : CSV_TO_MATRIX});
    std::stable_sort(out.begin(), out.end(), [](const OutColumn& a, const OutColumn& b) { return a.source < b.source; });
    return out;
}

// Fills the blocks from the selected records.
void fillBlocks(const std::vector<const std::vector<std::string>*>& rows, int64_t firstRow,
                const std::vector<OutColumn>& cols, CsvResult* res) {
    const int64_t n = int64_t(rows.size());
    int64_t nstr = 0, nnum = 0;
    for (const OutColumn& c : cols) (c.kind == CSV_TO_STRINGS ? nstr : nnum)++;
    if (n > 0 && (nstr > CSV_CELLS_MAX / n || nnum > CSV_CELLS_MAX / n)) {
        res->status = CSV_TOO_LARGE;
        return;
    }
    res->lookupCols = int64_t(cols.size());
    res->lookup.assign(size_t(3 * cols.size()), 0);
    int64_t si = 0, ni = 0;
    for (size_t k = 0; k < cols.size(); ++k) {
        res->lookup[k] = double(cols[k].source);
        res->lookup[cols.size() + k] = cols[k].kind;
        res->lookup[2 * cols.size() + k] = double(cols[k].kind == CSV_TO_STRINGS ? ++si : ++ni);
    }
    if (n == 0) return;
    res->stringRows = nstr ? n : 0;
    res->stringCols = nstr;
    res->matrixRows = nnum ? n : 0;
    res->matrixCols = nnum;
    res->strings.reserve(size_t(n * nstr));
    res->numbers.reserve(size_t(n * nnum));
    for (int64_t r = 0; r < n; ++r) {
        const std::vector<std::string>& rec = *rows[size_t(r)];
        const int64_t row = firstRow + r;
        bool shortNoted = false;
        for (const OutColumn& c : cols) {
            const bool present = c.source <= int64_t(rec.size());
            if (!present && !shortNoted) {
                shortNoted = true;
                addError(res, {CSVERR_SHORT_RECORD, row, c.source, "Missing field",
                               "Row " + std::to_string(row) + " has " + std::to_string(rec.size()) + " fields"});
            }
            const std::string empty;
            const std::string& field = present ? rec[size_t(c.source - 1)] : empty;
            if (c.kind == CSV_TO_STRINGS) {
                res->strings.push_back(field);
                continue;
            }
            double d;
            if (!fieldNumber(field, &d))
                addError(res, {CSVERR_NOT_A_NUMBER, row, c.source, "Not a number", "'" + field + "'"});
            res->numbers.push_back(d);
        }
    }
}

} // namespace

std::vector<std::vector<std::string>> csvRecords(const std::string& text, char delimiter, char quote,
                                                 bool* openQuote) {
    std::vector<std::vector<std::string>> records;
    std::vector<std::string> rec;
    std::string field;
    bool inQuotes = false;
    size_t i = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0; // a UTF-8 byte-order mark
    const auto endRecord = [&] {
        rec.push_back(std::move(field));
        field.clear();
        records.push_back(std::move(rec));
        rec.clear();
    };
    for (; i < text.size(); ++i) {
        const char ch = text[i];
        if (inQuotes) {
            if (ch != quote) field += ch;
            else if (i + 1 < text.size() && text[i + 1] == quote) field += text[++i];
            else inQuotes = false;
        } else if (quote && ch == quote) {
            inQuotes = true;
        } else if (ch == delimiter) {
            rec.push_back(std::move(field));
            field.clear();
        } else if (ch == '\n' || ch == '\r') {
            if (ch == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            endRecord();
        } else {
            field += ch;
        }
    }
    if (!field.empty() || !rec.empty() || inQuotes) endRecord();
    *openQuote = inQuotes;
    return records;
}

CsvResult csvLoad(const CsvRequest& req) {
    CsvResult res;
    std::string text, why;
    if (!readWhole(req.path, &text, &why)) {
        res.status = CSV_CANNOT_OPEN;
        res.errors.push_back({CSVERR_FILE, 0, 0, "Cannot open file", req.path + ": " + why});
        return res;
    }
    bool openQuote = false;
    const std::vector<std::vector<std::string>> records = csvRecords(text, req.delimiter, req.quote, &openQuote);
    text.clear();
    if (openQuote)
        addError(&res, {CSVERR_OPEN_QUOTE, int64_t(records.size()), 0, "Unterminated quote",
                        "The file ends inside a quoted field"});
    std::vector<const std::vector<std::string>*> rows;
    for (size_t r = size_t(std::min<int64_t>(req.skipLines, int64_t(records.size()))); r < records.size(); ++r)
        if (!blankRecord(records[r])) rows.push_back(&records[r]);
    if (req.headerOnly) {
        if (!rows.empty()) res.header = *rows.front();
        return res;
    }
    const size_t first = size_t(std::min<int64_t>(std::max<int64_t>(req.firstRow, 1) - 1, int64_t(rows.size())));
    size_t end = rows.size();
    if (req.rowCount >= 0 && uint64_t(req.rowCount) < end - first) end = first + size_t(req.rowCount);
    std::vector<const std::vector<std::string>*> picked(rows.begin() + std::ptrdiff_t(first),
                                                        rows.begin() + std::ptrdiff_t(end));
    int64_t widest = 0;
    for (const auto* r : picked) widest = std::max<int64_t>(widest, int64_t(r->size()));
    fillBlocks(picked, int64_t(first) + 1, outputColumns(req, widest), &res);
    return res;
}
