// Filling a record from a value cell, its element texts, headers, summary and tool tip, and the
// writer of one element. Not the lookups of the debugger back end that hand the cells out.
#include "symbols/symboldata.h"
#include "common/guiutils.h"

#include <QDateTime>
#include <QMessageBox>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "engine/orvexhost.h"
#include "preferences/preferencesdata.h"
#include "symbols/symboldates.h"

namespace {

// Fills a record from a value cell and converts its elements to text and back. assign sorts the
// cell by type, with assignNumbers, assignSparse and readMetainfo doing the parts. For display,
// cellValue leads to numberText or stringText; for an edit, setData leads through encodeValue to
// setElementBits. Single numbers are located by elementAddress, which holds the bounds checks for
// reading and writing. Apart from sparse tables and blocks given to fromArray, the record frees no
// data, and it keeps using the cell after construction, so the cell must outlive it.
constexpr int ORVEX_MAJOR = 25;         // the major version in message titles
constexpr int SUMMARY_TEXT_MAX = 1024;  // characters of a string shown in summaries and tool tips
constexpr int TOOLTIP_CELLS = 20;       // rows and columns of the tool tip's preview
constexpr int TEXT_BUF = 1024;          // names, labels and formats read from the interface
constexpr int MISSING_TEXT_BUF = 16;    // the msym text is at most eight characters
// As a double this is a NaN. It is kept as an integer and copied as bytes, so that no
// floating-point operation can alter its payload.
constexpr uint64_t MISSING_BITS = 0x7FFFFFFF00000000ull;

QString interpreterText(const char* text) { return PreferencesData::instance().toUnicode(text); }

// 0 with the text of read (which fills buffer, size, length), or the read's error.
template <class Read>
QByteArray readText(Read read, bool* ok)
{
    char buffer[TEXT_BUF];
    int64_t length = 0;
    *ok = read(buffer, int64_t(TEXT_BUF), &length) == 0;
    if (!*ok) return QByteArray();
    // The length leaves out the terminator: 1023 bytes still fit, while 1024 or more need the
    // second read. The first read must therefore report the full length even when the buffer is
    // too small.
    if (length < TEXT_BUF) return QByteArray(buffer, int(length));
    QByteArray whole(int(length) + 1, '\0'); // longer than the buffer: read again in full
    *ok = read(whole.data(), int64_t(whole.size()), &length) == 0;
    // Removes the byte that was reserved for the terminator.
    whole.chop(1);
    return whole;
}

// Halves go up, also below zero: 2.5 gives 3 and -2.5 gives -2. The number must be finite and
// within the range of int64_t.
int64_t roundHalfUp(double x) { return int64_t(std::floor(x + 0.5)); }

// The sign of the class is the sign shown. A class without a name gives a null string.
QString specialText(int32_t cls)
{
    switch (cls) {
    case 5: return QStringLiteral("+NAN");
    case -5: return QStringLiteral("-NAN");
    case 7: return QStringLiteral("+INF");
    case -7: return QStringLiteral("-INF");
    case 9: return QStringLiteral("+DEN");
    case -9: return QStringLiteral("-DEN");
    default: return QString();
    }
}

// The number in the message tells which buffer failed: 1 is the table the record keeps, 2 the
// scratch space for the engine's columns.
void outOfMemory(int which)
{
    QMessageBox::critical(dialogParent(), QStringLiteral("ORVEX %1").arg(ORVEX_MAJOR),
                          QStringLiteral("Out of memory trying to open sparse matrix (%1)").arg(which),
                          QMessageBox::Ok);
}

} // namespace

QString ColumnMetadataRef::labelText(int key) const
{
    // Only columns of kind 0 and 2 are asked for labels; numberText makes the same distinction.
    if (kind_ != 0 && kind_ != 2) return QString();
    bool ok = false;
    // id_ counts from 1 and the engine's columns from 0, so id 3 asks for column 2.
    const QByteArray label = readText([&](char* b, int64_t s, int64_t* l) {
        return ORVEX_ValueColumnLabelOf(workspace_, cell_, int64_t(id_) - 1, key, b, s, l); }, &ok);
    // A key without a readable label is shown as its number.
    return ok ? interpreterText(label.constData()) : QString::number(key);
}

QHash<int, QString> ColumnMetadataRef::labels() const
{
    QHash<int, QString> labels;
    if (kind_ != 0 && kind_ != 2) return labels;
    // The callback captures nothing, so the hash reaches it through the context pointer. A code
    // reported twice keeps its last text.
    auto each = [](void* context, int32_t code, const char* text) {
        static_cast<QHash<int, QString>*>(context)->insert(code, interpreterText(text));
    };
    ORVEX_ValueColumnLabels(workspace_, cell_, int64_t(id_) - 1, each, &labels);
    return labels;
}

bool ColumnMetainfoRef::hasColumnName(const QString& text) const
{
    for (const ColumnMetadataRef& c : columns_)
        if (c.isValid() && c.name() == text) return true;
    return false;
}

// Unreadable columns are left out, so a position in this list need not be the column's number.
QStringList ColumnMetainfoRef::columnNames() const
{
    QStringList names;
    for (const ColumnMetadataRef& c : columns_)
        if (c.isValid()) names << c.name();
    return names;
}

SymbolData::SymbolData(const QString& name, const SymbolContext& context) : name(name), context_(context) {}

SymbolData::SymbolData(const QString& name, ValueCell* cell, bool local, bool scalarInSlot,
                       const SymbolContext& context)
    : name(name), local(local), cell(cell), context_(context)
{
    assign(scalarInSlot);
}

SymbolData::~SymbolData()
{
    // A sparse record has a triplet table of its own although ownsData stays false, so the type is
    // tested as well.
    if (ownsData || type == SymSparse) ORVEX_Free(data);
}

// Takes over the block, which must come from ORVEX_Malloc. Only a matrix gets its number pointers
// set; other types are read through data.
SymbolData* SymbolData::fromArray(const QString& name, void* data, int64_t rows, int64_t cols, uint32_t type,
                                  const SymbolContext& context)
{
    auto* r = new SymbolData(name, context);
    r->type = type;
    r->ownsData = true;
    r->data = data;
    r->rows = r->sourceRows = rows;
    r->cols = r->sourceCols = cols;
    if (type == SymMatrix) {
        r->real = r->imag = static_cast<double*>(data);
        r->elements = rows * cols;
    }
    return r;
}

void SymbolData::assign(bool scalarInSlot)
{
    int32_t t = 0;
    if (!cell || ORVEX_ValueType(cell, &t) != 0) return;
    // Code is no value: type stays 0, for which cellValue gives nothing.
    if (t == SymProc || t == SymFn || t == SymKeyword) return;
    ORVEX_ValueShape_s shape{};
    ORVEX_ValueGetShape(cell, &shape);
    type = uint32_t(t);
    // The source shape is kept apart, because rows and cols are changed below to what the table
    // shows, for example for arrays and sparse matrices.
    rows = sourceRows = shape.rows;
    cols = sourceCols = shape.cols;
    // A structure has no elements of its own to show, so its data pointer stays unset.
    if (isStructType(type)) return;
    complex = shape.complex != 0;
    empty = shape.empty != 0 && type != SymString; // "" is a string, not an empty value
    dataframe = shape.dataframe != 0;
    if (empty) type = SymEmpty;
    if (type == SymScalar || type == SymMatrix || type == SymArray || scalarInSlot) {
        assignNumbers(scalarInSlot);
    } else if (type == SymString) {
        // For strings, data is the cell itself and mainly says that there is a value; stringBytes
        // fetches the text when it is needed.
        data = cell;
        rows = cols = 1;
    } else if (type == SymStringArray) {
        data = cell;
    } else if (type == SymSparse) {
        assignSparse();
    }
    // Runs last because it needs the final type and column count. An empty data frame has become
    // SymEmpty by now and gets no column descriptions.
    if (type == SymMatrix && dataframe) readMetainfo();
}

void SymbolData::assignNumbers(bool scalarInSlot)
{
    if (scalarInSlot || type == SymScalar) {
        type = SymScalar;
        rows = cols = 1;
    }
    if (type == SymEmpty) return;
    double* re = nullptr;
    double* im = nullptr;
    int64_t n = 0;
    // On failure the pointers stay null; the summary then says uninitialized and elementAddress
    // refuses every cell.
    if (ORVEX_ValueElements(cell, scalarInSlot ? 1 : 0, &re, &im, &n) != 0 || n == 0) return;
    data = real = re;
    imag = im;
    elements = n;
    if (type != SymArray) return;
    // For an array the cell's row count is its number of dimensions.
    ndims = int32_t(sourceRows);
    orders_.resize(ndims);
    if (ndims <= 0 || ORVEX_ValueOrders(cell, orders_.data(), ndims) != 0) {
        // Without the orders the elements cannot be placed in rows and columns, so the pointers
        // are withdrawn.
        data = real = imag = nullptr;
        return;
    }
    // The table shows one plane, made of the last two dimensions. Orders 2, 3, 4 give 3 rows and 4
    // columns; the second plane starts at planeOffset 12 of 24 elements.
    rows = ndims > 1 ? orders_[ndims - 2] : 1;
    cols = orders_[ndims - 1];
}

void SymbolData::assignSparse()
{
    uint64_t n = 0;
    if (ORVEX_ValueSparseCount(cell, &n) != 0 || n == 0) return;
    // A row of the table holds the value, its row and its column; a complex value takes two
    // columns.
    const int k = complex ? 4 : 3;
    // Bounds n * k * 8 by division, so that the size computed for the allocation cannot overflow.
    if (n > uint64_t(std::numeric_limits<int64_t>::max()) / 8 / uint64_t(k)) return outOfMemory(1);
    auto* dense = static_cast<double*>(ORVEX_Malloc(size_t(n) * k * sizeof(double)));
    if (!dense) return outOfMemory(1);
    double* scratch = new (std::nothrow) double[size_t(n) * k];
    if (!scratch) {
        ORVEX_Free(dense);
        return outOfMemory(2);
    }
    const int valueColumns = k - 2;
    // The engine fills whole columns: the values first, then the rows, then the columns. For 5
    // real entries these start at 0, 5 and 10 in scratch.
    const ORVEX_SparseTriplets_s out{n, scratch, scratch + valueColumns * n, scratch + (valueColumns + 1) * n};
    if (ORVEX_ValueSparseTriplets(cell, &out) != 0) {
        delete[] scratch;
        ORVEX_Free(dense);
        return;
    }
    // With n = 2 and k = 3, scratch v0 v1 r0 r1 c0 c1 becomes v0 r0 c0 v1 r1 c1, the row order
    // that elementAddress expects.
    for (uint64_t i = 0; i < n; ++i)      // the k x n scratch into n rows of k
        for (int j = 0; j < k; ++j) dense[i * k + j] = scratch[j * n + i];
    delete[] scratch;
    data = real = imag = dense;
    elements = int64_t(n) * k;
    rows = int64_t(n);
    cols = k;
    complex = false; // the triplet table itself is real
}

ColumnMetadataRef SymbolData::readColumnMetadata(int64_t c) const
{
    WorkspaceHandle* wh = context_.workspace;
    ColumnMetadataRef m;
    bool ok = false;
    const QByteArray name = readText([&](char* b, int64_t s, int64_t* l) {
        return ORVEX_ValueColumnName(wh, cell, c, b, s, l); }, &ok);
    int32_t kind = -1;
    // A column whose name or kind cannot be read is returned with its defaults.
    if (!ok || ORVEX_ValueColumnKind(wh, cell, c, &kind) != 0) return m;
    m.id_ = uint32_t(c + 1);
    // Column names are read as UTF-8, while labels and date formats go through the encoding of the
    // preferences.
    m.name_ = QString::fromUtf8(name);
    m.kind_ = kind;
    if (kind == 3) {
        const QByteArray f = readText([&](char* b, int64_t s, int64_t* l) {
            return ORVEX_ValueColumnDateFormat(wh, cell, c, b, s, l); }, &ok);
        // If the format cannot be read it stays empty, and numberText uses the default date
        // format.
        if (ok) m.dateFormat_ = interpreterText(f.constData());
    }
    // Labels are read from the cell when asked for, so this reference must not be used after the
    // cell is gone.
    m.workspace_ = wh;
    m.cell_ = cell;
    return m;
}

void SymbolData::readMetainfo()
{
    // Unreadable columns are appended too, which keeps list positions equal to column numbers.
    for (int64_t c = 0; c < cols; ++c) metainfo_.columns_.append(readColumnMetadata(c));
}

namespace {

// The address of a string array's element text, where its block is; null for none.
const char* stringElementAddress(const ValueCell* cell, int64_t index)
{
    const char* text = nullptr;
    int64_t length = 0;
    return ORVEX_ValueStringArrayElement(cell, index, &text, &length) == 0 ? text : nullptr;
}

// Labels are not compared, as the references hold none and read them from the cell on each
// request.
bool sameMetadata(const ColumnMetadataRef& a, const ColumnMetadataRef& b)
{
    return a.id() == b.id() && a.kind() == b.kind() && a.name() == b.name() && a.dateFormat() == b.dateFormat();
}

} // namespace

// Compares addresses, shape and column descriptions, not the numbers: true means the same block,
// whose contents may have changed. elementsFingerprint is what detects that.
bool SymbolData::sameValueAs(const SymbolData& other) const
{
    // A sparse record builds its own table, so addresses say nothing about the matrix. For a
    // string, data is only the cell, which would hide a new text.
    if (type != other.type || ownsData || other.ownsData || type == SymSparse || type == SymString) return false;
    if (data != other.data || real != other.real || imag != other.imag || elements != other.elements
        || rows != other.rows || cols != other.cols || sourceRows != other.sourceRows || sourceCols != other.sourceCols
        || ndims != other.ndims || orders_ != other.orders_ || complex != other.complex || empty != other.empty
        || dataframe != other.dataframe || local != other.local || cell != other.cell)
        return false;
    if (type == SymStringArray) { // data is the cell: the block is where the first and last texts are
        // An array without elements gives -1 and counts as different.
        const int64_t last = rows * cols - 1;
        if (last < 0 || stringElementAddress(cell, 0) != stringElementAddress(other.cell, 0)
            || stringElementAddress(cell, last) != stringElementAddress(other.cell, last))
            return false;
    }
    if (metainfo_.columnCount() != other.metainfo_.columnCount()) return false;
    for (int i = 0; i < metainfo_.columnCount(); ++i)
        if (!sameMetadata(metainfo_.column(i), other.metainfo_.column(i))) return false;
    return true;
}

QString SymbolData::missingText() const
{
    // The dot stands in when there is no workspace to ask.
    char buffer[MISSING_TEXT_BUF] = ".";
    if (context_.workspace) ORVEX_MissingText(context_.workspace, buffer, MISSING_TEXT_BUF, nullptr);
    return QString::fromLatin1(buffer);
}

const double* SymbolData::elementAddress(int64_t row, int64_t column, int64_t planeOffset) const
{
    const int64_t shown = columnCount(true);
    if (!real || row < 0 || row >= rows || column < 0 || column >= shown || planeOffset < 0) return nullptr;
    // Elements lie row by row, and a complex element fills two shown columns. With 3 complex
    // columns, row 1 and shown column 3 give index 3 + 1 = 4, and the odd column selects the
    // imaginary part.
    const int64_t index = planeOffset + row * cols + (complex ? column / 2 : column);
    if (index >= elements) return nullptr; // a plane or shape beyond the block
    return (complex && column % 2 ? imag : real) + index;
}

bool SymbolData::elementBits(int64_t row, int64_t column, int64_t planeOffset, uint64_t* bits) const
{
    const double* at = isString() ? nullptr : elementAddress(row, column, planeOffset);
    if (!at) return false;
    // Copies bits instead of a double, so NaN payloads such as the missing value's survive undo
    // and comparison.
    std::memcpy(bits, at, sizeof *bits);
    return true;
}

// The place is mixed in, so two swapped numbers normally change the sum. Every step can be
// inverted, so at one place different bits give different terms.
uint64_t SymbolData::elementTerm(int64_t place, uint64_t bits)
{
    uint64_t z = bits ^ (uint64_t(place) * 0x9e3779b97f4a7c15ULL); // splitmix64's finish
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

// Because it is a wrapping sum, one changed element can be accounted for by subtracting its old
// elementTerm and adding the new one, with the place from elementPlace. Records without numbers
// give 0.
uint64_t SymbolData::elementsFingerprint() const
{
    if (!real || isString() || type == SymSparse) return 0;
    uint64_t sum = 0, bits = 0;
    for (int64_t i = 0; i < elements; ++i) {
        std::memcpy(&bits, real + i, sizeof bits);
        sum += elementTerm(i, bits);
    }
    // Where both pointers name the same block, a second pass would count the real numbers again.
    if (complex && imag != real)
        for (int64_t i = 0; i < elements; ++i) {
            std::memcpy(&bits, imag + i, sizeof bits);
            sum += elementTerm(elements + i, bits);
        }
    return sum;
}

// Numbers places as elementsFingerprint does, the imaginary parts after all real ones: with 6
// elements, the imaginary part at index 4 has place 10. A cell without a number gives -1.
int64_t SymbolData::elementPlace(int64_t row, int64_t column, int64_t planeOffset) const
{
    const double* at = isString() ? nullptr : elementAddress(row, column, planeOffset);
    if (!at) return -1;
    return complex && column % 2 ? elements + (at - imag) : at - real;
}

bool SymbolData::labelCode(int64_t column, const QString& text, int32_t* code)
{
    // Labels belong to a data frame read from a cell; a record with its own block has no cell to
    // add them to.
    if (!dataframe || !cell || ownsData) return false;
    const QByteArray bytes = PreferencesData::instance().fromUnicode(text);
    return ORVEX_ValueColumnAddLabel(context_.workspace, cell, column, bytes.constData(), code) == 0;
}

bool SymbolData::setElementBits(int64_t row, int64_t column, int64_t planeOffset, uint64_t bits)
{
    // The sparse table is a copy, so a write to it would not reach the matrix.
    if (isString() || type == SymSparse) return false;
    auto* at = const_cast<double*>(elementAddress(row, column, planeOffset));
    if (!at) return false;
    std::memcpy(at, &bits, sizeof bits);
    return true;
}

SymbolData::Encoded SymbolData::encodeValue(const QVariant& value, int format, uint64_t* bits) const
{
    const QString text = value.toString();
    // Tested before the format, so the missing text also gives the missing value in a character
    // column.
    if (text == missingText()) {
        *bits = MISSING_BITS;
        return Encoded::Store;
    }
    if (format == FormatCharacters) {
        const QByteArray bytes = PreferencesData::instance().fromUnicode(text);
        *bits = 0;
        // At most eight bytes are kept and the rest stay zero: "abc" fills three bytes and leaves
        // five zeros.
        std::memcpy(bits, bytes.constData(), size_t(std::min<qsizetype>(8, bytes.size())));
        return Encoded::Store;
    }
    // Formats without an editable number are passed over, which setData reports as success with
    // nothing written.
    if (format < FormatDefault || format > FormatCompact) return Encoded::Ignored;
    bool ok = false;
    const double x = value.toDouble(&ok);
    if (!ok) return Encoded::Rejected;
    *bits = std::bit_cast<uint64_t>(x);
    return Encoded::Store;
}

bool SymbolData::setData(const QVariant& value, int64_t row, int64_t column, int format, int64_t planeOffset)
{
    // The target is checked before the value, so a cell outside the block fails even for an
    // ignored format.
    if (!data || !elementAddress(row, column, planeOffset)) return false;
    uint64_t bits = 0;
    switch (encodeValue(value, format, &bits)) {
    case Encoded::Rejected: return false;
    case Encoded::Ignored: return true;
    case Encoded::Store: break;
    }
    return setElementBits(row, column, planeOffset, bits);
}

QVariant SymbolData::numberText(double x, int column, int format, int precision) const
{
    const int32_t cls = ORVEX_ClassifyDouble(x);
    // In character format any NaN counts as missing; otherwise only the class the engine gives for
    // a missing value does.
    if (format == FormatCharacters ? std::isnan(x) : cls == -1) return missingText();
    // Character data is exempt because its bytes often form odd numbers: on a little-endian
    // machine "ab" followed by zeros is a denormal.
    if (format != FormatCharacters && cls != 0 && cls != 2 && cls != -2) return specialText(cls);
    if (metainfo_.isValid()) {
        // Returns the plain number before labels and dates come in, so the raw format shows what
        // is stored.
        if (format == FormatRaw) return x;
        const ColumnMetadataRef m = columnMetadata(column);
        // Category codes are stored as doubles and rounded to the integer key of the label.
        if (m.kind() == 0 || m.kind() == 2) return m.labelText(int(roundHalfUp(x)));
        if (m.kind() == 3) {
            const QString f = m.dateFormat().isEmpty() ? defaultDateFormat() : m.dateFormat();
            // Dates are seconds since 1970: 86400.25 becomes 86400250 ms, a quarter of a second
            // into 2 January. UTC keeps the local time zone from shifting it.
            const qint64 ms = roundHalfUp(x * 1000.0);
            return formatDateTime(QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC), f);
        }
    }
    // Precision counts decimals for 'f' and 'e' but significant digits for 'g': 3.14159 with
    // precision 2 gives 3.14, 3.14e+00 and 3.1.
    switch (format) {
    case FormatDecimal: return QString::number(x, 'f', precision);
    case FormatScientific: return QString::number(x, 'e', precision);
    case FormatDefault:
    case FormatCompact: return QString::number(x, 'g', precision);
    case FormatCharacters: {
        // The ninth byte stays zero and ends a text that fills all eight.
        char bytes[9] = {};
        std::memcpy(bytes, &x, 8);
        return interpreterText(bytes);
    }
    case FormatRaw: return x;
    default: return QString();
    }
}

QByteArray SymbolData::stringBytes(int64_t index, bool* ok) const
{
    *ok = false;
    if (ownsData) { // an import table's own block: the pair table, then the characters
        const auto* pairs = static_cast<const uint64_t*>(data);
        const char* pool = static_cast<const char*>(data) + rows * cols * 16;
        // The stored length includes the terminator, hence the 1 taken off below. For the texts
        // "ab" and "", index 0 has the pair (0, 3) and gives two bytes.
        const uint64_t length = pairs[2 * index + 1];
        *ok = true;
        return length > 0 ? QByteArray(pool + pairs[2 * index], int(length - 1)) : QByteArray();
    }
    if (type == SymStringArray) {
        const char* text = nullptr;
        int64_t length = 0;
        *ok = ORVEX_ValueStringArrayElement(cell, index, &text, &length) == 0;
        return *ok ? QByteArray(text, int(length)) : QByteArray();
    }
    return readText([&](char* b, int64_t s, int64_t* l) {
        return ORVEX_ValueElementText(context_.workspace, cell, 0, b, s, l); }, ok);
}

QVariant SymbolData::stringText(int64_t row, int64_t column, int format) const
{
    bool ok = false;
    // Strings are numbered row by row: with 3 columns, row 2 and column 1 give index 7.
    const QByteArray bytes = stringBytes(type == SymString ? 0 : row * cols + column, &ok);
    // The raw format decodes as UTF-8; the others use the encoding of the preferences and stop at
    // the first zero byte.
    if (format == FormatRaw) return ok ? QString::fromUtf8(bytes) : QString();
    if (format < FormatDefault || format > FormatRaw) return QString();
    if (!ok) return QVariant();
    return interpreterText(bytes.constData());
}

QVariant SymbolData::cellValue(int64_t row, int64_t column, int format, int precision, int64_t planeOffset) const
{
    if (!data || type == 0 || row < 0 || row >= rows || column < 0 || column >= columnCount(true)) return QVariant();
    if (isString()) return stringText(row, column, format);
    const double* at = elementAddress(row, column, planeOffset);
    if (!at) return QVariant();
    return numberText(*at, int(column), format, precision);
}

QString SymbolData::valueSummary() const
{
    // Must come before the test of data, which is null for an empty value as well and would call
    // it uninitialized.
    if (empty) return QStringLiteral("<empty>");
    if (isStructType(type) || type == 0) return QString();
    if (!data) return QStringLiteral("<uninitialized>");
    QString text = cellValue(0, 0, FormatDefault, 6, 0).toString();
    if (type != SymString) return text;
    // Measured before line breaks are escaped, so the result may be longer than the limit but is
    // never cut inside an escape.
    const bool cut = text.size() > SUMMARY_TEXT_MAX;
    if (cut) text.truncate(SUMMARY_TEXT_MAX);
    text.replace('\n', QLatin1String("\\n")).replace('\r', QLatin1String("\\r"));
    return QLatin1Char('"') + text + QLatin1Char('"') + (cut ? QStringLiteral(" (continued...)") : QString());
}

QString SymbolData::headerText(int section, Qt::Orientation orientation) const
{
    const QString number = QString::number(section + 1);
    if (orientation == Qt::Vertical) return number;
    if (type == SymSparse) {
        static const QStringList real{"Value", "Row", "Col"}, cplx{"Real", "Imag", "Row", "Col"};
        // Four columns mean that the matrix was complex; assignSparse has cleared the flag by
        // then.
        const QStringList& names = cols == 4 ? cplx : real;
        return section >= 0 && section < names.size() && (cols == 3 || cols == 4) ? names[section] : number;
    }
    // Sections 0, 1, 2, 3 read 1, i, 2, i.
    if (complex) return section % 2 ? QStringLiteral("i") : QString::number(section / 2 + 1);
    if (dataframe) {
        const QString n = columnMetadata(section).name();
        return n.isEmpty() ? number : n;
    }
    return number;
}

QString SymbolData::toolTipHtml() const
{
    if (isStructType(type)) return QStringLiteral("<pre>&lt;struct&gt;</pre>");
    if (!data) return QStringLiteral("<pre>&lt;uninitialized&gt;</pre>");
    const int64_t R = rows, C = columnCount(true);
    // The preview stops at 20 rows and 20 shown columns, which for complex values is 10 elements
    // across.
    const int64_t r = std::min<int64_t>(R, TOOLTIP_CELLS), c = std::min<int64_t>(C, TOOLTIP_CELLS);
    const SymbolRowTexts texts = symbolRowTexts(this);
    QString html = QStringLiteral("<pre>");
    html += texts.dimensions.isEmpty() ? name : QStringLiteral("%1 - %2").arg(name, texts.dimensions);
    html += QStringLiteral(" - [%1]").arg(texts.type);
    if (local) html += QStringLiteral(" (local)");
    html += QStringLiteral("\n\n");
    if (!isString()) html += QStringLiteral("<style>td { text-align: right; }</style>");
    html += QStringLiteral("<style>td { padding: 0px 10px; } .top-idx { text-align: left; } "
                           ".left-idx { text-align: right; }</style><table>");
    // Row 0 and column 0 hold the headers, so the loops include r and c, and cell (i, j) shows
    // element (i - 1, j - 1).
    for (int64_t i = 0; i <= r; ++i) {
        html += QStringLiteral("<tr>");
        for (int64_t j = 0; j <= c; ++j) {
            if (i == 0) {
                const QString h = j == 0 ? QString() : headerText(int(j - 1), Qt::Horizontal);
                html += QStringLiteral("<td class=\"top-idx\"><b>%1</b></td>").arg(h);
                continue;
            }
            if (j == 0) {
                html += QStringLiteral("<td class=\"left-idx\"><b>%1</b></td>").arg(i);
                continue;
            }
            QString cellText = cellValue(i - 1, j - 1, FormatDefault, 6, 0).toString();
            if (isString()) cellText = QLatin1Char('"') + cellText.left(SUMMARY_TEXT_MAX) + QLatin1Char('"');
            // Marks the last shown column when more follow: with 25 columns, each data row ends in
            // dots after the 20th.
            if (j == c && C > TOOLTIP_CELLS) cellText += QStringLiteral("&nbsp;&nbsp;...");
            html += QStringLiteral("<td>") + cellText + QStringLiteral("</td>");
        }
        html += QStringLiteral("</tr>");
    }
    html += QStringLiteral("</table>");
    if (R > TOOLTIP_CELLS)
        html += QStringLiteral("\n\n<small style='float:right'>Open symbol to see remaining data</small>");
    return html + QStringLiteral("</pre>");
}
