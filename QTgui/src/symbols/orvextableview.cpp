// The symbol table view: keys, clipboard, deletion, undo, formats, widths and the context menu.
// Not the cell editors (symboleditdelegate.cpp).
#include "symbols/orvextableview.h"
#include "engine/orveximport.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QRegularExpression>
#include <QScrollBar>

#include <algorithm>
#include <bit>
#include <cmath>

#include "common/guiutils.h"
#include "framework/actionmanager/keytext.h"
#include "icons/iconfactory.h"
#include "preferences/preferencesdata.h"
#include "symbols/orvextablemodel.h"
#include "symbols/qtooltipper.h"
#include "symbols/symboleditdelegate.h"
#include "symbols/symbolmodifycommand.h"

namespace {

constexpr int AUTO_COLUMN_WIDTH_MAX = 300; // pixels an automatic column width may reach

bool isEditableType(int type) { return type == SymMatrix || type == SymScalar || type == SymArray; }

// Cells are compared and restored as their 64 raw bits, not as numbers or text, so a step back
// gives the exact value again, including a NaN's payload or a negative zero. An invalid index has
// no data and reads as 0.
uint64_t bitsOf(const QModelIndex& index)
{
    return index.data(SymbolModifyCommand::RawBitsRole).value<quint64>();
}

} // namespace

// Ties the view to two models: what it shows and selects belongs to shownModel, while formats,
// undo steps and program writes go to tableModel. The two may differ, so cells are mapped with
// innermostSourceIndex before they reach tableModel.
OrvexTableView::OrvexTableView(OrvexTableModel* tableModel, QAbstractItemModel* shownModel, QWidget* parent)
    : QTableView(parent), shownModel(shownModel), tableModel(tableModel)
{
    horizontalHeader()->setCascadingSectionResizes(true);
    setWordWrap(false);
    setSortingEnabled(false);
    setModel(shownModel);
    viewport()->installEventFilter(new QToolTipper(this));
    setItemDelegate(new SymbolEditDelegate(this));
    connect(tableModel, &OrvexTableModel::focusModelIndex, this, &QAbstractItemView::setCurrentIndex);
    connect(tableModel, &OrvexTableModel::showStatusMessage, this, &OrvexTableView::showStatusMessage);
    connect(tableModel, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                // The signal carries tableModel's indexes and the current index is one of
                // shownModel, so the current cell is mapped before the two are compared. A change
                // of a wider range does not rewrite the status here.
                const QModelIndex cell = innermostSourceIndex(currentIndex()); // a write of that one cell
                if (cell.isValid() && topLeft == bottomRight && cell.row() == topLeft.row()
                    && cell.column() == topLeft.column())
                    showCellStatus(currentIndex());
            });
    // Runs after a push, an undo, a redo or a clear. The model is watched for undo's sake just
    // while steps exist, and a new step ends the state in which undo explains why earlier steps
    // are gone. A clear leaves count() at 0, so droppedSteps keeps its value.
    connect(&undoStack_, &QUndoStack::indexChanged, this, [this] {
        if (undoStack_.count() > 0) droppedSteps = DroppedNone;
        // The explicit this-> is needed because the constructor's parameter has the same name as
        // the member, and this lambda captures this alone.
        this->tableModel->watchWrites(OrvexTableModel::WatchUndoSteps, undoStack_.count() > 0);
    });
    connect(tableModel, &OrvexTableModel::writtenElsewhere, this, [this] {
        // The model can also be watched for filters, so the signal may come while there are no
        // steps. Then nothing was dropped and nothing is to be told.
        if (undoStack_.count() == 0) return;
        undoStack_.clear(); // its steps would write old cells into the program's values
        droppedSteps = DroppedUnsaid;
    });
    connect(tableModel, &OrvexTableModel::captionChanged, this, &OrvexTableView::captionChanged);
    connect(tableModel, &OrvexTableModel::symbolTypeChanged, this, &OrvexTableView::handleSymbolLoaded);
    connect(tableModel, &OrvexTableModel::symbolTypeChanged, this, &OrvexTableView::symbolTypeChanged);
    connect(tableModel, &OrvexTableModel::stateChanged, this, &OrvexTableView::stateChanged);
    connect(tableModel, &OrvexTableModel::stateChanged, this, &OrvexTableView::checkShape);
    connect(tableModel, &OrvexTableModel::symbolTypeChanged, this, &OrvexTableView::checkShape);
    connect(tableModel, &QAbstractItemModel::dataChanged, this, &OrvexTableView::checkColumnSizing);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { fitColumnsInView(true); });
    // Queued, so the fit measures the header after the view has finished handling the reset and
    // not in the middle of it.
    connect(shownModel, &QAbstractItemModel::modelReset, this,
            [this] { QMetaObject::invokeMethod(this, [this] { fitColumnsInView(true); }, Qt::QueuedConnection); });
    setFocusPolicy(Qt::WheelFocus);
    // One contiguous block at a time keeps the selection a rectangle, which copying turns into
    // lines and tabs.
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, &OrvexTableView::showContextMenu);
    // The model may have loaded its symbol before the connections above existed, so formats, edit
    // triggers and the recorded shape are set by hand here.
    applyDefaultFormats();
    const SymbolData* r = tableModel->symbolData();
    handleSymbolLoaded(r ? int(r->type) : -1);
    checkShape();
}

OrvexTableView::~OrvexTableView()
{
    undoStack_.blockSignals(true); // its clear at its end is no edit: its window is going too
    // The menu is created without a parent, so no other object frees it.
    delete viewMenu;
}


// Undo steps address their cells by row and column. Once the type or either count differs, as when
// a 3 by 4 matrix becomes 4 by 3, an old step could hit a wrong cell or none, so the steps go. A
// new value of the same type and shape passes here; the writtenElsewhere handler covers that case.
void OrvexTableView::checkShape()
{
    const SymbolData* r = tableModel->symbolData();
    const int type = r ? int(r->type) : -1;
    const qint64 rows = tableModel->rowCount(), columns = tableModel->columnCount();
    if (type == shownType && rows == shownRows && columns == shownColumns) return;
    undoStack_.clear(); // the recorded cells belong to another value
    shownType = type;
    shownRows = rows;
    shownColumns = columns;
}

// Writes one shown cell and returns the step that undoes it, or null when the model took no
// change. The step is not on the stack yet: the caller must push it, which hands its ownership to
// the stack.
SymbolModifyCommand* OrvexTableView::writeCell(const QModelIndex& shownIndex, const QVariant& value)
{
    // Mapped before the write, since a filtering proxy may move or drop the row once its value
    // changes, and shownIndex would then no longer lead to the cell.
    const QModelIndex source = innermostSourceIndex(shownIndex);
    const uint64_t oldBits = bitsOf(source);
    if (!shownModel->setData(shownIndex, value, Qt::EditRole)) return nullptr; // refused or unchanged
    // The new bits are read back from the cell and not worked out from the value given, because
    // the model decides how an entered text is stored.
    return new SymbolModifyCommand(source.row(), source.column(), oldBits, bitsOf(source), tableModel);
}

void OrvexTableView::recordEdit(const QModelIndex& shownIndex, const QVariant& value)
{
    if (SymbolModifyCommand* step = writeCell(shownIndex, value)) undoStack_.push(step);
}

// True means the key is used up; false passes it on to QTableView. Escape and Delete do their work
// and still return false, so the base class sees them as well.
bool OrvexTableView::handleKey(QKeyEvent* key)
{
    const bool ctrl = key->modifiers() & Qt::ControlModifier;
    switch (key->key()) {
    case Qt::Key_C: if (!ctrl) return false; copySelectionToClipboard(); return true;
    case Qt::Key_Copy: copySelectionToClipboard(); return true;
    case Qt::Key_V: if (!ctrl) return false; pasteClipboard(); return true;
    case Qt::Key_Paste: pasteClipboard(); return true;
    case Qt::Key_Y: if (!ctrl) return false; redo(); return true;
    case Qt::Key_Z: if (!ctrl) return false; undo(); return true;
    case Qt::Key_Escape:
        // With a selection, Escape just clears it; a further press, with nothing selected, asks to
        // close.
        if (selectionModel()->selectedIndexes().isEmpty()) emit requestClose();
        else clearSelection();
        return false;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        // A plain Tab is left to the table's own cell navigation. With Ctrl or Shift it goes to
        // the navigation bar; Shift+Tab arrives as Key_Backtab with the Shift modifier set.
        if (!(ctrl || (key->modifiers() & Qt::ShiftModifier))) return false;
        emit navbarEventCaught(key);
        return true;
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        if (editable()) deleteSelection();
        return false;
    case Qt::Key_Up: if (!ctrl) return false; tableModel->nextPlane(); return true;
    case Qt::Key_Down: if (!ctrl) return false; tableModel->previousPlane(); return true;
    default: return false;
    }
}

bool OrvexTableView::event(QEvent* event)
{
    // Keys are taken here and not in keyPressEvent because QWidget::event may use Tab and Backtab
    // to move the focus before keyPressEvent is called.
    if (tableModel && event->type() == QEvent::KeyPress && handleKey(static_cast<QKeyEvent*>(event))) return true;
    return QTableView::event(event);
}

void OrvexTableView::focusInEvent(QFocusEvent* event)
{
    emit receivingFocus();
    QTableView::focusInEvent(event);
}

void OrvexTableView::copySelectionToClipboard()
{
    QModelIndexList indexes = selectionModel()->selectedIndexes();
    if (indexes.isEmpty()) return;
    // selectedIndexes promises no order, and the separators below depend on row by row, left to
    // right.
    std::sort(indexes.begin(), indexes.end(), [](const QModelIndex& a, const QModelIndex& b) {
        return a.row() != b.row() ? a.row() < b.row() : a.column() < b.column();
    });
    QString text;
    for (int i = 0; i < indexes.size(); ++i) {
        // A change of row since the previous cell gives a line break, the same row a tab. Cells 1,
        // 2 over 3, 4 become "1\t2\n3\t4", with no break at the end.
        if (i > 0) text += indexes[i].row() != indexes[i - 1].row() ? QLatin1Char('\n') : QLatin1Char('\t');
        text += indexes[i].data(OrvexTableModel::CopyTextRole).toString();
    }
    QApplication::clipboard()->setText(text, QClipboard::Clipboard);
}

// A block that does not fit in the rows and columns from the current cell on is refused whole;
// the cells written are one undo step, none when every cell was refused or unchanged.
void OrvexTableView::pasteClipboard()
{
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    if (!editable() || selected.isEmpty()) return;
    const int top = selected.first().row(), left = selected.first().column();
    const int rowLimit = shownModel->rowCount(), columnLimit = shownModel->columnCount();
    // \R takes a carriage return with line feed as one break, as well as either alone. Empty lines
    // are skipped, so the break that ends a copied block adds no row.
    static const QRegularExpression lineBreak(QStringLiteral("\\R"));
    const QStringList lines = QApplication::clipboard()->text().split(lineBreak, Qt::SkipEmptyParts);
    QList<QStringList> rows;
    int width = 0;
    for (const QString& line : lines) {
        // Empty fields between tabs are kept so that later ones stay in their columns: "1\t\t3" is
        // three cells wide, and the middle one is written with an empty text.
        rows << line.split(QLatin1Char('\t'));
        width = std::max(width, int(rows.last().size()));
    }
    // Both limits are checked before the first write, so a refusal leaves the table untouched.
    // Five lines at row index 8 of a 10-row table need 13 rows and are refused; two lines need
    // exactly 10 and fit.
    if (top + rows.size() > rowLimit) {
        emit showStatusMessage(tr("Nothing pasted: %1 rows from row %2 need %3, the table has %4")
                                   .arg(rows.size()).arg(top + 1).arg(top + rows.size()).arg(rowLimit));
        return;
    }
    // The width is that of the longest line. Shorter lines are allowed and leave the cells to
    // their right as they were.
    if (left + width > columnLimit) {
        emit showStatusMessage(tr("Nothing pasted: %1 columns from column %2 need %3, the table has %4")
                                   .arg(width).arg(left + 1).arg(left + width).arg(columnLimit));
        return;
    }
    // The steps are collected first because beginMacro puts an entry on the stack even if nothing
    // follows; a paste that changed nothing would otherwise leave an undo step without effect.
    QList<SymbolModifyCommand*> steps;
    for (int i = 0; i < rows.size(); ++i)
        for (int j = 0; j < rows[i].size(); ++j)
            if (SymbolModifyCommand* step = writeCell(shownModel->index(top + i, left + j), rows[i][j].trimmed()))
                steps << step;
    if (!steps.isEmpty()) {
        undoStack_.beginMacro(QString::fromLatin1(MacroText));
        for (SymbolModifyCommand* step : steps) undoStack_.push(step); // written already: the first redo passes
        undoStack_.endMacro();
    }
    tableModel->refreshData();
}

// Deleting writes 0 into the selected cells and removes no rows or columns. Unlike a paste, it
// writes straight to tableModel with the mapped index and records a step for each cell; where the
// write changed nothing, the step's old and new bits are equal.
void OrvexTableView::deleteSelection()
{
    undoStack_.beginMacro(QString::fromLatin1(MacroText));
    for (const QModelIndex& index : selectionModel()->selectedIndexes()) {
        const QModelIndex source = innermostSourceIndex(index);
        const uint64_t oldBits = bitsOf(source);
        tableModel->setColumnFormat(source.column(), FormatDecimal);
        tableModel->setData(source, 0, Qt::EditRole);
        undoStack_.push(new SymbolModifyCommand(source.row(), source.column(), oldBits, bitsOf(source), tableModel));
    }
    undoStack_.endMacro();
}

// Ends an open cell editor without committing its text, as closeEditor itself stores nothing. Undo
// and redo call it first, so that no editor stays open over a cell they are about to change.
void OrvexTableView::closeOpenEditor()
{
    if (state() == QAbstractItemView::EditingState)
        closeEditor(indexWidget(currentIndex()) ? indexWidget(currentIndex()) : focusWidget(),
                    QAbstractItemDelegate::NoHint);
}

// Starts in lower case because it follows "Can not undo: "; followProgramWrites raises the first
// letter when the text stands alone.
QString OrvexTableView::droppedStepsText() const
{
    return tr("the program wrote %1, so its undo steps are dropped").arg(tableModel->symbolName());
}

void OrvexTableView::undo()
{
    closeOpenEditor();
    if (undoStack_.canUndo()) undoStack_.undo();
    else if (droppedSteps != DroppedNone) emit showStatusMessage(tr("Can not undo: %1").arg(droppedStepsText()));
    else emit showStatusMessage(QStringLiteral("Can not undo"));
}

void OrvexTableView::redo()
{
    closeOpenEditor();
    if (undoStack_.canRedo()) undoStack_.redo();
    else if (droppedSteps != DroppedNone) emit showStatusMessage(tr("Can not redo: %1").arg(droppedStepsText()));
    else emit showStatusMessage(QStringLiteral("Can not redo"));
}

void OrvexTableView::cancelEditing() { closeOpenEditor(); }

void OrvexTableView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    closePersistentEditor(previous);
    showCellStatus(current);
    QTableView::currentChanged(current, previous);
}

// The current cell's value in the status bar as the cell shows it (a date, a label, the missing
// value's text, +DEN) at full precision, again when it is written.
void OrvexTableView::showCellStatus(const QModelIndex& current)
{
    // Kept so that followProgramWrites can tell from a changed text that the program wrote the
    // current cell.
    shownStatus = cellStatusText(current);
    emit showStatusMessage(shownStatus);
}

QString OrvexTableView::cellStatusText(const QModelIndex& current) const
{
    if (tableModel->isTextValue()) return QStringLiteral("[%1]").arg(current.data(Qt::EditRole).toString());
    const double x = std::bit_cast<double>(bitsOf(current));
    const int kind = tableModel->columnType(innermostSourceIndex(current).column());
    // isnormal is false for zero, hence the extra test. Infinities, NaNs and denormals fail both
    // tests and take the cell's own text, as do dates, strings and categories. A plain 1/3 shows
    // as [0.333333333333333], whatever the column's precision.
    const bool plain = kind != COLTYPE_DATE && kind != COLTYPE_STRING && kind != COLTYPE_CATEGORY
                       && (std::isnormal(x) || x == 0.0);
    return QStringLiteral("[%1]").arg(plain ? QString::number(x, 'g', 15) // else the date, label or class the cell shows
                                            : current.data(OrvexTableModel::CopyTextRole).toString());
}

void OrvexTableView::followProgramWrites()
{
    const bool cellWritten = currentIndex().isValid() && cellStatusText(currentIndex()) != shownStatus;
    if (cellWritten) showCellStatus(currentIndex());
    // The loss of the steps is announced once. DroppedSaid still differs from DroppedNone, so a
    // later undo or redo can repeat the reason.
    if (droppedSteps != DroppedUnsaid) return;
    droppedSteps = DroppedSaid;
    const QString text = droppedStepsText();
    // A second message would replace the first in the status bar, so the cell's text and the
    // notice go out as one when both apply.
    emit showStatusMessage(cellWritten ? shownStatus + QStringLiteral("  ") + text : text.at(0).toUpper() + text.mid(1));
}

void OrvexTableView::handleSymbolLoaded(int symbolType)
{
    // Cleared first, so that a symbol that can't be edited does not inherit the triggers of an
    // editable one shown before it.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    if (isEditableType(symbolType))
        setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::AnyKeyPressed);
}

void OrvexTableView::changeCellSize(int width, int height)
{
    if (!tableModel) return;
    for (int r = 0; r < tableModel->rowCount(); ++r) setRowHeight(r, height);
    for (int c = 0; c < tableModel->columnCount(); ++c) setColumnWidth(c, width);
}

void OrvexTableView::checkColumnSizing(const QModelIndex& topLeft, const QModelIndex&, const QVector<int>&)
{
    // A change that starts at column 0, as one over the whole table does, refits the columns and
    // may narrow them. A write in another column leaves the widths alone.
    if (topLeft.column() == 0) fitColumnsInView(false);
}

// Sizes the columns that lie wholly in view. With widenOnly, a column already wider than its fit
// keeps its width, so scrolling or enlarging the window does not undo a width the user has drawn
// larger.
void OrvexTableView::fitColumnsInView(bool widenOnly)
{
    if (!model()) return;
    QHeaderView* header = horizontalHeader();
    const int visible = viewport()->width(), offset = header->offset();
    for (int c = 0; c < model()->columnCount(); ++c) {
        // Read anew for each column, because resizing one moves those after it. Subtracting the
        // scroll offset turns the position into one within the viewport, negative for a column
        // that begins left of it.
        const int p = header->sectionPosition(c) - offset, s = header->sectionSize(c);
        if (header->isSectionHidden(c) || p < 0) continue;
        if (p + s > visible) break;
        // The cap holds for the cells' hint alone. A cell hint of 420 and a header hint of 80 give
        // 300, but a header hint of 350 gives 350. The next line raises narrow results to the
        // default section size.
        const int w = std::max(std::min(sizeHintForColumn(c), AUTO_COLUMN_WIDTH_MAX), header->sectionSizeHint(c));
        const int fit = std::max(w, header->defaultSectionSize());
        if (!widenOnly || fit > s) header->resizeSection(c, fit);
    }
}

// Columns that come into view (by a scroll, a wider window, or columns taken out before them)
// are sized as the first shown ones were.
void OrvexTableView::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    // Queued, so that the columns are resized after this event is done and not from within it.
    QMetaObject::invokeMethod(this, [this] { fitColumnsInView(true); }, Qt::QueuedConnection);
}

// Formats belong to whole columns, so the selected cells just name the columns. With nothing
// selected, the first row is selected for a moment, which brings in every shown column.
void OrvexTableView::formatCells(int code, int precision)
{
    if (!tableModel) return;
    QModelIndexList indexes = selectionModel()->selectedIndexes();
    const bool temporary = indexes.isEmpty();
    if (temporary) {
        selectionModel()->select(QItemSelection(shownModel->index(0, 0),
                                                shownModel->index(0, shownModel->columnCount() - 1)),
                                 QItemSelectionModel::ClearAndSelect);
        indexes = selectionModel()->selectedIndexes();
    }
    // Keeps the shown model from signalling the view for each column set. refreshData comes after
    // the unblocking, since signals sent through a blocked model would be lost.
    shownModel->blockSignals(true);
    QSet<int> done;
    for (const QModelIndex& index : indexes) {
        const int column = innermostSourceIndex(index).column();
        // A selection of 3 rows by 2 columns lists 6 cells but sets 2 columns.
        if (done.contains(column)) continue;
        done.insert(column);
        tableModel->setColumnFormat(column, code);
        // A precision of 0 or less leaves the column's precision as it is, unlike
        // applyDefaultFormats, which sets whatever the preference holds.
        if (precision > 0) tableModel->setColumnPrecision(column, precision);
    }
    if (temporary) clearSelection();
    shownModel->blockSignals(false);
    tableModel->refreshData();
}

void OrvexTableView::applyDefaultFormats()
{
    if (!tableModel || !tableModel->symbolData()) return;
    PreferencesData& prefs = PreferencesData::instance();
    const int precision = prefs.intValue(PreferencesData::MtxPrecision, 0);
    // A text value is shown as characters whatever number format the preferences name.
    const int code = tableModel->isTextValue() ? FormatCharacters : prefs.intValue(PreferencesData::MtxFormat, 0);
    shownModel->blockSignals(true);
    for (int c = 0; c < tableModel->columnCount(); ++c) {
        tableModel->setColumnPrecision(c, precision);
        tableModel->setColumnFormat(c, code);
    }
    shownModel->blockSignals(false);
    tableModel->refreshData();
}

void OrvexTableView::showContextMenu(const QPoint& pos)
{
    // The menu of the last request lives until the next one or until the view ends.
    delete viewMenu;
    viewMenu = new QMenu(QStringLiteral("View"));
    auto add = [this](const QString& text, IconFactory::IconId icon, void (OrvexTableView::*slot)(), bool on) {
        QAction* a = new QAction(IconFactory::icon(icon), text, viewMenu);
        connect(a, &QAction::triggered, this, slot);
        a->setEnabled(on);
        viewMenu->addAction(a);
    };
    // The clipboard may have no mime data at all, so the pointer is tested before it is used.
    const bool clipboardText = QApplication::clipboard()->mimeData()
                               && QApplication::clipboard()->mimeData()->hasText();
    // QMenu shows what follows the tab in its shortcut column. It is a label here: the actions are
    // given no shortcut, and the keys are handled in handleKey.
    add(QStringLiteral("Copy\t") + Core::keySequenceText(QStringLiteral("Ctrl+C")), IconFactory::Copy19,
        &OrvexTableView::copySelectionToClipboard, !selectionModel()->selectedIndexes().isEmpty());
    add(QStringLiteral("Paste\t") + Core::keySequenceText(QStringLiteral("Ctrl+V")), IconFactory::Paste,
        &OrvexTableView::pasteClipboard, clipboardText && editable());
    viewMenu->addSeparator();
    add(QStringLiteral("&Undo\t") + Core::keyText(Qt::Key_Undo), IconFactory::Undo, &OrvexTableView::undo,
        undoStack_.canUndo() && editable());
    add(QStringLiteral("&Redo\t") + Core::keyText(Qt::Key_Redo), IconFactory::Redo, &OrvexTableView::redo,
        undoStack_.canRedo() && editable());
    // For a scroll area the requested position is in the viewport's coordinates, so it is the
    // viewport that maps it to the screen.
    viewMenu->exec(viewport()->mapToGlobal(pos));
}
