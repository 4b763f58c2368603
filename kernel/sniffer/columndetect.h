// Column-type and header detection over a table of text cells: cell types, categorical columns,
// the header row and the first data row; what hosts call of it is declared in engine/orveximport.h.
// Not the date-format table (dateformats.h).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/orveximport.h" // the column information, SniffTable, isCategorical and detectHeader

constexpr double CATEGORY_SHARE = 0.2;   // distinct texts per value of a categorical column, at most
constexpr int32_t CATEGORY_MAX = 50;     // distinct texts of a categorical column, at most
constexpr size_t WIDTH_BY_FIRST_ROW = 50; // up to this many rows the first row gives the width

class AbstractCellType {
public:
    AbstractCellType(int32_t type, int32_t weight) : type_(type), weight_(weight) {}
    virtual ~AbstractCellType();
    virtual bool matches(const std::string& text) const { return test(text); }
    virtual bool test(const std::string& text) const = 0;
    int32_t type() const { return type_; }
    int32_t weight() const { return weight_; }

private:
    int32_t type_;
    int32_t weight_;
};

class StringCellType : public AbstractCellType {
public:
    StringCellType() : AbstractCellType(COLTYPE_STRING, 1) {}
    bool test(const std::string&) const override { return true; }
};

// The whole text is an integer (strtol) or else a floating-point number (strtod).
class NumericCellType : public AbstractCellType {
public:
    NumericCellType() : AbstractCellType(COLTYPE_NUMERIC, 4) {}
    bool test(const std::string& text) const override;
};

class DateCellType : public AbstractCellType {
public:
    DateCellType() : AbstractCellType(COLTYPE_DATE, 3) {}
    bool test(const std::string& text) const override;
};

// The cell type of a column type code (String for Category); null for any other code.
std::unique_ptr<AbstractCellType> makeCellType(int32_t type);

// COLTYPE_NUMERIC or COLTYPE_STRING per column, as wide as the widest row.
std::vector<int32_t> inferColumnTypes(const SniffTable& rows, const std::string& missingText);
// detectHeader's result with Date and Category columns added.
ImportHeaderColumnInfo analyzeColumns(const SniffTable& rows, const std::string& missingText, double tolerance);
