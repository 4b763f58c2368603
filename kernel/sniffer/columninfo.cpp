// Column information of a sniffed table: the type map and the import's rows and date formats.
// Not the detection (columndetect.cpp).
#include "sniffer/columninfo.h"

#include <algorithm>
#include <map>

// Keeps a sparse map from column index to type code and, for imports, a second one from column to
// date format. Types are set singly or in bulk, then read by column, by type or as a list. The two
// maps are independent: changing a column's type leaves its date format in place.
std::string columnTypeName(int32_t type) {
    static const std::map<int32_t, std::string> names = {
        {COLTYPE_STRING, "String"}, {COLTYPE_NUMERIC, "Numeric"}, {COLTYPE_CATEGORY, "Category"}, {COLTYPE_DATE, "Date"}};
    auto it = names.find(type);
    return it == names.end() ? std::string() : it->second;
}

HeaderColumnInfo::~HeaderColumnInfo() = default;

void HeaderColumnInfo::setColumnType(int32_t column, int32_t type) { types_[column] = type; }

int32_t HeaderColumnInfo::columnType(int32_t column) const {
    // A lookup by find adds no entry, so asking for an unset column leaves columnCount unchanged.
    auto it = types_.find(column);
    return it == types_.end() ? COLTYPE_NONE : it->second;
}

int32_t HeaderColumnInfo::columnCount() const { return int32_t(types_.size()); }

std::vector<int32_t> HeaderColumnInfo::columnTypes() const {
    std::vector<int32_t> out;
    // Relies on columns numbered from 0 without gaps, since the count is the number of entries:
    // with only 0 and 2 set, it reads 0 and 1.
    for (int32_t c = 0; c < columnCount(); ++c) out.push_back(columnType(c));
    return out;
}

bool HeaderColumnInfo::isEmpty() const { return types_.empty(); }

bool HeaderColumnInfo::hasType(int32_t type) const {
    return std::any_of(types_.begin(), types_.end(), [type](const auto& e) { return e.second == type; });
}

std::vector<int32_t> HeaderColumnInfo::columnsOfType(int32_t type) const { return columnsOfTypes({type}); }

std::vector<int32_t> HeaderColumnInfo::columnsOfTypes(const std::vector<int32_t>& types) const {
    std::vector<int32_t> out;
    for (const auto& [column, type] : types_)
        if (std::find(types.begin(), types.end(), type) != types.end()) out.push_back(column);
    // Makes the result ascending whatever order the map iterates in.
    std::sort(out.begin(), out.end());
    return out;
}

void HeaderColumnInfo::replaceType(int32_t from, int32_t to) {
    for (auto& e : types_)
        if (e.second == from) e.second = to;
}

void HeaderColumnInfo::resetTypes(int32_t count, int32_t type) {
    // Without this, columns from count upwards would keep their old types.
    types_.clear();
    for (int32_t c = 0; c < count; ++c) types_[c] = type;
}

void HeaderColumnInfo::clearTypes() { types_.clear(); }

// Date formats stay with their own object.
void HeaderColumnInfo::swapTypes(HeaderColumnInfo& other) { types_.swap(other.types_); }

ImportHeaderColumnInfo::~ImportHeaderColumnInfo() = default;

std::string ImportHeaderColumnInfo::dateFormat(int32_t column) const {
    auto it = dateFormats_.find(column);
    return it == dateFormats_.end() ? std::string() : it->second;
}

void ImportHeaderColumnInfo::setDateFormat(int32_t column, const std::string& format) { dateFormats_[column] = format; }

void ImportHeaderColumnInfo::clear() {
    clearTypes();
    dateFormats_.clear();
}
