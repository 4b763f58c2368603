// The four format preview models.
#include "import/fileformatmodels.h"

#include <QDir>

#include "engine/orvex.h"
#include "engine/orveximport.h"
#include "symbols/symboldata.h"

namespace {

// Lines the dialect sniff and the header detection look at.
constexpr int SNIFF_ROWS = 200;
// Tolerance of the header detection: every row counts.
constexpr double HEADER_TOLERANCE = 1.0;

// Copies the cells with their explicit length, so the table does not depend on the rows or on a
// terminating NUL.
SniffTable sniffTable(const QList<QList<QByteArray>>& rows)
{
    SniffTable table;
    for (const QList<QByteArray>& row : rows) {
        SniffRow r;
        for (const QByteArray& cell : row) r.emplace_back(cell.constData(), size_t(cell.size()));
        table.push_back(std::move(r));
    }
    return table;
}

// Unlike number, this does not check value for null, so callers must.
QString cellText(const SymbolData* value, int64_t row, int64_t col)
{
    return value->cellValue(row, col, 3, 15, 0).toString();
}

// A cell read as an integer; 0 outside the value or without one.
int number(const SymbolData* value, int64_t row, int64_t col)
{
    return value ? int(value->cellValue(row, col, 3, 15, 0).toDouble()) : 0;
}

// One line per row of messages from the second on, made by line from that row's index.
template <class Line>
QString errorText(const SymbolData* messages, Line line)
{
    QString text;
    if (!messages) return text;
    // Row 0 is passed over, so a record with one row gives an empty text and the callers then emit
    // no error.
    for (int64_t r = 1; r < messages->rows; ++r) text += line(r);
    return text;
}

// A copy of info in which Numeric columns are read as String.
ImportHeaderColumnInfo asText(ImportHeaderColumnInfo info)
{
    // info is a copy by value, so the model's own column types stay Numeric while the reader is
    // asked for texts.
    info.replaceType(ColNumeric, ColString);
    return info;
}

} // namespace

// ---- delimited text ----

CSVFileModel::CSVFileModel(const QString& fileName, QObject* parent)
    : AbstractFileModel(fileName, parent), reader(new CSVReader(fileName))
{
    // A queued signal stores its arguments by their registered type; without this, dialectChanged
    // could not be delivered across threads.
    qRegisterMetaType<CSVDialect>("struct CSVDialect");
    connect(this, &AbstractFileModel::beginLoadPreview, this, &CSVFileModel::readDialect);
}

// The reader has no QObject parent, so it is released here. readData hands out this same pointer,
// and the receiver must not delete it.
CSVFileModel::~CSVFileModel() { delete reader; }

void CSVFileModel::readDialect()
{
    dialect_ = CSVSniffer().sniffFile(fileName().toUtf8().toStdString(), SNIFF_ROWS);
    // The fallback comes before the signal, so the dialog and both later reads see the same
    // separator.
    if (dialect_.delimiter == 0) dialect_.delimiter = ',';
    emit dialectChanged(dialect_);
}

bool CSVFileModel::isReaderAvailable()
{
    if (CSVReader::isLoaderAvailable()) return true;
    setLastError("Could not load dlcsvload symbol", 0);
    return false;
}

void CSVFileModel::setDelimiterAndQuote(QChar delimiter, QChar quote)
{
    beginResetModel();
    // Columns and header row found with the old separator no longer fit, so only the import kind
    // is carried over before the file is processed again.
    setHeaderInfo(ImportHeaderColumnInfo(headerInfo().importKind()));
    dialect_.delimiter = delimiter.toLatin1();
    dialect_.quoteChar = quote.toLatin1();
    runProcessing(0);
    endResetModel();
}

ImportHeaderColumnInfo CSVFileModel::detectHeaderInfo()
{
    const int first = headerInfo().startRow();
    // The columns are not known yet, so none are passed. A start row of 10 reads the range {10,
    // 210}, at most 200 rows. The status of this read stays in the reader, and readData looks at
    // it first.
    reader->read(ImportHeaderColumnInfo(0), dialect_, {first, first + SNIFF_ROWS});
    setProcessingStep(DataAnalysis);
    // The reader holds just the sample, so all its rows are taken. The start row must not be
    // applied a second time here.
    return detectHeader(sniffTable(reader->previewRows({-1, -1})), missingText.toStdString(), HEADER_TOLERANCE);
}

bool CSVFileModel::refusedAsNoText()
{
    if (reader->status() != CSV_NOT_TEXT) return false;
    const SymbolData* messages = reader->errorMessages();
    // The reason is in the second column of the first row after row 0. With no such row the error
    // text is empty, but the code is still set.
    setLastError(messages && messages->rows > 1 ? cellText(messages, 1, 1) : QString(), CSV_NOT_TEXT);
    return true;
}

AbstractImportReader* CSVFileModel::readData()
{
    if (refusedAsNoText() || headerInfo().isEmpty()) return nullptr; // the header detection's read
    // The program leaves a sniffed header row to loadd, which names the columns from it.
    reader->read(headerInfo(), dialect_, {0, 0}, headerInfo().headerRow() == sniffedHeaderRow());
    // The first read saw a sample only, so a file that passed there can still be refused when it
    // is read in full.
    if (refusedAsNoText()) return nullptr;
    const SymbolData* codes = reader->errorCodes();
    const QString text = errorText(reader->errorMessages(), [&](int64_t r) {
        // The codes hold 1-based positions in columns 3 and 4: row 5, column 3 becomes the cell
        // {4, 2}. Building the text thus also fills errorCells.
        const int row = number(codes, r, 3) - 1, col = number(codes, r, 4) - 1;
        if (row > 0 && col > 0) errorCells.append({row, col});
        const int code = number(codes, r, 0);
        // Both texts go into one arg call, which replaces %2 and %3 in a single pass. In separate
        // calls, a "%3" inside the first text would be taken for a place marker.
        return QStringLiteral("Error [%1]: %2:\n\t%3\n")
            .arg(code)
            .arg(cellText(reader->errorMessages(), r, 0), cellText(reader->errorMessages(), r, 1));
    });
    // Loading errors do not stop the preview: the rows that were read are still handed on.
    if (!text.isEmpty()) emit loadingError(text);
    return reader;
}

// Writes only what differs from comma and double quote, so a file with both gives an empty string.
QString CSVFileModel::generateControlCode(QString structName)
{
    QString code;
    // Literals of the language: a custom delimiter may be a backslash or a double quote.
    if (dialect_.delimiter != ',')
        code += structName + ".csv.delimiter = " + languageStringLiteral(QString(QLatin1Char(dialect_.delimiter))) + ";\n";
    if (dialect_.quoteChar != 0 && dialect_.quoteChar != '"')
        code += structName + ".csv.quotechar = " + languageStringLiteral(QString(QLatin1Char(dialect_.quoteChar))) + ";\n";
    return code;
}

// ---- workbooks ----

XLSFileModel::XLSFileModel(const QString& fileName, QObject* parent)
    : AbstractFileModel(fileName, parent), reader(new XLSReader(fileName))
{
    // A direct connection runs inside the emit, so errorCells is complete when read returns; a
    // queued one would add the cells later.
    connect(reader, &XLSReader::errorCellFound, this, [this](int row, int col) { errorCells.append({row, col}); },
            Qt::DirectConnection);
    connect(reader, &AbstractImportReader::stepProgressChanged, this, &XLSFileModel::updateProcessingStepProgress);
}

XLSFileModel::~XLSFileModel() { delete reader; }

bool XLSFileModel::isReaderAvailable()
{
    // Cleared first, so that an earlier error does not outlast a successful check.
    setLastError(QString(), 0);
    if (reader->isAvailable()) return true;
    setLastError(QStringLiteral("Could not load %1").arg(QDir::cleanPath(XLSReader::libraryPath())), 0);
    return false;
}

// The old sheet's header information is dropped before processing, because its columns belong to
// another table. The sheet list is kept, so detectHeaderInfo does not fetch it again.
void XLSFileModel::setSheet(int index)
{
    sheetIndex = index;
    setHeaderInfo(ImportHeaderColumnInfo(-1));
    beginResetModel();
    runProcessing(0);
    endResetModel();
}

ImportHeaderColumnInfo XLSFileModel::detectHeaderInfo()
{
    // The list is fetched once, while no sheet is chosen. The reader gets the address of
    // sheetIndex and can set the starting sheet through it.
    if (sheets.isEmpty() && sheetIndex < 0) {
        setProcessingStep(SheetInformation);
        sheets = reader->sheets(&sheetIndex);
        QStringList texts;
        // A sheet Data with 10 rows and 3 columns shows as "Data [10x3]".
        for (const SheetInfo& s : sheets) texts << QStringLiteral("%1 [%2x%3]").arg(s.name).arg(s.rows).arg(s.cols);
        emit sheetsFound(texts);
    }
    // This must come before sheets is indexed below; it also covers a workbook without sheets.
    if (sheetIndex < 0 || sheetIndex >= sheets.size()) return ImportHeaderColumnInfo(-1);
    ImportHeaderColumnInfo info(-1);
    // Every column is read as text here, so the detection judges the cells as written and not as
    // numbers already converted.
    info.resetTypes(sheets[sheetIndex].cols, ColString);
    setProcessingStep(HeaderInformation);
    // The whole sheet is read, so the window is cut afterwards from the preview rows: start row 10
    // gives rows 10 to 209.
    reader->read(info, sheetIndex, {-1, -1});
    setProcessingStep(DataAnalysis);
    const int first = headerInfo().startRow();
    return detectHeader(sniffTable(reader->previewRows({first, first + SNIFF_ROWS})), missingText.toStdString(),
                        HEADER_TOLERANCE);
}

AbstractImportReader* XLSFileModel::readData()
{
    // The second read uses the detected columns and replaces the all-text one made for the
    // detection.
    reader->read(asText(headerInfo()), sheetIndex, {0, 0});
    return reader;
}

QString XLSFileModel::generateControlCode(QString structName)
{
    // The index counts from 0 and the language from 1: index 2 writes 3. The first sheet needs no
    // line, nor does a missing choice (-1).
    return sheetIndex > 0 ? structName + ".xls.sheet = " + QString::number(sheetIndex + 1) + ";\n" : QString();
}

// ---- the system's data files ----

ORVEXDataFileModel::ORVEXDataFileModel(const QString& fileName, QObject* parent)
    : AbstractFileModel(fileName, parent), reader(new ORVEXDataReader(fileName))
{
    // The reset has to bracket the change of dimensions: views must hear of it before the cells
    // move and again after. Direct connections keep that order, and either one alone would leave
    // the reset unbalanced.
    connect(this, &ORVEXDataFileModel::dimensionsAboutToChange, this, &ORVEXDataFileModel::beginResetModel,
            Qt::DirectConnection);
    connect(this, &ORVEXDataFileModel::dimensionsChanged, this, &ORVEXDataFileModel::endResetModel,
            Qt::DirectConnection);
    // The dimensions depend on the loaded value, so they are set up only when the preview has
    // ended.
    connect(this, &AbstractFileModel::endLoadPreview, this, [this] { initDimensions(); });
}

ORVEXDataFileModel::~ORVEXDataFileModel() { delete reader; }

AbstractImportReader* ORVEXDataFileModel::readData()
{
    reader->read(headerInfo(), {0, 0});
    if (!reader->stringArrayData() && !reader->matrixData()) return nullptr;
    QList<QByteArray> names;
    for (const QString& n : reader->variableNames()) names << n.toUtf8();
    // One row of names: 4 variables make a 1 x 4 array.
    setHeaderValue(AbstractImportReader::textArray("headers", names, 1));
    const QList<int> types = reader->variableTypes();
    for (int i = 0; i < types.size(); ++i) headerInfoRef().setColumnType(i, types[i]);
    const SymbolData* sa = reader->stringArrayData();
    const int cols = sa ? int(sa->cols) : 0;
    const bool strings = reader->typeCode() == SymStringArray || reader->typeCode() == SymString;
    // Reached with empty information when the reader named no variable types; every column then
    // gets the one type that fits the whole value.
    if (headerInfo().isEmpty()) headerInfoRef().resetTypes(cols, strings ? ColString : ColNumeric);
    requestImportType(strings ? ImportFlags(ImportStringArray) : ImportFlags(ImportMatrix));
    return reader;
}

// ---- statistical-package files ----

ReadStatFileModel::ReadStatFileModel(const QString& fileName, QObject* parent)
    : AbstractFileModel(fileName, parent), reader(new ReadStatReader(fileName))
{
    connect(reader, &AbstractImportReader::stepProgressChanged, this,
            &ReadStatFileModel::updateProcessingStepProgress);
}

ReadStatFileModel::~ReadStatFileModel() { delete reader; }

void ReadStatFileModel::reportErrors()
{
    const SymbolData* messages = reader->errorMessages();
    const QString text = errorText(messages, [&](int64_t r) {
        return QStringLiteral("Error: %1:\n").arg(cellText(messages, r, 0));
    });
    if (!text.isEmpty()) emit loadingError(text);
}

// Works in two passes: readHeader supplies the column types and lookups, and read then loads the
// data using them. A failed header ends the load after its errors are reported.
AbstractImportReader* ReadStatFileModel::readData()
{
    if (!reader->readHeader()) {
        reportErrors();
        return nullptr;
    }
    // At this point matrixData holds one type per row, for the column of that index. After the
    // read below, the same getter is asked for the data.
    if (const SymbolData* types = reader->matrixData())
        for (int64_t i = 0; i < types->rows; ++i)
            headerInfoRef().setColumnType(int(i), number(types, i, 0));
    // Must follow the loop above, because it overwrites the stored type of columns that have a
    // lookup.
    if (const SymbolData* lookups = reader->lookupIndices()) {
        for (int64_t r = 0; r < lookups->rows; ++r) {
            // Column numbers count from 1, so 3 becomes index 2. An empty or zero entry becomes -1
            // and is skipped.
            const int i = number(lookups, r, 0) - 1;
            if (i < 0) continue;
            headerInfoRef().setColumnType(i, ColCategory);
            detectedCategories[i] = reader->categoryMap(i);
        }
    }
    // Only Numeric columns turn into text here; the categories set above keep their type.
    reader->read(asText(headerInfo()), {0, 0}, true);
    if (!reader->stringArrayData() && !reader->matrixData()) return nullptr;
    reportErrors();
    return reader;
}
