// The delimited-text reader: the companion library's loader dlcsvload, resolved from the home
// folder at each read, called for the header and for the data; its blocks become the results.
// Not the loader (companion/) nor the sniffer that finds the dialect.
#pragma once

#include "import/abstractimportreader.h"
#include "engine/orveximport.h"

struct CSVDialect;

class CSVReader : public AbstractImportReader
{
public:
    using AbstractImportReader::AbstractImportReader;
    ~CSVReader() override;

    static bool isLoaderAvailable();
    // The header line's fields, or with loaderNames the names as loadd takes them from a header it
    // finds itself (CSV_LOAD_HEADER_FITTED), and the data in range.
    bool read(const ImportHeaderColumnInfo& info, const CSVDialect& dialect, RowRange range, bool loaderNames = false);
    // The file's first count lines, line ends kept, as a count x 1 string array; null when the
    // file cannot be opened or holds no line.
    SymbolData* readRawLines(int count) const;
    void clearResults() override;

    SymbolData* errorCodes() const { return errorCodes_; }
    SymbolData* errorMessages() const { return errorMessages_; }
    SymbolData* lookup() const { return lookup_; }

private:
    SymbolData* errorCodes_ = nullptr;
    SymbolData* errorMessages_ = nullptr;
    SymbolData* lookup_ = nullptr;
};
