// Column information of a sniffed table: the column types, and the header and data rows with the
// date formats of an import. Not the detection that fills them (columndetect.h).
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "sniffer/sniftables.h"

class HeaderColumnInfo {
public:
    virtual ~HeaderColumnInfo();

    void setColumnType(int32_t column, int32_t type);
    int32_t columnType(int32_t column) const; // COLTYPE_NONE when the column has none
    int32_t columnCount() const;              // columns that have a type
    std::vector<int32_t> columnTypes() const; // columnType(c) for c below columnCount()
    bool isEmpty() const;
    bool hasType(int32_t type) const;
    std::vector<int32_t> columnsOfType(int32_t type) const;
    std::vector<int32_t> columnsOfTypes(const std::vector<int32_t>& types) const;
    void replaceType(int32_t from, int32_t to);
    void resetTypes(int32_t count, int32_t type);
    void clearTypes();
    void swapTypes(HeaderColumnInfo& other);

private:
    std::unordered_map<int32_t, int32_t> types_;
};

class ImportHeaderColumnInfo : public HeaderColumnInfo {
public:
    explicit ImportHeaderColumnInfo(int32_t importKind = -1) : importKind_(importKind) {}
    ~ImportHeaderColumnInfo() override;

    int32_t importKind() const { return importKind_; }
    void setImportKind(int32_t k) { importKind_ = k; }
    bool hasHeader() const { return hasHeader_; }
    void setHasHeader(bool b) { hasHeader_ = b; }
    int32_t headerRow() const { return headerRow_; }
    void setHeaderRow(int32_t r) { headerRow_ = r; }
    int32_t startRow() const { return startRow_; }
    void setStartRow(int32_t r) { startRow_ = r; }
    int32_t endRow() const { return endRow_; }
    void setEndRow(int32_t r) { endRow_ = r; }
    std::string dateFormat(int32_t column) const; // empty when the column has none
    void setDateFormat(int32_t column, const std::string& format);
    // Removes every type and date format; the row fields stay.
    virtual void clear();

private:
    int32_t importKind_;
    bool hasHeader_ = false;
    int32_t headerRow_ = -1;
    int32_t startRow_ = 0;
    int32_t endRow_ = -1;
    std::unordered_map<int32_t, std::string> dateFormats_;
};
