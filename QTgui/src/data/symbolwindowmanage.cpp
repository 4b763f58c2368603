// The symbol window's Manage and Filter pane: its buttons and visibility, the pending-changes
// state, the two apply actions and the column type conversion, handed to the command executor
// once control is back in the event loop. Not the statements themselves (applycode.cpp).
#include "data/orvexsymbolwindow.h"

#include <QDialogButtonBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "common/guiutils.h"
#include "data/applymenubutton.h"
#include "data/columntypestyledelegate.h"
#include "data/dateformatdialog.h"
#include "data/filterdatamodel.h"
#include "data/numericsettingsdialog.h"
#include "data/reservednamevalidator.h"
#include "data/symbolfilterengine.h"
#include "data/symbolfilterpanels.h"
#include "data/symbolfilterview.h"
#include "execution/commandaction.h"
#include "icons/iconfactory.h"
#include "symbols/orvextablemodel.h"
#include "symbols/orvextableview.h"
#include "symbols/symbolfiltermodel.h"
#include "symbols/symbolfiltersortfilterproxymodel.h"

namespace {

// Builds the manage pane, tracks whether it holds pending edits and turns them into commands.
// pendingEdits gathers the state of the table model and the filter engine, generateApplyCode makes
// text from it, and an empty text means nothing is pending; onSymbolFilterStateChanged sets the
// buttons and the modified flag from that. Applying generates the text, resets the engine and then
// queues the command. Type conversions go through a dialog instead and are refused while the
// window is marked modified. buildManagePane has to run before connectManageSignals, which uses
// the pane and buttons it creates.
constexpr int BUTTON_MAX_HEIGHT = 30;
constexpr int DATE_TYPE = 3;
// A manageChoice of 0 means the user has not clicked the button yet, so both choices are nonzero.
constexpr int CHOICE_CHECKED = 1, CHOICE_UNCHECKED = 2;

// Both variants run over the model's columns, so position c means the same column in the stored
// and the current list. Without a record the stored names are empty strings, which keeps the
// lengths equal.
QStringList namesOf(const OrvexTableModel* model, bool stored)
{
    QStringList names;
    const SymbolData* record = model->symbolData();
    for (int c = 0; c < model->columnCount(); ++c)
        names << (stored ? (record ? record->columnMetadata(c).name() : QString()) : model->columnName(c));
    return names;
}

// Shows the column chooser with Cancel and "&Apply Conversion"; false when cancelled.
template <class Dialog>
bool runConversionDialog(Dialog& dialog, const SymbolData* record)
{
    dialog.nameValidator->reservedNames = record ? record->metainfoRef().columnNames() : QStringList();
    dialog.columnChooser->show();
    // The Apply button exists only after this call, so its text can be set only afterwards.
    dialog.buttonBox->setStandardButtons(QDialogButtonBox::Cancel | QDialogButtonBox::Apply);
    dialog.buttonBox->button(QDialogButtonBox::Apply)->setText(QObject::tr("&Apply Conversion"));
    return dialog.exec() == QDialog::Accepted;
}

} // namespace

void OrvexSymbolWindow::buildManagePane()
{
    manageButton = new QPushButton(IconFactory::icon(IconFactory::Settings), tr("&Manage"));
    manageButton->setCheckable(true);
    manageButton->setStatusTip(tr("Manage and Filter"));
    manageButton->setMaximumHeight(BUTTON_MAX_HEIGHT);
    connect(manageButton, &QPushButton::toggled, this, &OrvexSymbolWindow::onManageToggled);
    // Unlike toggled, clicked is not emitted by setChecked, so only the user's own action is
    // recorded as a choice.
    connect(manageButton, &QPushButton::clicked, this,
            [this](bool checked) { manageChoice = checked ? CHOICE_CHECKED : CHOICE_UNCHECKED; });

    managePane = new QWidget;
    auto* layout = new QVBoxLayout(managePane);
    auto* tabs = new QTabWidget;
    tabs->addTab(filterEngine->filterWidget(), tr("&Variables"));
    tabs->addTab(filterEngine->dataFilterWidget(), tr("&Filter"));
    layout->addWidget(tabs);
    manageButtons = new QDialogButtonBox(QDialogButtonBox::Reset | QDialogButtonBox::Close);
    manageButtons->button(QDialogButtonBox::Reset)->setEnabled(false);
    // Only the text changes: the button keeps its reject role, by which the click handler
    // recognises it.
    manageButtons->button(QDialogButtonBox::Close)->setText(tr("&Hide"));
    auto* menu = new QMenu(tr("Apply"), this);
    QAction* overwrite = menu->addAction(tr("Overwrite &Existing"), this, &OrvexSymbolWindow::applyOverwrite);
    QAction* asNew = menu->addAction(tr("Create &New"), this, &OrvexSymbolWindow::applyAsNew);
    overwrite->setShortcut(QKeySequence());
    asNew->setShortcut(QKeySequence());
    applyButton = new ApplyMenuButton;
    applyButton->setCustomMenu(menu);
    applyButton->setEnabled(false);
    // The apply role makes a click that reaches the button box overwrite the symbol; creating a
    // new one is reached through the menu.
    manageButtons->addButton(applyButton, QDialogButtonBox::ApplyRole);
    layout->addWidget(manageButtons);
}

void OrvexSymbolWindow::connectManageSignals()
{
    connect(manageButtons, &QDialogButtonBox::clicked, this, [this](QAbstractButton* button) {
        switch (manageButtons->buttonRole(button)) {
        case QDialogButtonBox::RejectRole: managePane->hide(); break;
        case QDialogButtonBox::ResetRole:
            filterEngine->reset();
            // The state is computed after the reset, so the buttons and the modified flag reflect
            // what the engine holds then.
            onSymbolFilterStateChanged();
            break;
        case QDialogButtonBox::ApplyRole: applyOverwrite(); break;
        default: break;
        }
    });
    connect(manageButtons, &QDialogButtonBox::rejected, managePane, &QWidget::hide);
    SymbolFilterView* columns = filterEngine->filterWidget()->view();
    columns->typeDelegate()->setEmitOnly(true);
    connect(columns, &SymbolFilterView::changedType, this, &OrvexSymbolWindow::onUserChangedType);
    connect(columns, &SymbolFilterView::ensureFieldVisible, this, &OrvexSymbolWindow::ensureColumnVisible);
    connect(columns, &SymbolFilterView::metadataChanged, this, &OrvexSymbolWindow::onSymbolFilterStateChanged);
    // Metadata edits, column list changes and row filter updates all end in the same slot. It
    // computes the state anew each time, so the order in which they arrive does not matter.
    connect(filterEngine->symbolFilterModel(), &QAbstractItemModel::dataChanged, this,
            &OrvexSymbolWindow::onSymbolFilterStateChanged);
    connect(filterEngine->proxyModel(), &SymbolFilterSortFilterProxyModel::filterUpdated, this,
            &OrvexSymbolWindow::onSymbolFilterStateChanged);
    // While conditions stand, the model tells the program's writes, after which they are evaluated again.
    const auto watchForFilters = [this] {
        // hasConditions is asked at each call, so the watch is switched off again once the last
        // condition is gone.
        model->watchWrites(OrvexTableModel::WatchFilters, filterEngine->hasConditions());
    };
    connect(filterEngine->dataFilterWidget(), &SymbolFilterDataFilter::filtersModified, this, watchForFilters);
    connect(filterEngine, &SymbolFilterEngine::filtersDropped, this, watchForFilters);
    // Slots run in the order they were connected, so this one follows the handler above and sees
    // the conditions as Reset left them.
    connect(manageButtons, &QDialogButtonBox::clicked, this, watchForFilters); // Reset among them
    connect(model, &OrvexTableModel::writtenElsewhere, filterEngine, [this](bool inPlace) {
        if (inPlace) filterEngine->evaluateAgain(); // a new value was evaluated at its reset
    });
    connect(filterEngine, &SymbolFilterEngine::filtersDropped, this, [this](const QStringList& names) {
        const QString text = tr("Filter of %1 removed: %2 has no such column now")
                                 .arg(names.join(QStringLiteral(", ")), model->symbolName());
        setStatusLabel(text);
        CommandAction::showNotification(text);
    });
}

void OrvexSymbolWindow::onManageToggled(bool checked) { managePane->setVisible(checked); }

// A table that is no dataframe always gets the button unchecked. For a dataframe the request
// counts only until the user has clicked: after a click that closed the pane, a call with true
// leaves it closed.
void OrvexSymbolWindow::setManageVisible(bool visible)
{
    if (!isDataframe()) manageButton->setChecked(false);
    else if (manageChoice == 0) manageButton->setChecked(visible);
}

// column is the table's own: with filtered columns taken out, the view shows it elsewhere or not at all.
void OrvexSymbolWindow::ensureColumnVisible(int column)
{
    // The topmost visible row is mapped back to the table's own row, so the target cell lies in a
    // row the filter currently shows. An empty view falls back to row 0.
    const QModelIndex top = innermostSourceIndex(view->indexAt(QPoint(0, 0)));
    const QModelIndex wanted = model->index(top.isValid() ? top.row() : 0, column);
    const QModelIndex cell = indexThroughProxies(view->model(), wanted);
    if (!cell.isValid()) {
        CommandAction::showNotification(tr("The column is hidden by the filter"));
        return;
    }
    view->scrollTo(cell, QAbstractItemView::PositionAtCenter);
    view->setCurrentIndex(cell);
}

// The cells are kept as indexes of the source model, because proxy indexes lose their meaning once
// the proxies map their rows anew. restoreCellsAfterReset is the counterpart.
void OrvexSymbolWindow::keepCellsOverReset()
{
    keptCurrent = innermostSourceIndex(view->currentIndex());
    keptSelection = innermostSourceSelection(view->model(), view->selectionModel()->selection());
}

void OrvexSymbolWindow::restoreCellsAfterReset()
{
    const QModelIndex current = indexThroughProxies(view->model(), keptCurrent);
    // NoUpdate moves the current cell without touching the selection, which is then replaced as a
    // whole below. A current cell that is now filtered out is left aside.
    if (current.isValid()) view->selectionModel()->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
    const QItemSelection selection = selectionThroughProxies(view->model(), keptSelection);
    if (!selection.isEmpty()) view->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    if (current.isValid()) view->scrollTo(current);
    // Both are dropped once used, so a later restore without a new keep does nothing.
    keptCurrent = QPersistentModelIndex();
    keptSelection.clear();
}

PendingFrameEdits OrvexSymbolWindow::pendingEdits() const
{
    PendingFrameEdits edits;
    edits.source = model->symbolName();
    edits.columnCount = model->columnCount();
    edits.kept = filterEngine->symbolFilterModel()->columns(true);
    // The two name lists are matched by position: the same index gives a column's name as shown
    // and as stored.
    edits.currentNames = namesOf(model, false);
    edits.storedNames = namesOf(model, true);
    edits.renames = model->columnNameEditList();
    edits.dateFormats = model->dateFormatEditList();
    edits.categoryMaps = model->categoryMapEditList();
    SymbolFilterDataFilter* filter = filterEngine->dataFilterWidget();
    // A missing filter widget counts as an empty filter.
    edits.filterEmpty = !filter || filter->isEmpty();
    FilterDataModel* rows = filter ? filter->filterModel() : nullptr;
    const OrvexTableModel* table = model;
    // The function holds plain pointers to the table model and the filter rows, so the edits must
    // not outlive them. The callers here use the result within a single statement.
    edits.filterConditions = [table, rows](const QString& reference, int column) {
        return rows ? table->filterExpressions(reference, rows->filterClauses(column)) : QStringList();
    };
    return edits;
}

QString OrvexSymbolWindow::generateApplyCode(const QString& target, QString* error) const
{
    return ApplyCodeGenerator(pendingEdits()).generate(target, error);
}

void OrvexSymbolWindow::onSymbolFilterStateChanged()
{
    // An empty target stands for overwriting the symbol itself, so the window counts as modified
    // exactly when overwriting would produce code.
    const bool pending = !generateApplyCode(QString()).isEmpty();
    applyButton->setEnabled(pending);
    manageButtons->button(QDialogButtonBox::Reset)->setEnabled(pending);
    setWindowModified(pending);
    emit symbolModified(pending);
}

void OrvexSymbolWindow::runLater(const QString& code, bool guarded)
{
    auto run = [code] { CommandAction::instance()->execute(code, true, false); };
    // The guarded timer has the window as its context and is dropped if the window is destroyed
    // first. The unguarded one still runs then, which applyCode needs: it has already reset the
    // edits, and the text is their only trace. In both cases the code is captured by value.
    if (guarded) QTimer::singleShot(0, this, run);
    else QTimer::singleShot(0, run);
}

void OrvexSymbolWindow::applyCode(const QString& target)
{
    // The code must be generated before the reset, which discards the edits it is made from.
    const QString code = generateApplyCode(target);
    filterEngine->reset();
    onSymbolFilterStateChanged();
    if (!code.isEmpty()) runLater(code, false);
}

void OrvexSymbolWindow::applyOverwrite() { applyCode(QString()); }

void OrvexSymbolWindow::applyAsNew()
{
    const QString answer = QInputDialog::getText(this, tr("Create Symbol"), tr("Enter symbol name"), QLineEdit::Normal,
                                                 model->symbolName());
    const QString name = sanitizedTargetName(answer);
    // An empty name must not go on to applyCode, where it would mean overwriting the existing
    // symbol. Cancelling the prompt also yields an empty answer.
    if (name.isEmpty()) return;
    applyCode(name);
}

QString OrvexSymbolWindow::typeConversionCode(int column, int oldType, int newType)
{
    // Only the old types 0 to 3 can be converted here; -1 or 4 gives no code and no dialog.
    if (oldType < 0 || oldType > DATE_TYPE) return QString();
    NumericSettingsDialog dialog(this);
    if (!runConversionDialog(dialog, model->symbolData())) return QString();
    // The name field is read only when a new column is wanted; otherwise an empty name is passed
    // along.
    const bool newColumn = dialog.newColumnButton->isChecked();
    return ApplyCodeGenerator(pendingEdits())
        .conversionCode(column, newType, newColumn, newColumn ? dialog.newColumnNameEdit->text() : QString());
}

QString OrvexSymbolWindow::dateConversionCode(int column)
{
    // The format guessed from the column's samples is what the dialog starts with.
    const QString guess = guessSampleDateFormat(conversionSamples(model, column));
    DateFormatDialog dialog(guess, this);
    dialog.useDisplayLabels();
    if (!runConversionDialog(dialog, model->symbolData())) return QString();
    const bool newColumn = dialog.newColumnButton->isChecked();
    return ApplyCodeGenerator(pendingEdits())
        .dateConversionCode(column, dialog.dateFormat(), newColumn, newColumn ? dialog.newColumnNameEdit->text() : QString());
}

void OrvexSymbolWindow::onUserChangedType(const QModelIndex& index, int newType)
{
    // onSymbolFilterStateChanged sets this flag, so a conversion starts only when no edits are
    // pending.
    if (isWindowModified()) {
        QMessageBox::critical(this, orvexTitle(), tr(UnsavedChangesText), QMessageBox::Ok);
        return;
    }
    // The index comes from the column list view, which may be sorted or filtered. In the innermost
    // model each row stands for one table column, so its row is the column number.
    const QModelIndex entry = innermostSourceIndex(index);
    if (!entry.isValid()) return;
    const int oldType = entry.data(Qt::EditRole).toInt();
    if (newType == oldType) return;
    const int column = entry.row();
    QString code;
    // Types 0 to 2 use the numeric dialog and 3 the date dialog. Any other type leaves the code
    // empty, as does a cancelled dialog, and nothing is run.
    if (newType >= 0 && newType < DATE_TYPE) code = typeConversionCode(column, oldType, newType);
    else if (newType == DATE_TYPE) code = dateConversionCode(column);
    if (!code.trimmed().isEmpty()) runLater(code, true);
}
