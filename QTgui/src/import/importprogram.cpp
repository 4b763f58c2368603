// The import program: refusals, the control block, the loader statement with its formula, and the
// category, rename, filter, missing-value and metadata statements. Every text that comes from the
// file or the user and lands inside a string is written as a string literal of the language.
// Not the reading of the program: the loader's formula and control belong to loadd.src.
#include "import/importprogram.h"

#include <QSet>

#include <cmath>
#include <set>
#include <string>

#include "data/reservednamevalidator.h"
#include "engine/orveximport.h"

namespace {

// The explicit formula is chosen when more than this share of the selected columns changed.
constexpr double EXPLICIT_CHANGED_SHARE = 0.8;
// ... but only for files with fewer columns than this (the formula would grow too long).
constexpr int EXPLICIT_COLUMN_LIMIT = 100;

const char* const MSG_NO_SYMBOL = "Symbol name cannot be empty.";
const char* const MSG_BAD_SYMBOL = "Symbol name must be a name of the language: a letter or underscore, then "
                                   "letters, digits and underscores.";
const char* const MSG_NO_COLUMNS = "No columns to import.";
const char* const MSG_BAD_START = "Row start range must be greater than 1 and less than the row end range (if row "
                                  "end range is greater than -1)";
const char* const MSG_BAD_END = "Row end range must be greater than row start range until explicity set to -1 (all "
                                "rows)";
const char* const MSG_BAD_MISSING = "Numeric missing values must be numbers: %1";

QString commentBlock(const char* title) { return QStringLiteral("\n/*\n** %1\n*/\n").arg(QLatin1String(title)); }

bool isKnownDateFormat(const QString& format)
{
    // Collected once from the second member of each table row; the lookup is an exact,
    // case-sensitive match.
    static const std::set<std::string> known = [] {
        std::set<std::string> s;
        for (const auto& row : dateFormatTable()) s.insert(row.second);
        return s;
    }();
    return known.count(format.toStdString()) > 0;
}

// One generation: the inputs and the text written so far.
struct Writer {
    // Both records are held by reference, so a Writer must not outlive the generator call that
    // received them.
    const ImportDialogSettings& settings;
    const ImportModelState& state;
    bool forExecution;
    QString sym;
    // Empty at construction; the generator fills it once the symbol name is accepted, and every
    // writer below relies on it.
    ColumnSelection selection;
    QString text;

    bool matrix() const { return state.flags.testFlag(ImportMatrix); }
    bool stringArray() const { return state.flags.testFlag(ImportStringArray); }
    const ImportColumnState& column(int c) const { return state.columns[c]; }
    // Each statement's heading goes through here, which is how the executed text and the displayed
    // text stay the same apart from comments.
    void comment(const char* title)
    {
        if (!forExecution) text += commentBlock(title);
    }
    // A string array is addressed by number and a matrix by its current column name: column 2 of x
    // is x[., 3] in the first case and x[., "price"] in the second.
    QString columnReference(int c) const
    {
        if (stringArray()) return QStringLiteral("%1[., %2]").arg(sym).arg(c + 1);
        return QStringLiteral("%1[., %2]").arg(sym, languageStringLiteral(column(c).name));
    }
};

// The member brings its own dot: ".header_row" and "3" give "_ctl.header_row = 3;".
QString control(const QString& member, const QString& value)
{
    return IMPORT_CONTROL_NAME + member + QStringLiteral(" = ") + value + QStringLiteral(";\n");
}

// Writes a line just for a setting that departs from the default. An empty result tells the
// generator to leave out the control structure and the loader's last argument. start and end are
// 1-based, and an end of 0 means all rows.
QString controlLines(const Writer& w, int start, int end)
{
    const bool headerOffered = w.settings.importOptions & ImportOptionHeaderRow;
    const int header = w.state.headerRow;
    QString lines;
    // The model's header row is 0-based with -1 for none, so the written number is one higher and
    // 0 stands for no header.
    if (headerOffered && header != w.state.sniffedHeaderRow)
        lines += control(QStringLiteral(".header_row"), QString::number(header + 1));
    // Data normally begins on the line after the header. With the header on row 0, start 2 is that
    // line and writes nothing, while start 3 is written. Dialogs without a header option compare
    // with row 1 instead.
    if (headerOffered ? (start > 2 && start > header + 2) : start > 1)
        lines += control(QStringLiteral(".row_range.first"), QString::number(start));
    // An end at the last row limits nothing: of 100 rows, 100 writes no line and 99 does.
    if (end > 0 && end < w.state.rowCount) lines += control(QStringLiteral(".row_range.last"), QString::number(end));
    const QStringList missing = importMissingParts(w.settings.stringMissings);
    if (w.matrix() && w.settings.missingsEnabled && !missing.isEmpty()) {
        QStringList literals;
        // Each part is quoted separately, so a quote typed by the user stays inside its own
        // string.
        for (const QString& m : missing) literals << languageStringLiteral(m);
        lines += control(QStringLiteral(".missing_vals_str"), literals.join(QStringLiteral("$~")));
    }
    // The format's own lines follow the common ones and can make the block non-empty by
    // themselves.
    return lines + w.state.controlCode;
}

// A format outside the known table must be spelled out, as in date($day, 'fmt'). A known one needs
// no text, so a type set by the user gives date($day), and an untouched column gives its bare name
// in the explicit form or nothing in the dot form.
QString dateTerm(const ImportColumnState& col, bool explicitForm)
{
    // The format sits in single quotes inside the formula, so its own single quotes are escaped
    // here; writeLoader() quotes the whole formula again for the outer string.
    const QString format = QString(col.dateFormat).replace('\'', QLatin1String("\\'"));
    if (!format.isEmpty() && !isKnownDateFormat(col.dateFormat))
        return QStringLiteral("date($%1, '%2')").arg(col.fileName, format);
    if (col.typeSetByUser) return QStringLiteral("date($%1)").arg(col.fileName);
    return explicitForm ? col.fileName : QString();
}

// An empty term means that the dot of the short form already covers the column. Dates are settled
// first because they may need a format even when the user left their type alone.
QString formulaTerm(const Writer& w, int c, bool explicitForm)
{
    const ImportColumnState& col = w.column(c);
    if (col.type == ColDate) return dateTerm(col, explicitForm);
    if (!col.typeSetByUser) return explicitForm ? col.fileName : QString();
    const bool factors = w.matrix() && w.settings.stringsAsFactors;
    // The plain wrapper serves numbers, and also text and categories when factors are off or a
    // string array is loaded. With factors on, a user-typed string column "city" gives str(city)
    // and a category gives cat(city).
    const char* wrapper = "pass(%1)";
    if (factors && col.type == ColString) wrapper = "str(%1)";
    if (factors && col.type == ColCategory) wrapper = "cat(%1)";
    return QString::fromLatin1(wrapper).arg(col.fileName);
}

// A file taken whole with no user edits loads without a formula argument.
bool formulaNeeded(const Writer& w)
{
    return w.selection.selected.size() < w.state.columns.size() || !w.selection.changed.isEmpty();
}

// Chooses between naming each selected column and starting from the dot. The selection must not be
// empty, because its size is a divisor below; the generator refuses an empty one beforehand.
bool explicitFormulaChosen(const Writer& w)
{
    const ColumnSelection& s = w.selection;
    // Once many columns are dropped, naming the kept ones is the shorter text. With 10 selected
    // the limit is 5 deselected; with a single one it truncates to 0, so the explicit form is
    // taken even if nothing is deselected.
    if (s.deselected.size() >= int(s.selected.size() * 0.5)) return true;
    // The share must exceed the limit: 9 changed of 10 pass, 8 of 10 do not.
    return w.state.columns.size() < EXPLICIT_COLUMN_LIMIT &&
           double(s.changed.size()) / double(s.selected.size()) > EXPLICIT_CHANGED_SHARE;
}

// The explicit form joins the selected columns, as in "a + pass(b)". The short form starts from
// all columns, adds the changed ones and subtracts the deselected ones: of a to f with b retyped
// as a number and f switched off it gives ". + pass(b) - f".
QString formula(const Writer& w)
{
    const bool explicitForm = explicitFormulaChosen(w);
    const QList<int>& listed =
        explicitForm || w.selection.changed.isEmpty() ? w.selection.selected : w.selection.changed;
    QStringList terms;
    for (int c : listed) {
        const QString term = formulaTerm(w, c, explicitForm);
        // Untouched columns give empty terms in the short form; keeping them would leave stray
        // plus signs.
        if (!term.isEmpty()) terms << term;
    }
    if (explicitForm) return terms.join(QStringLiteral(" + "));
    QString f = QStringLiteral(".");
    if (!terms.isEmpty()) f += QStringLiteral(" + ") + terms.join(QStringLiteral(" + "));
    for (int c : w.selection.deselected) f += QStringLiteral(" - ") + w.column(c).fileName;
    return f;
}

// withControl must be true exactly when the control variable was declared earlier in the text, or
// the call would name an undeclared variable.
void writeLoader(Writer& w, bool withControl)
{
    w.comment("Perform import");
    w.text += w.sym + QStringLiteral(" = ") + (w.matrix() ? QStringLiteral("loadd") : QStringLiteral("loaddsa")) +
              QLatin1Char('(') + languageStringLiteral(w.state.fileName);
    // The formula is quoted as a whole, so names from the file cannot end the string early.
    if (formulaNeeded(w)) w.text += QStringLiteral(", ") + languageStringLiteral(formula(w));
    if (withControl) w.text += QStringLiteral(", ") + IMPORT_CONTROL_NAME;
    w.text += QStringLiteral(");\n");
}

// Each helper may return an empty text; its statement and heading are then left out together.
void writeCategories(Writer& w)
{
    for (int c : w.selection.selected) {
        const ImportColumnState& col = w.column(c);
        // Maps that nobody edited need no code, and a map left on a column since retyped as a
        // number or date is ignored.
        if (!col.categories.isModified() || (col.type != ColString && col.type != ColCategory)) continue;
        const QString reclassify = reclassifyCode(col.categories, w.columnReference(c));
        if (!reclassify.isEmpty()) {
            w.comment("Reclassify modified keys");
            w.text += reclassify + QStringLiteral(";\n");
        }
        const QString labels = setColLabelsCode(col.categories, w.sym, col.name);
        if (!labels.isEmpty()) {
            w.comment("Set new lookup map");
            w.text += labels + QStringLiteral(";\n");
        }
    }
}

// One statement renames everything. The two lists grow in step, so the n-th new name belongs to
// the n-th old one: x = dfname(move(x), "price"$|"qty", "X1"$|"X2").
void writeRenames(Writer& w)
{
    QStringList newNames, oldNames;
    for (int c : w.selection.selected) {
        const ImportColumnState& col = w.column(c);
        // Without a name from the file there is nothing to rename from.
        if (col.fileName.isEmpty() || col.fileName == col.name) continue;
        newNames << languageStringLiteral(col.name);
        oldNames << languageStringLiteral(col.fileName);
    }
    if (newNames.isEmpty()) return;
    w.comment("Rename column headers");
    w.text += QStringLiteral("%1 = dfname(move(%1), %2, %3);\n")
                  .arg(w.sym, newNames.join(QStringLiteral("$|")), oldNames.join(QStringLiteral("$|")));
}

// Does nothing when the state carries no expression function, as in a default-built
// ImportModelState.
void writeFilters(Writer& w)
{
    if (w.settings.filtersEmpty || !w.state.filterExpressions) return;
    QStringList expressions;
    for (int c : w.selection.selected) {
        // The walk covers the selected columns, so clauses on a deselected column are dropped;
        // that column is not in the loaded data.
        const QList<FilterClause> clauses = w.settings.filters.value(c);
        if (!clauses.isEmpty()) expressions += w.state.filterExpressions(w.columnReference(c), clauses);
    }
    if (expressions.isEmpty()) return;
    w.comment("Filter the data");
    // Several expressions must all hold for a row to stay: two become "(e1 .and e2)", a single one
    // goes in bare.
    const QString condition = expressions.size() == 1
                                  ? expressions.first()
                                  : QStringLiteral("(%1)").arg(expressions.join(QStringLiteral(" .and ")));
    w.text += QStringLiteral("%1 = selif(%1, %2);\n\n").arg(w.sym, condition);
}

// numericMissing must already have passed the number check, because its parts enter the code
// unquoted: "-99, 999" becomes miss(move(x), -99|999).
void writeMatrixEdits(Writer& w, const QStringList& numericMissing)
{
    if (!numericMissing.isEmpty()) {
        w.comment("Filter missings");
        w.text += QStringLiteral("%1 = miss(move(%1), %2);\n\n").arg(w.sym, numericMissing.join(QLatin1Char('|')));
    }
    // Metadata is removed just when the option was available and the user cleared it; a disabled
    // option changes nothing.
    if (w.settings.keepMetadataEnabled && !w.settings.keepMetadata) {
        w.comment("Remove metadata");
        w.text += QStringLiteral("%1 = asmatrix(%1);\n\n").arg(w.sym);
    }
}

// The empty text is the refusal signal, so callers test the result; the message pointer may be
// null.
QString refuse(QString* errorMessage, const QString& message)
{
    if (errorMessage) *errorMessage = message;
    return QString();
}

} // namespace

QStringList importMissingParts(const QString& text)
{
    QStringList parts;
    // The split drops the gap in "NA,,x", and the check after trimming drops parts made of blanks:
    // " NA, ,-99" gives "NA" and "-99".
    for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString trimmed = part.trimmed();
        if (!trimmed.isEmpty()) parts << trimmed;
    }
    return parts;
}

QStringList importNonNumericParts(const QStringList& parts)
{
    QStringList bad;
    for (const QString& part : parts) {
        bool ok = false;
        const double v = part.toDouble(&ok);
        if (!ok || !std::isfinite(v)) bad << part;
    }
    return bad;
}

ColumnSelection importColumnSelection(const QVector<bool>& enabled, const ImportModelState& state)
{
    ColumnSelection s;
    // Flags that do not match the columns give an empty selection, which the generator then
    // refuses as having no columns.
    if (enabled.size() != state.columns.size()) return s;
    for (int c = 0; c < enabled.size(); ++c) {
        if (!enabled[c]) {
            s.deselected << c;
            continue;
        }
        s.selected << c;
        if (state.columns[c].typeSetByUser || state.columns[c].dateFormatSetByUser) s.changed << c;
    }
    return s;
}

// All refusals come before the first text is written, so a caller gets a complete program or none.
// The statements then follow the order control, loader, categories, renames, filters, matrix
// edits.
QString importGenerateProgram(const ImportDialogSettings& settings, const ImportModelState& state, bool forExecution,
                              QString* errorMessage)
{
    Writer w{settings, state, forExecution, settings.symbolName.trimmed(), {}, {}};
    if (w.sym.isEmpty()) return refuse(errorMessage, QString::fromLatin1(MSG_NO_SYMBOL));
    // The name goes into the program bare, not as a string, so anything but a plain name would
    // change the code.
    if (!isLanguageName(w.sym)) return refuse(errorMessage, QString::fromLatin1(MSG_BAD_SYMBOL));
    w.selection = importColumnSelection(settings.enabled, state);
    if (w.selection.selected.isEmpty()) return refuse(errorMessage, QString::fromLatin1(MSG_NO_COLUMNS));
    // Rows turn 1-based here: 0 to 9 becomes 1 to 10, and an end of -1 becomes 0 for all rows.
    const int start = state.startRow + 1;
    const int end = state.endRow < 0 ? 0 : state.endRow + 1;
    if (start < 1) return refuse(errorMessage, QString::fromLatin1(MSG_BAD_START));
    if (end != 0 && start > end) return refuse(errorMessage, QString::fromLatin1(MSG_BAD_END));
    QStringList numericMissing;
    // For a string array the list stays empty, so a bad entry in that field does not block the
    // import.
    if (w.matrix() && settings.missingsEnabled) numericMissing = importMissingParts(settings.numericMissings);
    const QStringList bad = importNonNumericParts(numericMissing);
    if (!bad.isEmpty()) return refuse(errorMessage, QString::fromLatin1(MSG_BAD_MISSING).arg(bad.join(", ")));

    // Computed ahead of the declaration, because both the structure and the loader's last argument
    // depend on there being any lines.
    const QString lines = controlLines(w, start, end);
    if (!lines.isEmpty()) {
        w.comment("File Control Options");
        w.text += QStringLiteral("struct LoadFileControl %1;\n%1 = LoadFileControlCreate();\n").arg(IMPORT_CONTROL_NAME);
        w.text += lines;
    }
    writeLoader(w, !lines.isEmpty());
    if (!w.stringArray()) {
        writeCategories(w);
        writeRenames(w);
    }
    // For a matrix the filter refers to columns by their current names, so it must follow the
    // renames.
    writeFilters(w);
    if (w.matrix()) writeMatrixEdits(w, numericMissing);
    return w.text;
}

// Copies the model's state into a plain record, except for the filter function, which still calls
// the model; the model must outlive the record.
ImportModelState importModelState(AbstractFileModel* model)
{
    ImportModelState s;
    s.flags = model->importFlags();
    s.headerRow = model->headerInfo().headerRow();
    s.sniffedHeaderRow = model->sniffedHeaderRow();
    s.startRow = model->startRow();
    s.endRow = model->endRow();
    s.rowCount = model->rowCount();
    s.fileName = model->fileName();
    // The format's lines must use the same variable name that the generator declares.
    s.controlCode = model->generateControlCode(IMPORT_CONTROL_NAME);
    const QSet<int> typed = model->typeOverrides(), formatted = model->dateFormatOverrides();
    for (int c = 0; c < model->columnCount(); ++c) {
        // The values follow the field order of ImportColumnState. The two flags at the end are
        // both bool, so swapping them would compile unnoticed.
        s.columns << ImportColumnState{model->columnName(c),        model->fileColumnName(c),
                                       model->columnType(c),        model->columnDateFormat(c),
                                       model->columnCategoryMap(c), typed.contains(c),
                                       formatted.contains(c)};
    }
    s.filterExpressions = [model](const QString& reference, const QList<FilterClause>& clauses) {
        return model->filterExpressions(reference, clauses);
    };
    return s;
}
