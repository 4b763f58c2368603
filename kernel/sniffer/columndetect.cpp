// Column-type and header detection: numeric scores per column, the header vote, date and category
// columns. Not the dialect sniffer (csvsniffer.cpp).
#include "sniffer/columndetect.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>

#include "delimtext/delimread.h"
#include "sniffer/dateformats.h"
#include "sniffer/sniffblank.h"

namespace {

bool blankAfterTrim(const std::string& s) {
    for (char c : s)
        if (!sniffIsBlank(c)) return false;
    return true;
}

// Cell c of a row, empty past its end.
const std::string& cellOf(const SniffRow& row, size_t c) {
    static const std::string none;
    return c < row.size() ? row[c] : none;
}

size_t nonEmptyCells(const SniffRow& row) {
    size_t n = 0;
    for (const std::string& s : row) n += !s.empty();
    return n;
}

// The width most rows with more than one cell share; 0 when no row has two.
size_t commonWidth(const SniffTable& rows) {
    std::map<size_t, size_t> widths;
    for (const SniffRow& row : rows)
        if (size_t n = nonEmptyCells(row); n > 1) ++widths[n];
    size_t w = 0, most = 0;
    for (const auto& [width, count] : widths)
        if (count > most) w = width, most = count; // among equal counts the narrower
    return w;
}

// A word other tools write for a missing number.
bool isMissingWord(const std::string& c) {
    const std::vector<std::string>& words = delimMissingWords();
    return std::find(words.begin(), words.end(), c) != words.end();
}

// Numeric or String per column over rows [first, last); the missing-value text counts as a
// number, a word for a missing number (NA, N/A, ...) as neither.
std::vector<int32_t> scoreColumns(const SniffRow* first, const SniffRow* last, const std::string& missingText) {
    const StringCellType text;
    const NumericCellType number;
    std::vector<std::map<int32_t, int64_t>> scores; // per column: type -> score
    for (const SniffRow* row = first; row != last; ++row) {
        if (row->size() > scores.size()) scores.resize(row->size());
        for (size_t i = 0; i < row->size(); ++i) {
            auto& s = scores[i];
            s[COLTYPE_STRING] += 0;
            const std::string& c = (*row)[i];
            if (c.empty()) continue;
            if (c != missingText && isMissingWord(c)) continue;
            if (c == missingText) {
                s[COLTYPE_NUMERIC] += number.weight();
                continue;
            }
            if (number.test(c)) s[COLTYPE_NUMERIC] += number.weight();
            s[COLTYPE_STRING] += text.weight();
        }
    }
    std::vector<int32_t> types;
    for (auto& s : scores) types.push_back(s[COLTYPE_NUMERIC] > s[COLTYPE_STRING] ? COLTYPE_NUMERIC : COLTYPE_STRING);
    return types;
}

// The form of a text: each run of capitals, small letters or digits one mark (A, a, 9), other
// characters as they are; "John" is Aa, "name" a, "ABCD" A, "X12" A9.
std::string formOf(const std::string& text) {
    std::string f;
    for (char ch : text) {
        const char m = ch >= 'A' && ch <= 'Z' ? 'A' : ch >= 'a' && ch <= 'z' ? 'a' : ch >= '0' && ch <= '9' ? '9' : ch;
        if (f.empty() || f.back() != m || (m != 'A' && m != 'a' && m != '9')) f.push_back(m);
    }
    return f;
}

// Whether each cell of the header row is a text whose form no cell below it in its column has.
bool headerFormsDiffer(const SniffTable& rows, size_t header, size_t columns) {
    for (size_t c = 0; c < columns; ++c) {
        const std::string& h = cellOf(rows[header], c);
        if (blankAfterTrim(h)) return false;
        const std::string form = formOf(h);
        for (size_t r = header + 1; r < rows.size(); ++r)
            if (formOf(cellOf(rows[r], c)) == form) return false;
    }
    return true;
}

} // namespace

AbstractCellType::~AbstractCellType() = default;

bool NumericCellType::test(const std::string& text) const {
    const char* begin = text.c_str();
    const char* end = begin + text.size();
    char* stop = nullptr;
    (void)std::strtol(begin, &stop, 10);
    if (stop != begin && stop == end) return true;
    (void)std::strtod(begin, &stop);
    return stop != begin && stop == end;
}

bool DateCellType::test(const std::string& text) const { return !dateFormatOf(text).empty(); }

std::unique_ptr<AbstractCellType> makeCellType(int32_t type) {
    switch (type) {
    case COLTYPE_STRING:
    case COLTYPE_CATEGORY: return std::make_unique<StringCellType>();
    case COLTYPE_NUMERIC: return std::make_unique<NumericCellType>();
    case COLTYPE_DATE: return std::make_unique<DateCellType>();
    default: return nullptr;
    }
}

bool isCategorical(const std::vector<std::string>& values, const std::string& missingText) {
    std::set<std::string> distinct(values.begin(), values.end());
    distinct.erase(missingText);
    const size_t d = distinct.size();
    return d >= 1 && d <= size_t(CATEGORY_MAX) && double(d) / double(values.size()) <= CATEGORY_SHARE;
}

std::vector<int32_t> inferColumnTypes(const SniffTable& rows, const std::string& missingText) {
    return scoreColumns(rows.data(), rows.data() + rows.size(), missingText);
}

ImportHeaderColumnInfo detectHeader(const SniffTable& rows, const std::string& missingText, double tolerance) {
    ImportHeaderColumnInfo info(-1);
    if (rows.empty()) return info;
    const size_t w = rows.size() <= WIDTH_BY_FIRST_ROW ? rows[0].size() : commonWidth(rows);

    int64_t candidate = -1;
    for (size_t b = 0; rows.size() >= 2 && b + 1 < rows.size(); ++b) {
        size_t j = 0;
        for (const std::string& s : rows[b]) j += !blankAfterTrim(s);
        if (double(j) >= double(w) - tolerance) {
            candidate = int64_t(b);
            break;
        }
    }

    const std::vector<int32_t> types =
        scoreColumns(rows.data() + (candidate + 1), rows.data() + rows.size(), missingText);
    for (size_t c = 0; c < types.size(); ++c) info.setColumnType(int32_t(c), types[c]);
    info.setStartRow(int32_t(candidate + 1));
    if (candidate < 0) return info;
    if (types.empty()) {
        info.setStartRow(int32_t(candidate));
        return info;
    }

    const SniffRow& header = rows[size_t(candidate)];
    const SniffRow& data = rows[size_t(candidate) + 1];
    const std::vector<int32_t> headerTypes = scoreColumns(&header, &header + 1, missingText);
    int64_t score = 0;
    for (size_t c = 0; c < types.size(); ++c) {
        const std::string &h = cellOf(header, c), &d = cellOf(data, c);
        if (h.empty() && d.empty()) continue;
        if (types[c] == COLTYPE_NUMERIC) {
            const bool numericHeader = c < headerTypes.size() && headerTypes[c] == COLTYPE_NUMERIC;
            score += numericHeader ? -1 : 1;
        } else {
            score += h.size() == d.size() ? -1 : 1;
        }
    }
    // Text columns only: the first row is a header when its cells differ in form from every cell
    // of their columns below (name over John and Mary, code over ABCD).
    const bool allText = std::all_of(types.begin(), types.end(), [](int32_t t) { return t == COLTYPE_STRING; });
    if (score <= 0 && allText && headerFormsDiffer(rows, size_t(candidate), types.size())) score = 1;
    if (score > 0) {
        info.setHasHeader(true);
        info.setHeaderRow(int32_t(candidate));
    } else {
        info.setStartRow(int32_t(candidate));
    }
    return info;
}

ImportHeaderColumnInfo analyzeColumns(const SniffTable& rows, const std::string& missingText, double tolerance) {
    ImportHeaderColumnInfo info = detectHeader(rows, missingText, tolerance);
    if (rows.empty()) return info;
    for (size_t i = 0; i < rows[0].size(); ++i) {
        const int32_t type = info.columnType(int32_t(i));
        if (type != COLTYPE_STRING && type != COLTYPE_NUMERIC) continue;
        std::vector<std::string> values;
        values.reserve(rows.size());
        for (const SniffRow& row : rows) values.push_back(cellOf(row, i));
        if (std::string f = guessDateFormat(values, DATE_FORMAT_SHARE); !f.empty()) {
            info.setColumnType(int32_t(i), COLTYPE_DATE);
            info.setDateFormat(int32_t(i), f);
        } else if (type == COLTYPE_STRING && isCategorical(values, missingText)) {
            info.setColumnType(int32_t(i), COLTYPE_CATEGORY);
        }
    }
    return info;
}
