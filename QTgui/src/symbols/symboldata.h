// The desktop's record of one interpreter value (a symbol, a member, an import table): its type,
// shape and elements read in place through the embedding interface, a sparse matrix expanded
// into triplets, dataframe column metadata, and the element texts of every data view.
// Not a copy of the value: a record over a symbol is valid only while the interpreter is idle.
#pragma once

#include <QHash>
#include "engine/orvexhost.h"
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <cstdint>

struct ValueCell;
struct WorkspaceHandle;
struct uidebugSession;

// Where records come from: the debugger session that finds symbols and the main workspace that
// holds the missing-value text and the column metadata. Both belong to the caller.
struct SymbolContext {
    uidebugSession* session = nullptr;
    WorkspaceHandle* workspace = nullptr;
};

// Type codes that the record tells apart: the interpreter's, and two of its own.
enum SymbolTypeCode : uint32_t {
    SymKeyword = 5, SymMatrix = 6, SymProc = 8, SymFn = 9, SymString = 13, SymStringArray = 15,
    SymScalar = 16, SymArray = 17, SymStruct = 19, SymStructPointer = 23, SymSparse = 38,
    SymStructDefinition = 40, SymNothing = 99, SymEmpty = 200,
};

// Cell format codes: 0 and 3 compact, 1 decimal, 2 scientific, 4 the element's eight bytes as
// characters, 5 the raw value.
enum CellFormat { FormatDefault = 0, FormatDecimal = 1, FormatScientific = 2, FormatCompact = 3,
                  FormatCharacters = 4, FormatRaw = 5 };

// One column's metadata as the embedding interface reports it; the empty view has kind -1.
class ColumnMetadataRef
{
public:
    ColumnMetadataRef() = default;
    bool isValid() const { return id_ != 0; }
    // Column + 1 of the record the view was read from; 0 for the empty view.
    uint32_t id() const { return id_; }
    QString name() const { return name_; }
    int kind() const { return kind_; }
    QString dateFormat() const { return kind_ == 3 ? dateFormat_ : QString(); }
    // Read from the value on each call: the text of key (the number when it has none) in constant
    // time, and the whole table in one pass. Valid while the record's cell is.
    QString labelText(int key) const;
    QHash<int, QString> labels() const;

private:
    friend class SymbolData;
    uint32_t id_ = 0;
    QString name_;
    int kind_ = -1;
    QString dateFormat_;
    WorkspaceHandle* workspace_ = nullptr;
    ValueCell* cell_ = nullptr;
};

// The metadata of every column of a dataframe, in column order.
class ColumnMetainfoRef
{
public:
    bool isValid() const { return !columns_.isEmpty(); }
    bool hasColumnName(const QString& text) const;
    QStringList columnNames() const;
    int columnCount() const { return int(columns_.size()); }
    ColumnMetadataRef column(int i) const { return i >= 0 && i < columns_.size() ? columns_[i] : ColumnMetadataRef(); }

private:
    friend class SymbolData;
    QVector<ColumnMetadataRef> columns_;
};

class SymbolData
{
public:
    // A symbol or member cell handed out by the interface; borrowed.
    SymbolData(const QString& name, ValueCell* cell, bool local, bool scalarInSlot, const SymbolContext& context);
    ~SymbolData();
    SymbolData(const SymbolData&) = delete;
    SymbolData& operator=(const SymbolData&) = delete;

    // A new owning record over rows x cols of data from ORVEX_Malloc, of type 6 (matrix) or 15
    // (string array: the pair table {offset, length with terminator}, then the characters).
    static SymbolData* fromArray(const QString& name, void* data, int64_t rows, int64_t cols, uint32_t type,
                                 const SymbolContext& context);

    // The outcome of turning an edited text into an element's eight bytes.
    enum class Encoded { Store, Rejected, Ignored };
    Encoded encodeValue(const QVariant& value, int format, uint64_t* bits) const;

    QVariant cellValue(int64_t row, int64_t column, int format, int precision, int64_t planeOffset) const;
    bool setData(const QVariant& value, int64_t row, int64_t column, int format, int64_t planeOffset);
    // The element's eight bytes, or false for a position outside the value.
    bool elementBits(int64_t row, int64_t column, int64_t planeOffset, uint64_t* bits) const;
    // The shown cell's double in the block (the imaginary part for a complex one's second
    // column); null beyond the block.
    const double* elementAddress(int64_t row, int64_t column, int64_t planeOffset) const;
    bool setElementBits(int64_t row, int64_t column, int64_t planeOffset, uint64_t bits);
    // A sum over the elements of a term of each element's place and eight bytes: two readings
    // differ when an element was written between them (but for a collision of 64 bits). A write
    // of one element moves it by elementTerm(place, new) - elementTerm(place, old).
    uint64_t elementsFingerprint() const;
    static uint64_t elementTerm(int64_t place, uint64_t bits);
    // The place of a shown cell's element among those the fingerprint reads; -1 beyond the block.
    int64_t elementPlace(int64_t row, int64_t column, int64_t planeOffset) const;

    // The code of text among the labels of a string column of a dataframe, added as a new label
    // when it is none; false when the column takes no new text, another thread holds the workspace
    // (nothing waits for it) or memory runs out.
    bool labelCode(int64_t column, const QString& text, int32_t* code);

    QString valueSummary() const;
    QString headerText(int section, Qt::Orientation orientation) const;
    QString toolTipHtml() const;
    QString missingText() const;

    bool isString() const { return type == SymString || type == SymStringArray; }
    bool hasData() const { return data != nullptr; }
    int64_t columnCount(bool splitComplex) const { return splitComplex && complex ? 2 * cols : cols; }
    // Orders of an N-dimensional array, slowest first; empty for other values.
    QVector<int64_t> orders() const { return orders_; }
    ColumnMetainfoRef metainfoRef() const { return metainfo_; }
    ColumnMetadataRef columnMetadata(int column) const { return metainfo_.column(column); }
    const SymbolContext& context() const { return context_; }
    // Whether other is a record over the same block of the same type, shape and column metadata:
    // then the table stays as it is and only its shown cells are read again (the elements may have
    // been written in place). False for a sparse matrix and a string, whose records hold no block.
    bool sameValueAs(const SymbolData& other) const;

    QString name;
    uint32_t type = SymNothing;
    void* data = nullptr;      // non-null while the record holds data
    double* real = nullptr;    // the first element shown
    double* imag = nullptr;    // equals real for real values
    int64_t elements = 0;      // elements reachable from real (the plane offset included)
    int64_t rows = 0;
    int64_t cols = 0;
    int64_t sourceRows = 0;
    int64_t sourceCols = 0;
    int32_t ndims = 0;
    bool complex = false;
    bool local = false;
    bool empty = false;
    bool ownsData = false;
    bool dataframe = false;
    ValueCell* cell = nullptr;
    // A debugger local: the source file and procedure of its stack frame (empty for globals).
    QString frameFile;
    QString frameProcedure;

private:
    SymbolData(const QString& name, const SymbolContext& context);
    void assign(bool scalarInSlot);
    void assignNumbers(bool scalarInSlot);
    void assignSparse();
    void readMetainfo();
    ColumnMetadataRef readColumnMetadata(int64_t column) const;
    QVariant numberText(double x, int column, int format, int precision) const;
    QVariant stringText(int64_t row, int64_t column, int format) const;
    QByteArray stringBytes(int64_t index, bool* ok) const;

    SymbolContext context_;
    QVector<int64_t> orders_;
    ColumnMetainfoRef metainfo_;
};

// The four texts of a symbol row: name, type, dimensions, scope.
struct SymbolRowTexts {
    QString name, type, dimensions, scope;
};

SymbolRowTexts symbolRowTexts(const SymbolData* record);
// The symbol of path ("a.b", "a->b", "s[2,1].x") among the workspace's globals; null when none.
SymbolData* openSymbolByName(const SymbolContext& context, const QString& path);
QStringList symbolSummary(const SymbolData* record);
QStringList symbolSummaryByName(const SymbolContext& context, const QString& path);
bool isStructType(uint32_t type);
QString symbolTypeName(uint32_t type);
QString sanitizeColumnName(const QString& text);
QString makeIdentifier(const QString& text);
