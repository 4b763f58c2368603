// The sniffer's tables that hosts show: the column kinds of an import and the data page with
// their names, and the date-format table. Not the detection that uses them (columndetect.h).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Column type codes of the import and the data page.
enum ColumnType : int32_t {
    COLTYPE_NONE = -1,
    COLTYPE_STRING = 0,
    COLTYPE_NUMERIC = 1,
    COLTYPE_CATEGORY = 2,
    COLTYPE_DATE = 3,
};

// "String", "Numeric", "Category", "Date"; empty for any other code.
std::string columnTypeName(int32_t type);

constexpr int DATE_FORMAT_ROWS = 42;

// The (pattern, format) rows in table order; a copy.
std::vector<std::pair<std::string, std::string>> dateFormatTable();
