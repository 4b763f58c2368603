// The import preview model: the background task, the column analysis, names, cells and colours.
#include "import/abstractfilemodel.h"

#include <QApplication>
#include <QColor>
#include <QEventLoop>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QPalette>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>

#include "engine/orvex.h"
#include "engine/orveximport.h"
#include "import/abstractimportreader.h"
#include "symbols/symboldata.h"

namespace {

// Rows a column sample holds for the date and category guesses.
constexpr int SAMPLE_ROWS = 200;
// Share of a sample that must parse for a date format to be taken.
constexpr double DATE_GUESS_THRESHOLD = 0.15;
// Alpha of every cell colour.
constexpr double CELL_ALPHA = 0.6;
// The interpreter's default text for missing values.
const char* const DEFAULT_MISSING_TEXT = ".";

// Returns a NaN, which compares unequal even to itself. Code here must detect it with
// std::isfinite, as data() does, and not with ==.
double missingValue()
{
    // The bits are 0x7FFFFFFF00000000: sign clear, exponent full, upper fraction bits set, low
    // word zero. memcpy moves them unchanged without breaking the aliasing rules.
    const uint64_t bits = uint64_t(0x7FFFFFFF) << 32;
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

std::vector<std::string> toStd(const QList<QByteArray>& texts)
{
    std::vector<std::string> out;
    // The size is passed along, so a text with a zero byte inside is not cut short there.
    for (const QByteArray& t : texts) out.emplace_back(t.constData(), size_t(t.size()));
    return out;
}

// The time of text under a date format of the language, as seconds since 1970 UTC; NaN when it does
// not parse. strptime has no "%L" (milliseconds): the format ends before it and the fraction after
// the seconds is read below.
double parseDateSeconds(const QString& text, const QString& format)
{
    if (format.isEmpty()) return std::nan("");
    QString cut = format;
    // "%H:%M:%S.%L" becomes "%H:%M:%S". For "12:30:05.250" strptime then stops at ".250", and atof
    // adds 0.25 to the seconds.
    if (const int at = cut.indexOf(QLatin1String(".%L")); at >= 0) cut.truncate(at);
    // Both byte arrays must stay alive to the end of the function, because end points into t.
    const QByteArray t = text.toUtf8(), f = cut.toUtf8();
    std::tm tm{};
    const char* end = strptime(t.constData(), f.constData(), &tm);
    if (!end) return std::nan("");
    // timegm takes the fields as UTC. mktime would shift the result by the local time zone.
    double seconds = double(timegm(&tm));
    if (*end == '.') seconds += std::atof(end); // fractional seconds
    return seconds;
}

QColor cellColour(const char* name)
{
    QColor c(name);
    c.setAlphaF(CELL_ALPHA);
    return c;
}

} // namespace

QString importMissingText() { return QString::fromLatin1(DEFAULT_MISSING_TEXT); }

QString cleanColumnName(const QString& name)
{
    // Trimming comes first, so outer blanks vanish while inner ones stay. " Größe (m) " gives
    // "Gr__e _m_". The result is empty just when the name was blank, which callers test for.
    QString out = name.trimmed();
    for (QChar& ch : out) {
        const ushort u = ch.unicode();
        const bool keep = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == ' ' ||
                          u == '_';
        if (!keep) ch = QLatin1Char('_');
    }
    return out;
}

AbstractFileModel::AbstractFileModel(const QString& fileName, QObject* parent)
    : AbstractSymbolModel(parent), missingText(importMissingText()), fileName_(fileName)
{
    // The task emits signals from a pool thread, and a queued connection can copy their arguments
    // only if the types are registered under these names.
    qRegisterMetaType<QHash<quint64, quint64>>("QHash<quint64,quint64>");
    qRegisterMetaType<ProcessingStep>("ProcessingStep");
    qRegisterMetaType<ImportFlags>("ImportFlags");
    qRegisterMetaType<QVector<int>>("QVector<int>");
    qRegisterMetaType<QList<QPersistentModelIndex>>("QList<QPersistentModelIndex>");
    qRegisterMetaType<QAbstractItemModel::LayoutChangeHint>("QAbstractItemModel::LayoutChangeHint");
    qRegisterMetaType<Qt::Orientation>("Qt::Orientation");
}

AbstractFileModel::~AbstractFileModel() { deleteValues(); }

void AbstractFileModel::deleteValues()
{
    // The pointers are set to null, so loadPreviewData() can leave them empty and the destructor
    // can come here again without a double delete.
    for (SymbolData** v : {&headerValue, &textData, &matrixData}) {
        delete *v;
        *v = nullptr;
    }
}

void AbstractFileModel::setHeaderValue(SymbolData* value)
{
    // The model owns the header value from here on. Passing in the pointer it already holds would
    // leave headerValue dangling.
    delete headerValue;
    headerValue = value;
}

// The table is flat: a valid parent is a cell, and cells have no children.
int AbstractFileModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rowCount_); }
int AbstractFileModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(columnCount_);
}

// ---- the background task ----

bool AbstractFileModel::loadPreview()
{
    // The two signals come as a pair, even when runProcessing() refuses to start and returns
    // false.
    emit beginLoadPreview();
    const bool ok = runProcessing(0);
    emit endLoadPreview();
    return ok;
}

// Runs processPreview() on the pool and waits in a local event loop, so callers get a plain result
// while progress signals and repaints still go through. A second call in the meantime returns
// false.
bool AbstractFileModel::runProcessing(int flags)
{
    if (busy || processingStep_ != NoStep) return false;
    // Set before the reset begins, so data() and headerData() return nothing to a view that asks
    // while the task replaces the values.
    busy = true;
    beginResetModel();
    QEventLoop loop;
    QFutureWatcher<bool> watcher;
    // Connected before setFuture, so that the end of a very short task is not missed.
    connect(&watcher, &QFutureWatcher<bool>::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(QtConcurrent::run(QThreadPool::globalInstance(), [this, flags] { return processPreview(flags); }));
    // User input is held back, so clicks and keys cannot change settings in the middle of a task.
    // The watcher's finish arrives as an event, so a task that ends just before exec still stops
    // the loop.
    if (!watcher.isFinished()) loop.exec(QEventLoop::ExcludeUserInputEvents);
    watcher.waitForFinished();
    endResetModel();
    // Must be cleared before the pending flags are applied, or setImportFlags() would merely park
    // them again.
    busy = false;
    if (pendingFlags) {
        // Copied and cleared before the signal goes out, so a request made by a slot is not
        // overwritten afterwards.
        const ImportFlags f = *pendingFlags;
        const bool force = pendingForce;
        pendingFlags.reset();
        pendingForce = false;
        if (force) emit forceImportType(f);
        setImportFlags(f);
    }
    return watcher.result();
}

// Runs on a pool thread: header detection, reading, column analysis, then names. The order
// matters, since the analysis needs the loaded cells and their start row. False means that no
// reader came back.
bool AbstractFileModel::processPreview(int flags)
{
    // Taken before headerInfo_ changes, because later steps still need to know whether this was
    // the first run.
    const bool firstRun = headerInfo_.isEmpty();
    if (!skipsHeaderDetection() && !(flags & KeepHeaderInfo)) {
        setProcessingStep(HeaderInformation);
        ImportHeaderColumnInfo detected = detectHeaderInfo();
        // Later runs take over the detected types but leave the header and start rows alone, so
        // rows chosen by the user survive a reload.
        headerInfo_.swapTypes(detected);
        if (firstRun) {
            if (detected.hasHeader()) {
                headerInfo_.setHasHeader(true);
                headerInfo_.setHeaderRow(detected.headerRow());
                sniffedHeaderRow_ = detected.headerRow();
            } else {
                // -1 records that detection found no header row; 0 would mean the first row.
                sniffedHeaderRow_ = -1;
            }
            headerInfo_.setStartRow(detected.startRow());
        }
    }
    setProcessingStep(DataReading);
    if (!loadPreviewData()) {
        // Failure has to return to NoStep too, since runProcessing() refuses to start in another
        // step.
        setProcessingStep(NoStep);
        return false;
    }
    if (firstRun) {
        // The row count is known only after reading. The end row is inclusive, so 100 rows give
        // 99. Later runs keep the end row that was set.
        headerInfo_.setEndRow(int(rowCount_ - 1));
        emit headerChanged(headerInfo_.headerRow(), headerInfo_.startRow());
    }
    setProcessingStep(ColumnTypeAnalysis);
    for (int i = 0; i < columnCount_; ++i) {
        emit performingStep(ColumnTypeAnalysis, double(i) / double(columnCount_));
        analyseColumn(i);
    }
    setProcessingStep(HeaderBuilding);
    resetHeaders();
    setProcessingStep(NoStep);
    return true;
}

// Settles the type in order of strength: a date format already known, then one guessed from the
// sample, then categories for text columns. A column that already has categories skips the date
// guess.
void AbstractFileModel::analyseColumn(int i)
{
    if (!headerInfo_.dateFormat(i).empty()) {
        headerInfo_.setColumnType(i, ColDate);
        return;
    }
    std::vector<std::string> sample;
    if (!hasCategories(i)) {
        sample = toStd(columnSample(i));
        const std::string format = guessDateFormat(sample, DATE_GUESS_THRESHOLD);
        if (!format.empty()) {
            headerInfo_.setColumnType(i, ColDate);
            headerInfo_.setDateFormat(i, format);
            return;
        }
    }
    const int type = headerInfo_.columnType(i);
    if (type != ColString && type != ColCategory) return;
    // Done for category columns as well, so their map exists although the type needs no change. A
    // map the user modified gives false, and the column type then stays as it is.
    const bool has = buildCategories(i);
    if (has && !skipsCategoryDetection() && type == ColString &&
        isCategorical(sample, missingText.toStdString()))
        headerInfo_.setColumnType(i, ColCategory);
}

bool AbstractFileModel::loadPreviewData()
{
    // The old values go first, so a failed read leaves an empty table and not the previous file's
    // cells.
    deleteValues();
    rowCount_ = columnCount_ = 0;
    errorCells.clear();
    lastError_ = {QString(), 0};
    const int savedKind = headerInfo_.importKind();
    // The preview is read as kind 0, the string array kind of setImportFlags(), whatever import
    // the user chose. The saved kind is put back after reading, unless it was -1.
    headerInfo_.setImportKind(0);
    AbstractImportReader* reader = readData();
    // A reader without text or matrix data gives an empty preview but still counts as success; a
    // null reader is the failure.
    if (reader && (reader->stringArrayData() || reader->matrixData())) {
        if (reader->headerData()) setHeaderValue(reader->takeHeaderData());
        // Taking moves ownership to the model, so the reader no longer frees these values when it
        // clears its results.
        textData = reader->takeStringArrayData();
        matrixData = reader->takeMatrixData();
        const SymbolData* first = textData ? textData : matrixData;
        rowCount_ = first->rows;
        // Text columns come first and matrix columns after them: 3 text and 2 matrix columns make
        // 5.
        columnCount_ = (textData ? textData->cols : 0) + (matrixData ? matrixData->cols : 0);
    }
    if (savedKind != -1) headerInfo_.setImportKind(savedKind);
    return reader != nullptr;
}

void AbstractFileModel::setProcessingStep(ProcessingStep step, double progress)
{
    processingStep_ = step;
    emit performingStep(step, progress);
}

void AbstractFileModel::updateProcessingStepProgress(double stepProgress)
{
    emit performingStep(processingStep_, stepProgress);
}

void AbstractFileModel::requestImportType(ImportFlags flags)
{
    // Flags asked for during a task are parked and handled at the end of runProcessing(). A later
    // request replaces an earlier one.
    if (busy) {
        pendingFlags = flags;
        pendingForce = true;
        return;
    }
    emit forceImportType(flags);
    setImportFlags(flags);
}

// ---- samples, categories, names ----

QList<QByteArray> AbstractFileModel::columnSample(int column) const
{
    QList<QByteArray> out;
    // With start row 5 of 1000 rows, the loop takes rows 4 to 204. That makes 201 texts, and the
    // last is dropped to keep 200. With start row 0 the first entry is an empty text for row -1.
    const int end = int(qMin<int64_t>(rowCount_, startRow() + SAMPLE_ROWS));
    for (int r = startRow() - 1; r < end; ++r)
        out.append(r < 0 ? QByteArray() : cellValue(r, column, Qt::DisplayRole).toString().toUtf8());
    while (out.size() > SAMPLE_ROWS) out.removeLast();
    return out;
}

QString AbstractFileModel::guessColumnDateFormat(int column) const
{
    return QString::fromStdString(guessDateFormat(toStd(columnSample(column)), DATE_GUESS_THRESHOLD));
}

bool AbstractFileModel::hasCategories(int column) const
{
    // constFind does not insert an entry, as operator[] would. A map without entries counts as
    // having no categories.
    const auto it = detectedCategories.constFind(column);
    return it != detectedCategories.constEnd() && it->entryCount() > 0;
}

bool AbstractFileModel::buildCategories(int column)
{
    // An existing map is kept, not rebuilt. The result then tells whether it is still unmodified.
    if (hasCategories(column)) return !detectedCategories[column].isModified();
    const QString missing = missingText;
    QSet<QString> seen;
    for (int r = qMax(startRow(), 0); r < rowCount_; ++r) {
        const QString t = rawCell(r, column);
        if (t != missing) seen.insert(t);
    }
    QStringList texts(seen.begin(), seen.end());
    // A QSet has no fixed order, so sorting is what makes the numbering the same on each load. The
    // texts b, a, b give a number 0 and b number 1.
    std::sort(texts.begin(), texts.end());
    QList<CategoryEntry> entries;
    for (int j = 0; j < texts.size(); ++j) entries.append(CategoryEntry(double(j), j, texts[j]));
    // A column with nothing but missing texts stores no map, so hasCategories() stays false for it
    // although the result is true.
    if (!entries.isEmpty()) detectedCategories[column] = CategoryDefinitions::fromEntries(entries);
    return true;
}

void AbstractFileModel::resetHeaders()
{
    fileHeaders.clear();
    if (headerValue) {
        QHash<QString, int> uses;
        for (int f = 0; f < columnCount_; ++f) {
            // Columns beyond the header's width get an empty name here and so fall back to X and
            // their one-based position: a blank third header becomes X3.
            QString name = cleanColumnName(f < headerValue->cols
                                               ? headerValue->cellValue(0, f, 3, 15, 0).toString()
                                               : QString());
            if (name.isEmpty()) name = QStringLiteral("X%1").arg(f + 1);
            // Counted before the suffix is added, so three columns "a" become a, a_2 and a_3. A
            // name that ends in an underscore gets just the number: "b_" becomes "b_2".
            const int n = ++uses[name];
            if (n >= 2) name += (name.endsWith('_') ? QString() : QStringLiteral("_")) + QString::number(n);
            fileHeaders.append(name);
        }
    } else {
        for (int f = 0; f < columnCount_; ++f) fileHeaders.append(QStringLiteral("X%1").arg(f + 1));
    }
    emit headerDataChanged(Qt::Horizontal, 0, int(columnCount_ - 1));
}

// ---- cells ----

QString AbstractFileModel::rawCell(int row, int column) const
{
    // The column is checked against the text block and not columnCount_, so a matrix column gives
    // an empty text.
    if (!textData || row < 0 || column < 0 || row >= textData->rows || column >= textData->cols) return QString();
    return textData->cellValue(row, column, 3, 15, cellPlaneOffset()).toString();
}

QVariant AbstractFileModel::cellValue(int row, int column, int role) const
{
    // EditRole asks for the typed value, such as a category number or seconds; other roles get the
    // text to show. Missing cells are NaN in the first case and missingText in the second.
    if (!textData) return QString();
    const QString raw = rawCell(row, column);
    const bool edit = role == Qt::EditRole;
    const int type = columnType(column);
    if (type == ColString || type == ColCategory) {
        // Tested before the category lookup, so a text declared missing gets no code even if the
        // map has a label for it.
        if (stringMissings.contains(raw)) return edit ? QVariant(missingValue()) : QVariant(missingText);
        const CategoryDefinitions map = columnCategoryMap(column);
        if (edit) {
            // A plain string column also yields codes here, since buildCategories() fills a map
            // for it. A text without a label, code -1, counts as missing.
            const int key = map.codeForLabel(raw);
            return key == -1 ? QVariant(missingValue()) : QVariant(key);
        }
        const QString label = map.displayLabelFor(raw);
        return label.isEmpty() ? raw : label;
    }
    if (type == ColDate) return edit ? QVariant(parseDateSeconds(raw, columnDateFormat(column))) : QVariant(raw);
    // The words other tools write for a missing number are missing, as the loader reads them.
    const std::string trimmed = raw.trimmed().toStdString();
    const std::vector<std::string>& words = delimMissingWords();
    if (std::find(words.begin(), words.end(), trimmed) != words.end())
        return edit ? QVariant(missingValue()) : QVariant(missingText);
    bool ok = false;
    double value = raw.trimmed().toDouble(&ok);
    if (!ok) value = 0;
    // Compared as numbers, so a missing value of 99 matches "99" as well as "99.0".
    if (numericMissings.contains(value)) return edit ? QVariant(missingValue()) : QVariant(missingText);
    // The file's text is returned even for EditRole, which keeps the spelling of "1.50". data()
    // learns whether it is a number by converting it.
    return raw;
}

QVariant AbstractFileModel::data(const QModelIndex& index, int role) const
{
    // While a task runs it replaces the values: a view painting in the meantime gets nothing.
    if (busy || !index.isValid() || index.row() < 0) return QVariant();
    const int row = index.row(), column = index.column();
    if (role == Qt::DisplayRole || role == Qt::EditRole || role == Qt::ToolTipRole)
        return cellValue(row, column, role);
    // Rows outside the import range get no colour; both ends belong to the range. This is how a
    // view shows what will be imported.
    if (role != Qt::BackgroundRole || row < startRow() || row > endRow()) return QVariant();
    // Order decides the colour: a cell error wins over the string array colour, which in turn wins
    // over the column type.
    if (errorCells.contains({row, column})) return cellColour("#969696");
    if (importFlags_ & ImportStringArray) return cellColour("#bddbfa");
    bool isNumber = false;
    const double v = cellValue(row, column, Qt::EditRole).toDouble(&isNumber);
    // Missing cells and dates that do not parse arrive here as NaN, which converts to a number but
    // is not finite.
    if (isNumber && !std::isfinite(v)) return cellColour("#969696");
    switch (columnType(column)) {
    case ColString: return cellColour("#FFFF99");
    case ColCategory: return cellColour("#FB9A5C");
    case ColDate: return cellColour("#dbfabd");
    default: return cellColour(isNumber ? "#bddbfa" : "#969696");
    }
}

QString AbstractFileModel::headerText(int section, Qt::Orientation orientation) const
{
    if (orientation == Qt::Horizontal && section >= 0 && section < fileHeaders.size()) return columnName(section);
    return QString::number(section + 1);
}

QVariant AbstractFileModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (busy) return QVariant(); // the task replaces the header values
    if (role == Qt::DisplayRole) return headerText(section, orientation);
    if (role == Qt::TextAlignmentRole)
        return orientation == Qt::Horizontal ? QVariant(int(Qt::AlignLeft)) : QVariant();
    if (role == Qt::BackgroundRole) return QApplication::palette().color(QPalette::Dark);
    return QVariant();
}

Qt::ItemFlags AbstractFileModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = AbstractSymbolModel::flags(index);
    if (index.isValid()) f |= Qt::ItemIsEditable;
    return f;
}

// ---- column settings ----

QString AbstractFileModel::columnName(int column) const
{
    // User edits are kept apart from the file's names, so resetHeaders() can rebuild the latter
    // without losing them.
    if (columnNameEdits.contains(column)) return columnNameEdits.value(column);
    return fileColumnName(column);
}

QString AbstractFileModel::fileColumnName(int column) const
{
    return column >= 0 && column < fileHeaders.size() ? fileHeaders[column] : QString();
}

bool AbstractFileModel::setColumnName(int column, const QString& name)
{
    const QString cleaned = cleanColumnName(name);
    if (cleaned.isEmpty()) return false;
    // Refuses a name given to another column, and also the edit this column already has.
    for (const QString& given : columnNameEdits)
        if (given == cleaned) return false;
    // Going back to the file's own name drops the edit instead of storing a copy.
    if (name == fileColumnName(column)) {
        columnNameEdits.remove(column);
    } else {
        // The file's names stay reserved even when their column was renamed. With headers id and
        // age, column 0 cannot become age.
        if (fileHeaders.contains(cleaned)) return false;
        columnNameEdits[column] = cleaned;
    }
    emit headerDataChanged(Qt::Horizontal, column, column);
    return true;
}

int AbstractFileModel::columnType(int column) const
{
    return columnTypeEdits.contains(column) ? columnTypeEdits.value(column) : headerInfo_.columnType(column);
}

bool AbstractFileModel::setColumnType(int column, int type)
{
    // The default -1 is no column type, so a column without an edit passes this test.
    if (type == columnTypeEdits.value(column, -1)) return false;
    // An edit is stored only where it differs from the detected type, which keeps typeOverrides()
    // to real changes.
    if (type != headerInfo_.columnType(column))
        columnTypeEdits[column] = type;
    else
        columnTypeEdits.remove(column);
    if ((type == ColString || type == ColCategory) && !hasCategories(column)) {
        buildCategories(column);
        setColumnDateFormat(column, QString());
    }
    if (type == ColDate && headerInfo_.dateFormat(column).empty()) {
        // The new type is already in force here, so columnSample() reads raw texts and not
        // category labels.
        const QString f = guessColumnDateFormat(column);
        if (!f.isEmpty()) headerInfo_.setDateFormat(column, f.toStdString());
    }
    emit columnTypeChanged(column);
    emitColumnChanged(column);
    return true;
}

QString AbstractFileModel::columnDateFormat(int column) const
{
    if (dateFormatEdits.contains(column)) return dateFormatEdits.value(column);
    return QString::fromStdString(headerInfo_.dateFormat(column));
}

void AbstractFileModel::setColumnDateFormat(int column, const QString& format)
{
    // An empty format or the detected one removes the edit, and columnDateFormat() falls back to
    // the detected format.
    if (format.isEmpty() || format.toStdString() == headerInfo_.dateFormat(column))
        dateFormatEdits.remove(column);
    else
        dateFormatEdits[column] = format;
    emitColumnChanged(column);
}

CategoryDefinitions AbstractFileModel::columnCategoryMap(int column) const
{
    if (categoryMapEdits.contains(column)) return categoryMapEdits.value(column);
    return detectedCategories.value(column);
}

void AbstractFileModel::setColumnCategoryMap(int column, const CategoryDefinitions& map)
{
    categoryMapEdits[column] = map;
    // Written here too, so that hasCategories() finds a non-empty map and buildCategories() does
    // not replace the user's work.
    detectedCategories[column] = map;
    emitColumnChanged(column);
}

void AbstractFileModel::emitColumnChanged(int column)
{
    emit dataChanged(index(0, column), index(int(rowCount_ - 1), column));
}

QSet<int> AbstractFileModel::typeOverrides() const
{
    QSet<int> s;
    for (auto it = columnTypeEdits.constBegin(); it != columnTypeEdits.constEnd(); ++it) s.insert(it.key());
    return s;
}

QSet<int> AbstractFileModel::dateFormatOverrides() const
{
    QSet<int> s;
    for (auto it = dateFormatEdits.constBegin(); it != dateFormatEdits.constEnd(); ++it) s.insert(it.key());
    return s;
}

QString AbstractFileModel::suggestedSymbolName() const
{
    // baseName stops at the first dot. "2020 sales.v1.csv" gives "2020 sales", then "2020_sales",
    // and the leading digit makes it "_2020_sales".
    QString name = cleanColumnName(QFileInfo(fileName_).baseName()).replace(' ', '_');
    if (name.isEmpty() || name[0].isDigit()) name.prepend('_');
    return name;
}

// ---- rows, flags, missing values ----

void AbstractFileModel::setHeaderRow(int row)
{
    if (row == headerInfo_.headerRow()) return;
    headerInfo_.setHeaderRow(row);
    // The names come from reading again, but the header detection is skipped so the column types
    // found earlier stay.
    runProcessing(KeepHeaderInfo);
}

void AbstractFileModel::setStartRow(int row)
{
    if (row == headerInfo_.startRow()) return;
    headerInfo_.setStartRow(row);
    // Without KeepHeaderInfo the types are detected afresh; the new start row stays, as this is no
    // longer the first run.
    runProcessing(0);
}

void AbstractFileModel::setEndRow(int row)
{
    // A negative row stands for the last row of the file.
    if (row < 0) row = int(rowCount_ - 1);
    if (row == headerInfo_.endRow()) return;
    // During a task the model is inside a reset, so the value is stored without layout signals.
    // Otherwise no reload is needed, just a repaint of the range.
    if (busy || processingStep_ != NoStep) {
        headerInfo_.setEndRow(row);
        return;
    }
    emit layoutAboutToBeChanged();
    headerInfo_.setEndRow(row);
    emit layoutChanged();
}

void AbstractFileModel::setRange(int start, int end)
{
    // Stores both ends without a reload and without telling the views.
    headerInfo_.setEndRow(end);
    headerInfo_.setStartRow(start);
}

void AbstractFileModel::setImportFlags(ImportFlags flags)
{
    if (busy) {
        pendingFlags = flags;
        return;
    }
    emit layoutAboutToBeChanged();
    importFlags_ = flags;
    // Matrix gives 1, string array 0, neither 2. With both flags set, matrix wins.
    headerInfo_.setImportKind(flags & ImportMatrix ? 1 : flags & ImportStringArray ? 0 : 2);
    emit layoutChanged();
}

void AbstractFileModel::setNumericMissings(const QSet<double>& s)
{
    // A full reset, because the set can change the text and colour of cells in many columns.
    beginResetModel();
    numericMissings = s;
    endResetModel();
}

void AbstractFileModel::setStringMissings(const QSet<QString>& s)
{
    beginResetModel();
    stringMissings = s;
    endResetModel();
}

QString AbstractFileModel::generateControlCode(QString) { return QString(); }
