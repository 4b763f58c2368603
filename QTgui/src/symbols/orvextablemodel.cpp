// The symbol table model: loading and refreshing a record, cell texts by role and column format,
// cell edits by their eight bytes, and the pending column settings. Not the view's undo stack.
#include "symbols/orvextablemodel.h"
#include "engine/orveximport.h"

#include <QDateTime>

#include <algorithm>
#include <bit>
#include <cmath>

#include "preferences/preferencesdata.h"
#include "symbols/symboldates.h"
#include "symbols/symbolmodifycommand.h"

namespace {

// Shows one symbol record as an editable table and keeps it in step with the workspace. The model
// owns the record: setSymbolData and refreshSymbol exchange it, release deletes the old one, and
// load takes size, planes and formats from the new one. data reads cells at the current plane
// offset and lays pending column settings over them; edits run through setData and, for texts,
// encodeText to writeBits, which stores the bits. While a watch is on, a fingerprint of the
// elements separates the model's own writes from others.
constexpr int FULL_PRECISION = 15; // digits of edit and copy texts

template <class T>
QList<QPair<int, T>> sortedEdits(const QHash<int, T>& edits)
{
    // Hash order is arbitrary; sorting by column gives the same list for the same edits.
    QList<QPair<int, T>> list;
    for (auto it = edits.begin(); it != edits.end(); ++it) list.append(qMakePair(it.key(), it.value()));
    std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return list;
}

} // namespace

OrvexTableModel::OrvexTableModel(SymbolData* record, QObject* parent) : AbstractSymbolModel(parent)
{
    // The model owns the record from here on and deletes it in release. Structures, keywords,
    // procedures and functions are held but not loaded as a table.
    if (record) {
        symbol = record;
        context = record->context();
        emit symbolTypeChanged(int(record->type));
        if (!isStructType(record->type) && record->type != SymKeyword && record->type != SymProc
            && record->type != SymFn)
            load();
    }
    // A change of plane becomes a model reset, since the cells are then read at another offset.
    connect(this, &OrvexTableModel::dimensionsAboutToChange, this, &OrvexTableModel::beginResetModel);
    connect(this, &OrvexTableModel::dimensionsChanged, this, &OrvexTableModel::endResetModel);
}

OrvexTableModel::~OrvexTableModel() { release(true); }

// rowTotal can still hold an earlier size while there is no data, hence the test.
int OrvexTableModel::rowCount(const QModelIndex&) const { return hasData ? rowTotal : 0; }

int OrvexTableModel::columnCount(const QModelIndex&) const { return hasData ? columnTotal : 0; }

Qt::ItemFlags OrvexTableModel::flags(const QModelIndex& index) const
{
    // Cells of a disabled model get neither the selectable nor the editable flag.
    if (!index.isValid() || disabled()) return Qt::ItemIsEnabled;
    return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
}

void OrvexTableModel::emitWholeTableChanged()
{
    emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {});
}

void OrvexTableModel::refreshData() { emitWholeTableChanged(); }

void OrvexTableModel::load()
{
    emit layoutAboutToBeChanged();
    hasData = symbol->hasData();
    const QString previous = caption;
    caption = symbol->name;
    // A record without data under the same name leaves the last size in place, and refreshSymbol
    // compares the next record with it.
    if (hasData || caption != previous) {
        rowTotal = int32_t(symbol->rows);
        columnTotal = int32_t(symbol->columnCount(true));
    }
    initDimensions();
    // Formats that outlived release(false) are kept, so a refresh does not undo the chosen ones.
    // The product is 64-bit because 100000 by 100000 cells exceed the 32-bit range.
    if (columnFormats.isEmpty() && int64_t(rowTotal) * columnTotal > 0) {
        PreferencesData& prefs = PreferencesData::instance();
        ColumnFormat f;
        f.precision = uint8_t(prefs.intValue(PreferencesData::MtxPrecision, 0));
        f.code = uint8_t(isTextValue() ? FormatCharacters : prefs.intValue(PreferencesData::MtxFormat, 0));
        columnFormats = QVector<ColumnFormat>(columnTotal, f);
    }
    emit captionChanged(caption);
    emit stateChanged();
    emit layoutChanged();
    emitWholeTableChanged();
}

void OrvexTableModel::release(bool clearFormats)
{
    // The formats may stay when the next record has the same columns, as columnFormats needs one
    // entry a column.
    if (clearFormats) columnFormats.clear();
    clearDimensions();
    delete symbol;
    symbol = nullptr;
}

void OrvexTableModel::setSymbolData(SymbolData* record)
{
    // Null is ignored and the held record stays. Otherwise the model takes record over and deletes
    // the old one, so the two must be different objects.
    if (!record) return;
    beginResetModel();
    release(true);
    symbol = record;
    context = record->context();
    emit symbolTypeChanged(int(record->type));
    const uint32_t t = record->type;
    if (t != SymKeyword && t != SymProc && t != SymFn && !isStructType(t)) load();
    endResetModel();
    // Taken after loading, as the state against which refreshSymbol judges later writes.
    if (watchReasons) fingerprint = symbol->elementsFingerprint();
}

void OrvexTableModel::watchWrites(WriteWatch reason, bool on)
{
    const bool watched = watchReasons != 0;
    watchReasons = on ? watchReasons | reason : watchReasons & ~reason;
    // Computed when the first reason switches the watch on. A further reason must not renew it, or
    // a write made since then would go unnoticed at the next refresh.
    if (!watched && watchReasons) fingerprint = symbol ? symbol->elementsFingerprint() : 0;
}

void OrvexTableModel::setSymbolName(const QString& name)
{
    if (caption == name) return;
    // The held record stays as it is; refreshSymbol looks up the new caption the next time it
    // runs.
    caption = name;
    emit captionChanged(caption);
}

bool OrvexTableModel::refreshSymbol()
{
    SymbolData* fresh = lookup ? lookup(caption) : openSymbolByName(context, caption);
    if (fresh && symbol && hasData && symbol->sameValueAs(*fresh)) { // the table stands; the view reads its cells
        // The record is exchanged without a reset, so selections in the views survive. Later cell
        // reads go to the fresh record.
        delete symbol;
        symbol = fresh;
        // Without a watch the old fingerprint is compared with itself, so no signal is sent.
        const uint64_t now = watchReasons ? symbol->elementsFingerprint() : fingerprint;
        if (now != fingerprint) {
            fingerprint = now;
            emit writtenElsewhere(true);
        }
        return false;
    }
    // The type has to be read before release deletes the record.
    const int oldType = symbol ? int(symbol->type) : -1;
    const int oldRows = rowTotal, oldColumns = columnTotal;
    beginResetModel();
    // Column formats survive when rows, columns and type are unchanged, or when there is no data
    // to show. In other cases they are cleared and load builds one for each new column.
    const bool keep = !fresh || !fresh->hasData()
                      || (fresh->rows == oldRows && fresh->columnCount(true) == oldColumns
                          && int(fresh->type) == oldType);
    release(!keep);
    symbol = fresh;
    if (fresh) {
        load();
    } else {
        emit layoutAboutToBeChanged();
        hasData = false;
        emit layoutChanged();
        emit symbolTypeChanged(-1);
        emit stateChanged();
        emit captionChanged(caption);
    }
    endResetModel();
    // This waits for the end of the reset, so receivers of the signal find the new table in place.
    // A symbol that is gone counts as written, whatever the fingerprint was.
    if (watchReasons) { // other elements than the model's: written or replaced by the program
        const uint64_t now = symbol ? symbol->elementsFingerprint() : 0;
        const bool written = !symbol || now != fingerprint;
        fingerprint = now;
        if (written) emit writtenElsewhere(false);
    }
    return true;
}

QString OrvexTableModel::displayText(const QModelIndex& index, const ColumnFormat& format, int precision) const
{
    const int row = index.row(), column = index.column();
    const ColumnMetadataRef meta = symbol->columnMetadata(column);
    const int64_t plane = currentPlaneOffset();
    const int kind = meta.kind();
    // A pending category map replaces the record's own text; the kind tested is the record's, not
    // a pending one.
    if ((kind == COLTYPE_STRING || kind == COLTYPE_CATEGORY) && categoryMapEdits.contains(column)) {
        QString text = symbol->cellValue(row, column, format.code, FULL_PRECISION, plane).toString();
        // When the column's format yields no text, the raw cell text serves for the lookup.
        if (text.isEmpty()) text = symbol->cellValue(row, column, FormatRaw, FULL_PRECISION, plane).toString();
        // The map is searched by the original label and answers with the pending one, so a renamed
        // category shows its new name before the change is applied. A text that is no label shows
        // as empty.
        return categoryMapEdits.value(column).displayLabelFor(text);
    }
    if (kind == COLTYPE_DATE && dateFormatEdits.contains(column)) {
        QString f = dateFormatEdits.value(column);
        if (f.isEmpty()) f = defaultDateFormat();
        bool ok = false;
        const double x = symbol->cellValue(row, column, FormatRaw, precision, plane).toDouble(&ok);
        if (!ok) return symbol->missingText();
        // Seconds are rounded to the nearest millisecond, also before 1970: -0.0126 s gives
        // floor(-12.6 + 0.5) = -13, where plain truncation would give -12.
        return formatDateTime(QDateTime::fromMSecsSinceEpoch(qint64(std::floor(x * 1000 + 0.5)), Qt::UTC), f);
    }
    return symbol->cellValue(row, column, format.code, precision, plane).toString();
}

QVariant OrvexTableModel::data(const QModelIndex& index, int role) const
{
    if (disabled() || !index.isValid() || !hasData || columnFormats.isEmpty() || !symbol) return QVariant();
    const ColumnFormat format = columnFormats.value(index.column());
    switch (role) {
    case Qt::EditRole:
        // Editing starts from the raw value with 15 digits, whatever format the column displays.
        return symbol->cellValue(index.row(), index.column(), FormatRaw, FULL_PRECISION, currentPlaneOffset());
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
    case Qt::UserRole: return displayText(index, format, format.precision);
    // Copied text keeps the column's format but not its precision, so digits hidden on screen are
    // still copied, up to 15.
    case CopyTextRole: return displayText(index, format, FULL_PRECISION);
    case MetadataIdRole: return QVariant::fromValue<uint>(symbol->columnMetadata(index.column()).id());
    case SymbolModifyCommand::RawBitsRole: {
        // The bits are passed on as an integer because 15 decimal digits cannot restore every
        // double exactly.
        uint64_t bits = 0;
        if (!symbol->elementBits(index.row(), index.column(), currentPlaneOffset(), &bits)) return QVariant();
        return QVariant::fromValue<quint64>(bits);
    }
    default: return QVariant();
    }
}

// Zeros and normal numbers straight from the block; a cell of another class (missing, an infinity,
// a NaN, a subnormal) as its edit value gives it, a text symbol wholly so.
void OrvexTableModel::columnValues(int column, double* values) const
{
    // Without plain elements to read, the base class goes cell by cell through data(). In both
    // ways values must have room for rowCount() numbers.
    if (disabled() || !hasData || columnFormats.isEmpty() || !symbol || symbol->isString() || !inRange(column)) {
        AbstractSymbolModel::columnValues(column, values);
        return;
    }
    const int64_t plane = currentPlaneOffset();
    const int rows = rowCount();
    if (rows == 0) return;
    // The column's elements lie one row (a stride) apart when the first and last are in the block.
    const double* first = symbol->elementAddress(0, column, plane);
    const double* last = symbol->elementAddress(rows - 1, column, plane);
    // With 4 rows of 5 elements, last - first is 15, and 15 / 3 gives a stride of 5. A stride of 0
    // with several rows makes the loop ask for each address separately.
    const int64_t stride = rows > 1 && first && last ? (last - first) / (rows - 1) : 0;
    for (int r = 0; r < rows; ++r) {
        const double* at = stride > 0 || rows == 1 ? first + stride * r : symbol->elementAddress(r, column, plane);
        const double v = at ? *at : 0.0;
        // isnormal is false for zero, so zero is tested on its own. A null address or a special
        // value takes the slower way through cellNumber.
        values[r] = at && (std::isnormal(v) || v == 0.0) ? v : cellNumber(r, column);
    }
}

bool OrvexTableModel::writeBits(const QModelIndex& index, uint64_t bits)
{
    uint64_t old = 0;
    const int64_t plane = currentPlaneOffset();
    // Bits are compared, not numbers: a NaN equals itself, while 0.0 and -0.0 differ. An unchanged
    // element is neither stored nor announced, and the result is false.
    if (!symbol->elementBits(index.row(), index.column(), plane, &old) || old == bits) return false;
    if (!symbol->setElementBits(index.row(), index.column(), plane, bits)) return false;
    if (watchReasons) {
        const int64_t place = symbol->elementPlace(index.row(), index.column(), plane);
        // Exchanging this one element's term keeps the fingerprint in step, so the next refresh
        // does not report the model's own write as made elsewhere.
        fingerprint += SymbolData::elementTerm(place, bits) - SymbolData::elementTerm(place, old);
    }
    emit dataChanged(index, index, {});
    return true;
}

bool OrvexTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!hasData || disabled() || !index.isValid() || !symbol) return false;
    // Raw bits are stored as given, past text parsing and the column's format.
    if (role == SymbolModifyCommand::RawBitsRole) return writeBits(index, value.value<quint64>());
    if (role != Qt::EditRole) return false;
    uint64_t bits = 0;
    QString reason;
    // Strings are read by the column's kind, other variants are encoded with the column's format
    // alone.
    const SymbolData::Encoded encoded = value.userType() == QMetaType::QString
                                            ? encodeText(index.column(), value.toString(), &bits, &reason)
                                            : symbol->encodeValue(value, columnFormats.value(index.column()).code, &bits);
    switch (encoded) {
    case SymbolData::Encoded::Rejected:
        if (!reason.isEmpty()) emit showStatusMessage(reason);
        return false;
    // Reports success although nothing is written: the input is accepted and the element stays as
    // it is.
    case SymbolData::Encoded::Ignored: return true;
    case SymbolData::Encoded::Store: break;
    }
    return writeBits(index, bits);
}

// Text typed or pasted into a cell: a date of the column's format, a label of its categories (or
// the code of one), any text of a string column (a new one becomes a label), a number; a refusal
// says why.
SymbolData::Encoded OrvexTableModel::encodeText(int column, const QString& text, uint64_t* bits, QString* reason) const
{
    const QString typed = text.trimmed();
    const int format = columnFormats.value(column).code;
    // The column's kind counts just where metadata exists, the format is not the character one and
    // the text is not the missing text. Otherwise encodeValue decides, so the missing text can be
    // typed into a date or category column without being refused as a date or label.
    const bool byKind = symbol->metainfoRef().isValid() && format != FormatCharacters && typed != symbol->missingText();
    const int kind = byKind ? symbol->columnMetadata(column).kind() : COLTYPE_NUMERIC;
    if (kind == COLTYPE_DATE) {
        // A pending format comes first here, so the text is read in the same format in which the
        // cell is shown.
        QString pattern = columnDateFormat(column);
        if (pattern.isEmpty()) pattern = defaultDateFormat();
        double seconds = 0;
        if (!parseDateText(typed, pattern, &seconds)) {
            *reason = tr("\"%1\" is not a date of the column's format %2").arg(typed, pattern);
            return SymbolData::Encoded::Rejected;
        }
        *bits = std::bit_cast<uint64_t>(seconds);
        return SymbolData::Encoded::Store;
    }
    if (kind == COLTYPE_STRING) { // the text itself, a label found or added
        // The element holds the label's number, so the label must have one before the bits can be
        // made.
        int32_t code = 0;
        if (!symbol->labelCode(column, typed, &code)) {
            *reason = tr("\"%1\" could not be added to the column's texts now: the workspace is in use or memory ran out")
                          .arg(typed);
            return SymbolData::Encoded::Rejected;
        }
        *bits = std::bit_cast<uint64_t>(double(code));
        return SymbolData::Encoded::Store;
    }
    if (kind == COLTYPE_CATEGORY) {
        const QHash<int, QString> labels = symbol->columnMetadata(column).labels();
        bool number = false;
        const double code = typed.toDouble(&number);
        // An exact label wins over a code: with labels 1 = "low" and 2 = "1", typing "1" stores 2.
        int key = labels.key(typed, -1);
        // "2.0" is accepted as code 2 if the column has that code; "2.5" fails the floor test.
        if (key < 0 && number && code == std::floor(code) && labels.contains(int(code))) key = int(code);
        if (key >= 0) {
            *bits = std::bit_cast<uint64_t>(double(key));
            return SymbolData::Encoded::Store;
        }
        *reason = tr("\"%1\" is not a label of the column (labels are added in its Properties)").arg(typed);
        return SymbolData::Encoded::Rejected;
    }
    const SymbolData::Encoded encoded = symbol->encodeValue(typed, format, bits);
    // An ignored text sets no reason, as setData shows one just for a rejected input.
    if (encoded == SymbolData::Encoded::Rejected) *reason = tr("\"%1\" is not a number").arg(typed);
    return encoded;
}

QVariant OrvexTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    const bool columnTip = role == Qt::ToolTipRole && orientation == Qt::Horizontal; // a clipped name read whole
    if (role != Qt::DisplayRole && !columnTip) return QVariant();
    if (orientation == Qt::Vertical) return QAbstractTableModel::headerData(section, orientation, role);
    if (disabled() || !symbol) return QVariant();
    // A pending name is shown at once, before it is applied to the record.
    if (columnNameEdits.contains(section)) return columnNameEdits.value(section);
    return symbol->headerText(section, orientation);
}

bool OrvexTableModel::setColumnName(int column, const QString& name)
{
    const QString clean = sanitizeColumnName(name);
    // A name already pending for a column, this one included, is refused, so that no two pending
    // names are equal.
    if (clean.isEmpty() || columnNameEdits.key(clean, -1) != -1) return false;
    const QString current = symbol ? symbol->columnMetadata(column).name() : QString();
    if (name == current) {
        // Going back to the record's name drops the edit, so the column no longer counts as
        // renamed.
        columnNameEdits.remove(column);
    } else {
        if (symbol && symbol->metainfoRef().hasColumnName(clean)) return false;
        columnNameEdits.insert(column, clean);
    }
    emit headerDataChanged(Qt::Horizontal, column, column);
    return true;
}

QString OrvexTableModel::columnName(int column) const
{
    if (!inRange(column)) return QString();
    if (columnNameEdits.contains(column)) return columnNameEdits.value(column);
    return disabled() || !symbol ? QString() : symbol->columnMetadata(column).name();
}

bool OrvexTableModel::setColumnType(int column, int kind)
{
    // Noted as pending and no more: displayText keeps to the record's kind, while columnType, and
    // through it filterExpressions, answers with the new one.
    columnTypeEdits.insert(column, kind);
    return true;
}

int OrvexTableModel::columnType(int column) const
{
    if (!inRange(column)) return COLTYPE_NONE;
    if (columnTypeEdits.contains(column)) return columnTypeEdits.value(column);
    return disabled() || !symbol ? COLTYPE_NONE : symbol->columnMetadata(column).kind();
}

void OrvexTableModel::setColumnDateFormat(int column, const QString& format)
{
    // Choosing the record's own format removes the edit. Without a symbol there is nothing to
    // compare with, so the format is kept as an edit.
    if (symbol && format == symbol->columnMetadata(column).dateFormat()) dateFormatEdits.remove(column);
    else dateFormatEdits.insert(column, format);
}

QString OrvexTableModel::columnDateFormat(int column) const
{
    if (!inRange(column)) return QString();
    if (dateFormatEdits.contains(column)) return dateFormatEdits.value(column);
    return disabled() || !symbol ? QString() : symbol->columnMetadata(column).dateFormat();
}

void OrvexTableModel::resetColumnSettings()
{
    // A full reset, because headers, cell texts and change marks may all differ afterwards.
    // columnFormats is not a pending setting and stays.
    beginResetModel();
    columnNameEdits.clear();
    columnTypeEdits.clear();
    dateFormatEdits.clear();
    categoryMapEdits.clear();
    filteredColumns.clear();
    endResetModel();
}

void OrvexTableModel::setColumnCategoryMap(int column, const CategoryDefinitions& map)
{
    // A map whose fingerprint matches its recorded one has nothing to apply, so the column's edit
    // is dropped.
    if (map.isModified()) categoryMapEdits.insert(column, map);
    else categoryMapEdits.remove(column);
}

CategoryDefinitions OrvexTableModel::columnCategoryMap(int column) const
{
    if (!inRange(column)) return CategoryDefinitions();
    if (categoryMapEdits.contains(column)) return categoryMapEdits.value(column);
    if (disabled() || !symbol) return CategoryDefinitions();
    // Built anew on each call, with the fingerprint taken from the stored labels, so isModified
    // measures later edits against the record.
    return CategoryDefinitions::fromLabels(symbol->columnMetadata(column).labels());
}

void OrvexTableModel::setColumnFormat(int column, int code)
{
    if (columnFormats.isEmpty() || column < 0 || column >= columnFormats.size()) return;
    // Kept in one byte, so codes from 0 to 255 fit.
    columnFormats[column].code = uint8_t(code);
    emit dataChanged(index(0, column), index(rowCount() - 1, column), {});
}

void OrvexTableModel::setColumnPrecision(int column, int digits)
{
    if (columnFormats.isEmpty() || column < 0 || column >= columnFormats.size()) return;
    // Also one byte. It affects displayed text; edit and copy texts use FULL_PRECISION instead.
    columnFormats[column].precision = uint8_t(digits);
    emit dataChanged(index(0, column), index(rowCount() - 1, column), {});
}

bool OrvexTableModel::isTextValue() const { return symbol && symbol->isString(); }

QList<QPair<int, CategoryDefinitions>> OrvexTableModel::categoryMapEditList() const
{
    QList<QPair<int, CategoryDefinitions>> list;
    // Goes upward by column and leaves out a map that no longer differs from its recorded state.
    for (const auto& e : sortedEdits(categoryMapEdits))
        if (e.second.isModified()) list.append(e);
    return list;
}

QList<QPair<int, QString>> OrvexTableModel::dateFormatEditList() const { return sortedEdits(dateFormatEdits); }

QList<QPair<int, QString>> OrvexTableModel::columnNameEditList() const { return sortedEdits(columnNameEdits); }
