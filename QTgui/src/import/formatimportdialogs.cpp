// The format dialogs: the CSV separator and quote with the process-wide "Other" delimiter, the
// workbook's sheet, the data file's plane chooser, and the statistical-package dialog.
// Not the reloading itself, which the preview models do.
#include "import/formatimportdialogs.h"
#include "engine/orveximport.h"

#include <QComboBox>
#include <QFormLayout>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QVBoxLayout>

#include "symbols/symboldata.h"

namespace {

// Combo data -> character; filled once, the "Other" entry changes later for every dialog.
QMap<int, QChar>& delimiterMap()
{
    // Built on first use and shared by all dialogs. Callers get a reference, so a new "Other"
    // character is written into this map itself.
    static QMap<int, QChar> map;
    return map;
}

QMap<int, QChar>& quoteMap()
{
    static QMap<int, QChar> map;
    return map;
}

void fillCharacterMaps()
{
    // Filling again for a second dialog would wipe the "Other" character stored by the first.
    if (delimiterMap().isEmpty())
        delimiterMap() = {{CSVFileImportDialog::Comma, ','},
                          {CSVFileImportDialog::Whitespace, ' '},
                          {CSVFileImportDialog::Semicolon, ';'},
                          {CSVFileImportDialog::Tab, '\t'},
                          {CSVFileImportDialog::Other, QChar()}};
    if (quoteMap().isEmpty()) quoteMap() = {{CSVFileImportDialog::DoubleQuote, '"'}, {CSVFileImportDialog::SingleQuote, '\''}};
}

// A value that is not in the box gives index -1, which leaves nothing selected.
void selectData(QComboBox* box, int data) { box->setCurrentIndex(box->findData(data)); }

} // namespace

// ---- delimited text ----

CSVFileImportDialog::CSVFileImportDialog(const QString& fileName, QWidget* parent)
    : AbstractFileImportDialog(new CSVFileModel(fileName), parent)
{
    fillCharacterMaps();
    // Connected before the set-up, so that a dialect reported as early as that is not missed.
    connect(static_cast<CSVFileModel*>(model), &CSVFileModel::dialectChanged, this, &CSVFileImportDialog::dialectFound);
    setupImportUi();
}

ImportFormatMap CSVFileImportDialog::supportedFormats()
{
    return {{QStringLiteral("CSV Document"), {"csv", "tsv", "txt"}}};
}

QChar CSVFileImportDialog::otherDelimiter() { return delimiterMap().value(Other); }

QList<FormWidget> CSVFileImportDialog::customOptions()
{
    delimiterBox = new QComboBox;
    // The data is the count before the entry is added, so the entries get 0 to 4. These are the
    // keys into delimiterMap, so the texts must keep the order of the enum.
    for (const char* text : {"Comma", "Whitespace", "Semi-colon", "Tab", "Other"})
        delimiterBox->addItem(QIcon(), QString::fromLatin1(text), delimiterBox->count());
    quoteBox = new QComboBox;
    quoteBox->addItem(QIcon(), QStringLiteral("Double quote (\")"), DoubleQuote);
    quoteBox->addItem(QIcon(), QStringLiteral("Single quote (')"), SingleQuote);
    // Connected after the entries are in: the first entry added to a combo box changes its current
    // index and would start updateCSVSettings too early.
    connect(delimiterBox, qOverload<int>(&QComboBox::currentIndexChanged), this, &CSVFileImportDialog::updateCSVSettings);
    connect(quoteBox, qOverload<int>(&QComboBox::currentIndexChanged), this, &CSVFileImportDialog::updateCSVSettings);
    return {{QStringLiteral("Separator"), delimiterBox}, {QStringLiteral("Quote"), quoteBox}};
}

void CSVFileImportDialog::takeCurrentCharacters()
{
    currentDelimiter = delimiterMap().value(delimiterBox->currentData().toInt());
    currentQuote = quoteMap().value(quoteBox->currentData().toInt());
}

// Brings the boxes in line with the dialect that the model found, without sending the choice back
// to the model.
void CSVFileImportDialog::dialectFound(CSVDialect dialect)
{
    // Without the blockers, selecting an entry would run updateCSVSettings, which processes the
    // file again and asks for a character when the entry is "Other".
    const QSignalBlocker blockDelimiter(delimiterBox), blockQuote(quoteBox);
    const QChar delimiter = QLatin1Char(dialect.delimiter);
    int choice = Other;
    // The "Other" entry is left out of the search, as its character varies. A ';' selects
    // Semicolon; a '|' matches nothing, so it is stored under "Other" and that entry is selected.
    for (auto it = delimiterMap().constBegin(); it != delimiterMap().constEnd(); ++it)
        if (it.key() != Other && it.value() == delimiter) {
            choice = it.key();
            break;
        }
    if (choice == Other) delimiterMap()[Other] = delimiter;
    selectData(delimiterBox, choice);
    // A quote outside the map, including none at all, shows as the double quote.
    selectData(quoteBox, quoteMap().key(QLatin1Char(dialect.quoteChar), DoubleQuote));
    // Reads the boxes and the map, so it must come after both have been updated.
    takeCurrentCharacters();
}

// Asks until the answer is one character other than the quote; false on Cancel.
bool CSVFileImportDialog::askCustomDelimiter()
{
    for (;;) {
        bool ok = false;
        const QString answer = QInputDialog::getText(this, QStringLiteral("Custom Delimiter"), QStringLiteral("Delimiter:"),
                                                     QLineEdit::Normal, QString(), &ok);
        if (!ok) return false;
        // The character reaches the map only once it is accepted, so Cancel leaves the earlier one
        // in place.
        if (answer.size() == 1 && answer[0] != currentQuote) {
            delimiterMap()[Other] = answer[0];
            return true;
        }
        QMessageBox::critical(this, messageTitle(),
                              answer.size() == 1 ? QStringLiteral("Delimiter can't be the same as the quote separator")
                                                 : QStringLiteral("Delimiter must not be empty or longer than 1 character"));
    }
}

// Both boxes lead here. The characters are taken over only after any question has been answered,
// so until then the current ones are still those of the shown preview.
void CSVFileImportDialog::updateCSVSettings()
{
    auto* csv = qobject_cast<CSVFileModel*>(model);
    if (!csv) return;
    if (delimiterBox->currentData().toInt() == Other && !askCustomDelimiter()) {
        const QSignalBlocker block(delimiterBox);
        // After Cancel the box returns to the delimiter in use: if that was ';', Semicolon is
        // selected again. The blocker keeps this from starting another round.
        selectData(delimiterBox, delimiterMap().key(currentDelimiter, Comma));
        return;
    }
    // Old messages go before the processing, so that those of the new pass stay visible.
    clearMessages();
    takeCurrentCharacters();
    csv->setDelimiterAndQuote(currentDelimiter, currentQuote);
}

// ---- workbooks ----

XLSFileImportDialog::XLSFileImportDialog(const QString& fileName, QWidget* parent)
    : AbstractFileImportDialog(new XLSFileModel(fileName), parent)
{
    connect(static_cast<XLSFileModel*>(model), &XLSFileModel::sheetsFound, this, &XLSFileImportDialog::showSheets);
    setupImportUi();
    // sheetBox is created in customOptions, so it can be connected only after the set-up.
    connect(sheetBox, qOverload<int>(&QComboBox::currentIndexChanged), this, &XLSFileImportDialog::updateXlsSettings);
}

ImportFormatMap XLSFileImportDialog::supportedFormats()
{
    return {{QStringLiteral("Microsoft Excel Document"), {"xls", "xlsx", "xlsm"}}};
}

QList<FormWidget> XLSFileImportDialog::customOptions()
{
    sheetBox = new QComboBox;
    sheetBox->setEditable(false);
    return {{QStringLiteral("Sheets"), sheetBox}};
}

void XLSFileImportDialog::showSheets(const QStringList& sheets)
{
    if (sheets.isEmpty()) return;
    // Clearing and filling change the current index, and each change would otherwise call setSheet
    // and load the workbook again.
    const QSignalBlocker block(sheetBox);
    sheetBox->clear();
    sheetBox->addItems(sheets);
    // The bounds keep the index within the list: with 3 sheets, -1 becomes 0 and 5 becomes 2.
    if (sheetBox->count() > 0)
        sheetBox->setCurrentIndex(qBound(0, static_cast<XLSFileModel*>(model)->sheet(), sheetBox->count() - 1));
}

void XLSFileImportDialog::updateXlsSettings()
{
    if (auto* xls = qobject_cast<XLSFileModel*>(model)) xls->setSheet(sheetBox->currentIndex());
}

// ---- the system's data files ----

QList<QPair<QString, QList<int>>> importPlaneItems(SymbolData* array)
{
    QList<QPair<QString, QList<int>>> items;
    if (!array || array->type != SymArray) return items;
    ArrayTraverse traverse(array);
    traverse.initDimensions();
    const int64_t planes = traverse.planeCount();
    for (int64_t p = 0; p < planes; ++p) {
        QString text = QStringLiteral("[ ");
        // The indexes 2 and 1 give "[ 2 , 1 , . , . ]"; the two dots stand for the rows and
        // columns on show.
        for (int index : traverse.planeIndexes()) text += QStringLiteral("%1 , ").arg(index);
        items.append({text + QStringLiteral(". , . ]"), traverse.planeIndexes()});
        // Moves on only after the label and the index list have both been taken from the current
        // plane.
        traverse.nextPlane();
    }
    return items;
}

ORVEXDataFileImportDialog::ORVEXDataFileImportDialog(const QString& fileName, QWidget* parent)
    : AbstractFileImportDialog(new ORVEXDataFileModel(fileName), parent)
{
    setupImportUi();
    connect(model, &AbstractFileModel::endLoadPreview, this, &ORVEXDataFileImportDialog::checkModelType);
}

ImportFormatMap ORVEXDataFileImportDialog::supportedFormats()
{
    return {{QStringLiteral("ORVEX Dataset"), {"fmt", "fst", "dat", "odat"}}};
}

// The box and the note are created without a parent; placing them in the layouts of planePanel
// makes the panel their owner, so returning the panel alone is enough.
QList<QWidget*> ORVEXDataFileImportDialog::extraOptionWidgets()
{
    planeBox = new QComboBox;
    planeBox->setObjectName(QStringLiteral("planeBox"));
    planeBox->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Preferred);
    connect(planeBox, qOverload<int>(&QComboBox::currentIndexChanged), this, &ORVEXDataFileImportDialog::updateActivePlane);
    auto* chooser = new QFormLayout;
    chooser->setContentsMargins(0, 0, 0, 0);
    chooser->setLabelAlignment(Qt::AlignRight);
    chooser->addRow(QStringLiteral("View Plane"), planeBox);
    auto* note = new QLabel(QStringLiteral("<html><head/><body><i>All hyper planes will be imported</i></body></html>"));
    note->setWordWrap(true);
    planePanel = new QWidget;
    planePanel->setObjectName(QStringLiteral("planePanel"));
    auto* column = new QVBoxLayout(planePanel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setAlignment(Qt::AlignTop);
    column->addLayout(chooser);
    column->addWidget(note);
    return {planePanel};
}

// Runs after each preview load, since whether there are planes to choose from is known only then.
void ORVEXDataFileImportDialog::checkModelType()
{
    const auto items = importPlaneItems(static_cast<ORVEXDataFileModel*>(model)->array());
    if (items.isEmpty()) {
        planePanel->hide();
        return;
    }
    const QSignalBlocker block(planeBox); // the preview already shows the first plane
    planeBox->clear();
    // The index list travels as the entry's data, so updateActivePlane need not parse the label.
    for (const auto& item : items) planeBox->addItem(item.first, QVariant::fromValue(item.second));
    planePanel->show();
}

void ORVEXDataFileImportDialog::updateActivePlane()
{
    if (auto* data = static_cast<ORVEXDataFileModel*>(model))
        data->setPlaneIndexes(planeBox->currentData().value<QList<int>>());
}

// ---- statistical-package files ----

ReadStatFileImportDialog::ReadStatFileImportDialog(const QString& fileName, QWidget* parent)
    : AbstractFileImportDialog(new ReadStatFileModel(fileName), parent)
{
    setupImportUi();
}

ImportFormatMap ReadStatFileImportDialog::supportedFormats()
{
    // One dialog serves all three formats, as a single model and reader handle them.
    return {{QStringLiteral("SAS Dataset"), {"sas7bdat"}},
            {QStringLiteral("SPSS Dataset"), {"por", "sav"}},
            {QStringLiteral("Stata Dataset"), {"dta"}}};
}
