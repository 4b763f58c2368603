// The import dialog base: widgets and their connections, loading with the progress overlay, the
// row, column, type and missing-value reactions, the code view and "&Import".
// Not the program's text (importprogram.cpp) nor a format's own options (formatimportdialogs.cpp).
#include "import/abstractfileimportdialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

#include "codeedit/abstractqsciscintilla.h"
#include "codeedit/lexer/qscilexerorvex.h"
#include "common/guiutils.h"
#include "data/categorysettingsdialog.h"
#include "data/columntypestyledelegate.h"
#include "data/dateformatdialog.h"
#include "data/filterdatamodel.h"
#include "data/symbolfilterengine.h"
#include "data/symbolfilterpanels.h"
#include "data/symbolfilterview.h"
#include "engine/orvexhost.h"
#include "engine/orveximport.h"
#include "execution/commandaction.h"
#include "import/filesymbolview.h"
#include "preferences/preferencesdata.h"
#include "symbols/symbolfiltermodel.h"
#include "symbols/symbolfiltersortfilterproxymodel.h"

namespace {

// Puts a file model's preview, its column list and its options into one dialog and turns their
// state into program text. setupImportUi has to run before start, because the slots use its
// widgets without null checks; start then queues loadModel, which connects the filtered preview to
// the table. After that, slots write a changed option to the model or read it back through
// importSettings, and onGenerateCodeClicked rewrites the code view. importData generates the text
// once more for execution, checks the loader procedures and hands the text to CommandAction.
constexpr int OVERLAY_DELAY_MS = 1000;   // a quick load never shows the overlay
constexpr int ROW_FIELD_WIDTH = 50;
constexpr int CODE_FONT_POINTS = 10;
constexpr int LEGEND_SWATCH_WIDTH = 30;
constexpr int DIALOG_WIDTH = 1200, DIALOG_HEIGHT = 700;
constexpr int TABLE_STRETCH = 3;
constexpr int LEFT_STRETCH = 1, RIGHT_STRETCH = 2;
constexpr int NAME_SPACING = 10, LEGEND_SPACING = 20;
// The progress bar's scale for the steps after the first: the step number out of the last step.
constexpr int STEP_SCALE = 8;

const char* const LOAD_FAILED = "The file could not be loaded. The file could be corrupt or not supported. If you "
                                "believe this to be an error please contact Tarnex Systems";
const char* const NO_LOADER = "The import program needs loadd, loaddsa, LoadFileControlCreate and the structure "
                              "LoadFileControl, which the workspace cannot find in its libraries. Check the library "
                              "paths of the configuration.";
// What the loader procedures are called; each must be in the workspace's library index.
const char* const LOADER_NAMES[] = {"loadd", "loaddsa", "LoadFileControlCreate", "LoadFileControl"};

QString stepText(ProcessingStep step)
{
    // A step without a text of its own gives an empty string, which updateProcessing takes as
    // "leave the shown text alone".
    switch (step) {
    case FileImport: return QStringLiteral("Importing file...");
    case SheetInformation: return QStringLiteral("Reading sheet information...");
    case HeaderInformation: return QStringLiteral("Reading header information...");
    case DataAnalysis: return QStringLiteral("Analyzing data...");
    case DataReading: return QStringLiteral("Reading data...");
    case ColumnTypeAnalysis: return QStringLiteral("Analyzing column types...");
    case HeaderBuilding: return QStringLiteral("Building headers...");
    default: return QString();
    }
}

QLineEdit* rowField(const QString& text, int bottom, QWidget* parent)
{
    auto* edit = new QLineEdit(text, parent);
    edit->setMaximumWidth(ROW_FIELD_WIDTH);
    // With a validator set, QLineEdit holds back editingFinished on Return until the text is
    // acceptable. The lower bound differs by field: 1 for the first row, 0 for the header row, -1
    // for the last row.
    edit->setValidator(new QIntValidator(bottom, INT_MAX, edit));
    return edit;
}

QFormLayout* form()
{
    auto* f = new QFormLayout;
    f->setLabelAlignment(Qt::AlignRight);
    return f;
}

QWidget* swatch(const char* style)
{
    auto* w = new QLabel;
    w->setFixedWidth(LEGEND_SWATCH_WIDTH);
    w->setStyleSheet(QString::fromLatin1(style));
    return w;
}

QGroupBox* legend()
{
    auto* box = new QGroupBox(QStringLiteral("Legend"));
    auto* row = new QHBoxLayout(box);
    QFormLayout* left = form();
    left->addRow(QStringLiteral("Category"), swatch("background: rgba(255,87,51,127); border: 1px solid black;"));
    left->addRow(QStringLiteral("Date"), swatch("background: rgba(219,250,189,127); border: 1px solid black;"));
    QFormLayout* right = form();
    right->addRow(QStringLiteral("Missing"), swatch("background: rgba(226,226,226,127); border: 1px solid black;"));
    right->addRow(QStringLiteral("String"), swatch("background: rgba(255,255,153,127); border: 1px solid black;"));
    auto* line = new QFrame;
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    row->addLayout(left);
    row->addWidget(line);
    row->addLayout(right);
    return box;
}

// The field's integer in *value; false when it holds no number.
bool fieldNumber(const QLineEdit* edit, int* value)
{
    // toInt gives 0 for text it cannot read, so *value is overwritten on failure too and callers
    // have to test the result first.
    bool ok = false;
    *value = edit->text().toInt(&ok);
    return ok;
}

} // namespace

bool importLoaderAvailable(WorkspaceHandle* workspace)
{
    // Opens a short-lived session on the workspace, loads the library index and looks up each
    // loader name in it. A null workspace or a session that cannot be created counts as "not
    // available".
    if (!workspace) return false;
    uidebugSession* s = uidebugSessionCreate(workspace, nullptr, 1);
    if (!s) return false;
    bool all = uidebugLoadLibraryIndex(s, 0, 1) >= 0;
    // Once one lookup fails, && skips the remaining ones. The loop has no early return, so the
    // session below is freed on success and failure alike.
    for (const char* name : LOADER_NAMES)
        all = all && uidebugLocateSymbol(s, name, nullptr, nullptr, nullptr) == 0;
    uidebugSessionFree(s);
    return all;
}

QString AbstractFileImportDialog::messageTitle() { return orvexTitle(); }

// The model must not be null, and the dialog takes it over: the destructor disposes of it. No
// widgets are built here; that is left to setupImportUi.
AbstractFileImportDialog::AbstractFileImportDialog(AbstractFileModel* model, QWidget* parent)
    : QDialog(parent), LoadingIndicator(this, QStringLiteral("Scanning File..."), OVERLAY_DELAY_MS), model(model)
{
    setWindowIcon(QIcon(QStringLiteral(":/images/orvex11_appicon.png")));
    setWindowTitle(QStringLiteral("Import Data [%1]").arg(model->fileName()));
}

AbstractFileImportDialog::~AbstractFileImportDialog()
{
    // These widgets were never given to a layout and so have no parent that would delete them. A
    // widget inside a group that is itself unplaced must not be listed separately, or it would be
    // deleted twice.
    qDeleteAll(unplaced);
    delete filterEngine; // before the model it filters and the widgets that show it
    filterEngine = nullptr;
    // The child widgets are destroyed by the base class after this body, so the model is released
    // later, from the event loop, when no view refers to it any more.
    model->deleteLater();
}

// ---- set-up ----

QWidget* AbstractFileImportDialog::buildRightPane()
{
    view = new FileSymbolView;
    view->setSortingEnabled(false);
    codeView = new AbstractQsciScintilla;
    codeView->setLexer(new QsciLexerORVEX(codeView));
    codeView->setReadOnly(true);
    codeView->setFolding(QsciScintilla::NoFoldStyle, 2);
    codeView->setEditorFont(PreferencesData::sourceCodeFont(CODE_FONT_POINTS));
    codeView->applyColorPreferences();
    codeView->setMarginsBackgroundColor(codeView->lexer()->defaultPaper());
    auto* splitter = new QSplitter(Qt::Vertical);
    // Neither the table nor the code can be dragged down to nothing.
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(view);
    splitter->addWidget(codeView);
    splitter->setStretchFactor(0, TABLE_STRETCH);
    auto* cancel = new QPushButton(QStringLiteral("&Cancel"));
    auto* import = new QPushButton(QStringLiteral("&Import"));
    // QDialog makes its push buttons auto-default, and such a button is clicked by Return when it
    // has the focus. Switching that off goes together with keyPressEvent, which swallows Return
    // for the dialog.
    cancel->setAutoDefault(false);
    import->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(import, &QPushButton::clicked, this, &AbstractFileImportDialog::importData);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(import);
    auto* pane = new QWidget;
    auto* column = new QVBoxLayout(pane);
    column->addWidget(splitter);
    column->addLayout(buttons);
    return pane;
}

// Creates the standard option widgets whatever the format supports, because importSettings and the
// slots read them unconditionally. The importOptions bits decide just whether a widget goes into
// the layout or into unplaced.
QWidget* AbstractFileImportDialog::buildOptionsColumn()
{
    const int options = importOptions();
    auto* importGroup = new QGroupBox(QStringLiteral("&Import"));
    QFormLayout* importForm = form();
    importTypeBox = new QComboBox;
    importTypeBox->addItem(QStringLiteral("Matrix"), int(ImportMatrix));
    // The flag is stored as item data, so updateImportType and setForcedImportType do not depend
    // on the order or wording of the entries.
    importTypeBox->addItem(QStringLiteral("String Array"), int(ImportStringArray));
    keepMetadataBox = new QCheckBox;
    keepMetadataBox->setChecked(true);
    stringsAsFactorsBox = new QCheckBox;
    stringsAsFactorsBox->setChecked(true);
    importForm->addRow(QStringLiteral("Import As"), importTypeBox);
    importForm->addRow(QStringLiteral("Keep Metadata"), keepMetadataBox);
    importForm->addRow(QStringLiteral("Strings as Factors"), stringsAsFactorsBox);
    importGroup->setLayout(importForm);
    // Connected after the items are added: the first addItem makes that item current and emits
    // currentIndexChanged, and updateImportType would then use check boxes and fields that do not
    // exist yet.
    connect(importTypeBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &AbstractFileImportDialog::updateImportType);
    // clicked, unlike toggled, is not emitted by setChecked, so setting a box from code does not
    // regenerate the program.
    connect(keepMetadataBox, &QCheckBox::clicked, this, &AbstractFileImportDialog::onGenerateCodeClicked);
    connect(stringsAsFactorsBox, &QCheckBox::clicked, this, &AbstractFileImportDialog::onGenerateCodeClicked);

    firstRowEdit = rowField(QStringLiteral("1"), 1, nullptr);
    lastRowEdit = rowField(QStringLiteral("-1"), -1, nullptr);
    auto* range = new QWidget;
    auto* rangeRow = new QHBoxLayout(range);
    rangeRow->setContentsMargins(0, 0, 0, 0);
    rangeRow->setAlignment(Qt::AlignLeft);
    rangeRow->addWidget(firstRowEdit);
    rangeRow->addWidget(new QLabel(QStringLiteral("to")));
    rangeRow->addWidget(lastRowEdit);
    connect(firstRowEdit, &QLineEdit::editingFinished, this, &AbstractFileImportDialog::updateRowRange);
    connect(lastRowEdit, &QLineEdit::editingFinished, this, &AbstractFileImportDialog::updateRowRange);

    auto* missingGroup = new QGroupBox(QStringLiteral("Values as &Missings"));
    QFormLayout* missingForm = form();
    numericMissingsEdit = new QLineEdit;
    numericMissingsEdit->setPlaceholderText(QStringLiteral("-999, 9999"));
    stringMissingsEdit = new QLineEdit;
    stringMissingsEdit->setPlaceholderText(QStringLiteral("N/A, ."));
    missingForm->addRow(QStringLiteral("Numeric Values"), numericMissingsEdit);
    missingForm->addRow(QStringLiteral("String Values"), stringMissingsEdit);
    missingGroup->setLayout(missingForm);
    connect(numericMissingsEdit, &QLineEdit::editingFinished, this, &AbstractFileImportDialog::onNumericMissingsChanged);
    connect(stringMissingsEdit, &QLineEdit::editingFinished, this, &AbstractFileImportDialog::onStringMissingsChanged);

    // The header field accepts 0, which stands for the model's header row -1, while the first data
    // row starts at 1.
    headerRowEdit = rowField(QStringLiteral("1"), 0, nullptr);
    connect(headerRowEdit, &QLineEdit::editingFinished, this, &AbstractFileImportDialog::updateHeaderRow);
    // Return emits both signals. The second call ends at the comparison in updateHeaderRow once
    // the model reports the new row.
    connect(headerRowEdit, &QLineEdit::returnPressed, this, &AbstractFileImportDialog::updateHeaderRow);

    auto* fileGroup = new QGroupBox(QStringLiteral("&File"));
    QFormLayout* fileForm = form();
    if (options & ImportOptionHeaderRow) fileForm->addRow(QStringLiteral("Header Row"), headerRowEdit);
    else unplaced << headerRowEdit;
    // The form becomes the owner of the format's widgets, so customOptions has to hand out widgets
    // that nothing else deletes.
    for (const FormWidget& row : customOptions()) fileForm->addRow(row.label, row.widget);
    fileGroup->setLayout(fileForm);

    auto* selectionGroup = new QGroupBox(QStringLiteral("&Selection"));
    QFormLayout* selectionForm = form();
    selectionGroup->setLayout(selectionForm);
    if (options & ImportOptionRowRange) {
        selectionForm->addRow(QStringLiteral("Row Range"), range);
        selectionForm->addRow(new QLabel(QStringLiteral("<html><head/><body><i>-1 means last row</i></body></html>")));
    } else {
        unplaced << range;
    }

    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setAlignment(Qt::AlignTop);
    if (options & ImportOptionType) layout->addWidget(importGroup);
    else unplaced << importGroup;
    layout->addWidget(missingGroup);
    // A format without a header row and without custom options leaves this form at 0 rows, and the
    // empty group is then not shown.
    if (fileForm->rowCount() > 0) layout->addWidget(fileGroup);
    else unplaced << fileGroup;
    for (QWidget* w : extraOptionWidgets()) layout->addWidget(w);
    if (options & ImportOptionRowRange) layout->addWidget(selectionGroup);
    else unplaced << selectionGroup;
    return column;
}

// Needs the view from buildRightPane for its column jump, and has to come before buildLeftPane,
// which puts the engine's two widgets into tabs.
void AbstractFileImportDialog::connectFilterEngine()
{
    filterEngine = new SymbolFilterEngine(model, this);
    SymbolFilterView* variables = filterEngine->filterWidget()->view();
    // onUserChangedType writes the new type itself, after its dialogs have been accepted, so the
    // delegate is set to emit the choice.
    if (auto* delegate = qobject_cast<ColumnTypeStyleDelegate*>(variables->itemDelegateForColumn(2)))
        delegate->setEmitOnly(true);
    connect(variables, &SymbolFilterView::changedType, this, &AbstractFileImportDialog::onUserChangedType);
    connect(variables, &SymbolFilterView::ensureFieldVisible, this, [this](int column) {
        // Takes the row at the top left corner of the preview, so that a jump to a column stays
        // near the rows on screen. indexAt gives an invalid index where there is no cell, and row
        // 0 is used then.
        const QModelIndex top = view->indexAt(QPoint(0, 0));
        const QModelIndex at = view->model()->index(top.isValid() ? top.row() : 0, column);
        view->scrollTo(at, QAbstractItemView::PositionAtCenter);
        view->setCurrentIndex(at);
    });
}

QWidget* AbstractFileImportDialog::buildLeftPane(QWidget* options)
{
    auto* tabs = new QTabWidget;
    tabs->addTab(filterEngine->filterWidget(), QStringLiteral("&Variables"));
    tabs->addTab(options, QStringLiteral("Import &Options"));
    tabs->addTab(filterEngine->dataFilterWidget(), QStringLiteral("&Filter"));
    symbolNameEdit = new QLineEdit;
    // textEdited reports typing and not setText, so filling in the suggested name in setupImportUi
    // does not generate a program before the file is loaded.
    connect(symbolNameEdit, &QLineEdit::textEdited, this, &AbstractFileImportDialog::onGenerateCodeClicked);
    auto* pane = new QWidget;
    auto* column = new QVBoxLayout(pane);
    column->addWidget(new QLabel(QStringLiteral("Symbol Name")));
    column->addWidget(symbolNameEdit);
    column->addSpacing(NAME_SPACING);
    column->addWidget(tabs);
    column->addSpacing(LEGEND_SPACING);
    column->addWidget(legend());
    return pane;
}

// Calls the virtual importOptions, customOptions and extraOptionWidgets, so it has to be called
// from the derived class's constructor or later. From this base constructor the calls would reach
// the defaults instead of the format's versions. The order of the steps matters too: the left pane
// needs both the finished options column and the filter engine.
void AbstractFileImportDialog::setupImportUi()
{
    QWidget* right = buildRightPane();
    QWidget* options = buildOptionsColumn();
    connectFilterEngine();
    QWidget* left = buildLeftPane(options);
    auto* splitter = new QSplitter(Qt::Horizontal);
    splitter->addWidget(left);
    splitter->addWidget(right);
    splitter->setStretchFactor(0, LEFT_STRETCH);
    splitter->setStretchFactor(1, RIGHT_STRETCH);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setAutoFillBackground(true);
    scroll->setWidget(splitter);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(scroll);
    resize(DIALOG_WIDTH, DIALOG_HEIGHT);

    symbolNameEdit->setText(model->suggestedSymbolName());
    model->setStringMissings({QString()}); // an empty text is missing from the start, as the loader reads it
    connect(model, &AbstractFileModel::headerChanged, this, &AbstractFileImportDialog::headerFound);
    // The error text replaces whatever the code view shows, since setText does not append.
    connect(model, &AbstractFileModel::loadingError, codeView, &QsciScintilla::setText);
    connect(model, &AbstractFileModel::performingStep, this, &AbstractFileImportDialog::updateProcessing);
    connect(model, &AbstractFileModel::forceImportType, this, &AbstractFileImportDialog::setForcedImportType);
}

// ---- life cycle ----

void AbstractFileImportDialog::onRefresh(QObject* context, std::function<void()> refreshed)
{
    // With context as the receiver, Qt drops the connection when that object is destroyed, so the
    // callback cannot run after it.
    connect(this, &AbstractFileImportDialog::refresh, context, std::move(refreshed));
}

void AbstractFileImportDialog::start()
{
    // Without a reader the dialog is rejected before it has been shown, and the message box
    // therefore gets dialogParent() as its parent.
    if (!model->isReaderAvailable()) {
        QMessageBox::critical(dialogParent(), messageTitle(), QStringLiteral("Import failed: %1").arg(model->lastError().first));
        reject();
        return;
    }
    // The zero timer fires from the event loop, after show() below, so the window is already up
    // when the possibly long loading begins.
    QTimer::singleShot(0, this, &AbstractFileImportDialog::loadModel);
    show();
}

void AbstractFileImportDialog::loadModel()
{
    // The flag is set before events are processed, so a second call, even one coming from that
    // nested event handling, returns at once.
    if (loaded) return;
    loaded = true;
    // Lets the new window paint itself before loading starts. User input is held back in the
    // queue, so no click can act on a half-loaded dialog.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (!model->loadPreview()) {
        setActive(false);
        reject();
        const QString why = model->lastError().first; // the reader's reason, where it gives one
        QMessageBox::critical(this, messageTitle(), why.isEmpty() ? QString::fromLatin1(LOAD_FAILED) : why);
    }
    view->setModel(filterEngine->proxyModel());
    SymbolFilterModel* variables = filterEngine->symbolFilterModel();
    // The connections are made after loading, so changes to the column list during it do not
    // generate a program each time. The direct calls to updateColRange and onGenerateCodeClicked
    // then bring the table and the code up to date once.
    connect(variables, &SymbolFilterModel::dataChanged, this, &AbstractFileImportDialog::onGenerateCodeClicked);
    connect(variables, &SymbolFilterModel::columnEnabledChanged, this, &AbstractFileImportDialog::updateColRange);
    updateColRange();
    connect(filterEngine->proxyModel(), &SymbolFilterSortFilterProxyModel::filterUpdated, this,
            &AbstractFileImportDialog::onGenerateCodeClicked);
    onGenerateCodeClicked();
}

// A line edit ignores Return after emitting editingFinished, so the key travels on to the dialog,
// where QDialog would click its default button. Returning without calling the base ends it here.
void AbstractFileImportDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return; // never closes the dialog
    QDialog::keyPressEvent(event);
}

// ---- progress and import type ----

void AbstractFileImportDialog::updateProcessing(ProcessingStep step, double stepProgress)
{
    const QString text = stepText(step);
    if (!text.isEmpty()) setText(text);
    // A progress of 0, also the default argument, means that the step reports no fraction of its
    // own.
    const bool indefinite = stepProgress == 0; // NaN counts as different from 0
    if (indefinite) {
        // File import gets 0 of 0, which QProgressBar shows as a busy bar. A later step shows its
        // number out of STEP_SCALE, so a step numbered 4 would stand at half.
        setMaximum(step == FileImport ? 0 : STEP_SCALE);
        setValue(step == FileImport ? 0 : int(step));
    } else {
        setMaximum(100);
        // A fraction of 0.25 becomes 25 of 100. NaN is caught first because converting it to int
        // is undefined in C++.
        setValue(std::isnan(stepProgress) ? 0 : int(stepProgress * 100));
    }
    // The isActive tests make the overlay switch once per run: the first real step turns it on,
    // further steps leave it, and NoStep turns it off.
    if (step > NoStep && !isActive()) setActive(true);
    if (step == NoStep && isActive()) setActive(false);
}

void AbstractFileImportDialog::updateImportType()
{
    ImportFlags flags(importTypeBox->currentData().toInt());
    const bool matrix = flags.testFlag(ImportMatrix);
    // Disabling has an effect beyond the look of the fields: importSettings reads isEnabled and
    // passes it on as keepMetadataEnabled and missingsEnabled.
    for (QWidget* w : {static_cast<QWidget*>(keepMetadataBox), static_cast<QWidget*>(stringsAsFactorsBox),
                       static_cast<QWidget*>(numericMissingsEdit), static_cast<QWidget*>(stringMissingsEdit)})
        w->setEnabled(matrix);
    // Metadata needs a matrix and both boxes ticked; with "Strings as Factors" cleared the flags
    // stay at ImportMatrix alone.
    if (matrix && keepMetadataBox->isChecked() && stringsAsFactorsBox->isChecked()) flags |= ImportWithMetadata;
    model->setImportFlags(flags);
    updateColRange();
}

void AbstractFileImportDialog::setForcedImportType(ImportFlags flags)
{
    // Matrix wins when both flags are set. With neither, -1 is looked up, no entry matches and the
    // current choice stays.
    const int wanted = flags.testFlag(ImportMatrix) ? int(ImportMatrix)
                       : flags.testFlag(ImportStringArray) ? int(ImportStringArray)
                                                           : -1;
    const int at = importTypeBox->findData(wanted);
    // If this changes the index, currentIndexChanged runs updateImportType, which passes the type
    // on to the model.
    if (at >= 0) importTypeBox->setCurrentIndex(at);
}

// ---- rows and columns ----

void AbstractFileImportDialog::headerFound(int headerRow, int startRow)
{
    // The model counts rows from 0 and the fields from 1: header row 0 with data from row 1 shows
    // as 1 and 2, and header row -1 shows as 0. setText does not emit editingFinished, so these
    // values are not written back to the model.
    headerRowEdit->setText(QString::number(headerRow + 1));
    firstRowEdit->setText(QString::number(startRow + 1));
    lastRowEdit->setText(QStringLiteral("-1"));
}

void AbstractFileImportDialog::updateHeaderRow()
{
    int a = 0;
    // An unreadable number or the row already in use changes nothing, which keeps a mere loss of
    // focus from resetting the first data row.
    if (!fieldNumber(headerRowEdit, &a) || a == model->headerInfo().headerRow() + 1) return;
    model->setHeaderRow(a - 1);
    // Data starts right below the header: 3 in the header field sets model row 2, puts 4 into the
    // first row field, and updateRowRange then passes start row 3. A 0 sets header row -1 and data
    // from row 1.
    firstRowEdit->setText(QString::number(a + 1));
    updateRowRange();
}

void AbstractFileImportDialog::updateRowRange()
{
    int a = 0, b = 0;
    if (!fieldNumber(firstRowEdit, &a) || a <= 0) return;
    // The order is checked for a positive last row alone, so -1 passes, while 10 to 5 is refused
    // and leaves the model untouched.
    if (!fieldNumber(lastRowEdit, &b) || (b > 0 && b < a)) return;
    // editingFinished is also emitted when a field loses the focus. Cutting the connections keeps
    // a focus change during the two setters from starting this method again with the range half
    // set.
    for (QLineEdit* e : {firstRowEdit, lastRowEdit})
        disconnect(e, &QLineEdit::editingFinished, this, &AbstractFileImportDialog::updateRowRange);
    // Rows 5 to 20 in the fields go to the model as end 19 and start 4.
    model->setEndRow(b - 1);
    model->setStartRow(a - 1);
    for (QLineEdit* e : {firstRowEdit, lastRowEdit})
        connect(e, &QLineEdit::editingFinished, this, &AbstractFileImportDialog::updateRowRange);
    updateColRange();
}

void AbstractFileImportDialog::updateColRange()
{
    // The option widgets exist before the filter engine does, so the pointer can still be null
    // here.
    if (!filterEngine) return;
    const ColumnSelection s = columnSelection();
    SymbolFilterSortFilterProxyModel* proxy = filterEngine->proxyModel();
    // The proxy gets the selection in any case, even when the table below is not ready for hiding
    // columns.
    proxy->setEnabledColumns(s.selected);
    // The proxy drops unticked columns only while it hides filtered ones; the preview never shows them.
    if (view->model() != proxy || proxy->columnCount() != model->columnCount()) return;
    // Without this exit the loop would find no column selected and hide the whole table.
    if (s.selected.isEmpty() && s.deselected.isEmpty()) return; // no column list yet
    // Goes through each column, so that a column ticked again is shown as well as an unticked one
    // hidden. With 0 and 2 selected out of four, 1 and 3 are hidden.
    for (int c = 0; c < model->columnCount(); ++c) view->setColumnHidden(c, !s.selected.contains(c));
}

void AbstractFileImportDialog::viewColumnCountChanged(int oldCount, int newCount)
{
    if (oldCount == newCount) return;
    // A single column is widened to fill the table, for example 760 pixels in a view of 800 with a
    // row header of 40. When more columns arrive, the first one gives up that width and takes the
    // second one's.
    if (oldCount == 1) view->setColumnWidth(0, view->columnWidth(1));
    else if (newCount == 1) view->setColumnWidth(0, view->width() - view->verticalHeader()->width());
    // Column hiding waits for the next turn of the event loop, when the view has finished with the
    // count change.
    QTimer::singleShot(0, this, &AbstractFileImportDialog::updateColRange);
}

bool AbstractFileImportDialog::askCategories(int column)
{
    // The categories have to be built before the dialog reads the map. The edited map is stored on
    // acceptance, and the result tells onUserChangedType whether to go on.
    model->buildCategories(column);
    CategorySettingsDialog dialog(model->columnCategoryMap(column), this);
    if (dialog.exec() != QDialog::Accepted) return false;
    model->setColumnCategoryMap(column, dialog.categoryMap());
    return true;
}

bool AbstractFileImportDialog::askDateFormat(int column)
{
    QString format = model->columnDateFormat(column);
    // A format already set for the column goes before a guess. The guess merely fills the dialog
    // and is not stored unless the user accepts it.
    if (format.isEmpty()) format = model->guessColumnDateFormat(column);
    DateFormatDialog dialog(format, this);
    if (dialog.exec() != QDialog::Accepted) return false;
    model->setColumnDateFormat(column, dialog.dateFormat());
    return true;
}

void AbstractFileImportDialog::onUserChangedType(const QModelIndex& index, int newType)
{
    // Choosing the type the column already has ends here, before a dialog opens.
    if (newType == index.data(Qt::EditRole).toInt()) return;
    QModelIndex source = index;
    // The list may be sorted or filtered, so its row is not the file's column. The row in the
    // source model is, and the model calls below need that number.
    if (auto* proxy = qobject_cast<const QSortFilterProxyModel*>(index.model())) source = proxy->mapToSource(index);
    const int column = source.row();
    // String and category columns both ask for categories. Cancelling either dialog returns before
    // setData, so the column keeps its old type.
    if ((newType == ColString || newType == ColCategory) && !askCategories(column)) return;
    if (newType == ColDate && !askDateFormat(column)) return;
    filterEngine->symbolFilterModel()->setData(source, newType, Qt::EditRole);
}

// ---- missing values ----

void AbstractFileImportDialog::onNumericMissingsChanged()
{
    QSet<double> numbers;
    for (const QString& part : importMissingParts(numericMissingsEdit->text())) {
        bool ok = false;
        const double v = part.toDouble(&ok);
        if (ok && std::isfinite(v)) numbers.insert(v);
    }
    // The model has to know the new values before the code is generated and the filters are
    // refreshed, as both work from its state.
    model->setNumericMissings(numbers);
    onGenerateCodeClicked();
    filterEngine->refreshFilters();
}

void AbstractFileImportDialog::onStringMissingsChanged()
{
    const QStringList parts = importMissingParts(stringMissingsEdit->text());
    // The parts "N/A" and "." give a set of three texts together with the empty one, so clearing
    // the field still leaves the empty text in the set.
    QSet<QString> texts(parts.begin(), parts.end());
    texts.insert(QString()); // an empty cell is missing, as the loader reads it
    model->setStringMissings(texts);
    onGenerateCodeClicked();
    filterEngine->refreshFilters();
}

// ---- the program ----

ColumnSelection AbstractFileImportDialog::columnSelection() const
{
    return importColumnSelection(filterEngine->symbolFilterModel()->enabledStates(), importModelState(model));
}

ImportDialogSettings AbstractFileImportDialog::importSettings() const
{
    // Copies the widgets' state into a plain structure, so the program generator needs no access
    // to the dialog. Options the format does not show are read from their unplaced widgets, which
    // hold the starting values.
    ImportDialogSettings s;
    s.symbolName = symbolNameEdit->text();
    s.importOptions = importOptions();
    s.enabled = filterEngine->symbolFilterModel()->enabledStates();
    s.keepMetadataEnabled = keepMetadataBox->isEnabled();
    s.keepMetadata = keepMetadataBox->isChecked();
    s.stringsAsFactors = stringsAsFactorsBox->isChecked();
    // One field answers for both, because updateImportType enables and disables the two
    // missing-value fields together.
    s.missingsEnabled = numericMissingsEdit->isEnabled();
    s.numericMissings = numericMissingsEdit->text();
    s.stringMissings = stringMissingsEdit->text();
    SymbolFilterDataFilter* filters = filterEngine->dataFilterWidget();
    // A null filter widget counts as "no filters". Otherwise the clauses are stored under the
    // column number for each column, ticked or not.
    s.filtersEmpty = !filters || filters->isEmpty();
    if (!s.filtersEmpty)
        for (int c = 0; c < s.enabled.size(); ++c) s.filters.insert(c, filters->filterModel()->filterClauses(c));
    return s;
}

QString AbstractFileImportDialog::generateImportProgram(bool forExecution, QString* errorMessage) const
{
    return importGenerateProgram(importSettings(), importModelState(model), forExecution, errorMessage);
}

QString AbstractFileImportDialog::codeText() const { return codeView->text(); }

void AbstractFileImportDialog::clearMessages() { codeView->clear(); }

void AbstractFileImportDialog::appendMessage(const QString& message, int) { codeView->append(message); }

void AbstractFileImportDialog::onGenerateCodeClicked()
{
    // An empty program is the sign of failure, and the generator's reason is then shown in place
    // of the code.
    clearMessages();
    QString error;
    const QString text = generateImportProgram(false, &error);
    appendMessage(text.isEmpty() ? error : text);
}

void AbstractFileImportDialog::importData()
{
    clearMessages();
    appendMessage(QStringLiteral("Importing file"));
    QString error;
    // Generated anew with forExecution set, not taken from the code view, which has just been
    // cleared and held the text made for display. On an error the dialog stays open, so the
    // settings can be corrected.
    const QString text = generateImportProgram(true, &error);
    if (text.isEmpty()) {
        appendMessage(QStringLiteral("\n") + error);
        return;
    }
    WorkspaceHandle* workspace = targetWorkspace ? targetWorkspace : mainWorkspace();
    const bool busy = CommandAction::instance()->mode() != OrvexIdle; // the check waits for no running program
    // While a program runs, the lookup is skipped and the import goes ahead unchecked. Otherwise a
    // null workspace fails the lookup too and ends in the same message.
    if (!busy && !importLoaderAvailable(workspace)) {
        appendMessage(QStringLiteral("\n") + QString::fromLatin1(NO_LOADER));
        QMessageBox::critical(this, messageTitle(), QString::fromLatin1(NO_LOADER));
        return;
    }
    // The text is a local string by now, so nothing has to be read from the dialog after it
    // closes.
    accept();
    CommandAction::instance()->execute(text, true, false);
}
