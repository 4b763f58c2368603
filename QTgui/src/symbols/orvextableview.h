// The symbol editor's table view: copy and paste of tab-separated text, deletion, undo and redo
// of cell changes, column formats and widths, the context menu and the plane keys.
// Not the table model, which decides what a cell stores.
#pragma once

#include <QTableView>
#include <QUndoStack>

class OrvexTableModel;
class QMenu;
class SymbolModifyCommand;

class OrvexTableView : public QTableView
{
    Q_OBJECT
public:
    // The text of every undo macro of the view.
    static constexpr const char* MacroText = "Paste from view";

    OrvexTableView(OrvexTableModel* tableModel, QAbstractItemModel* shownModel, QWidget* parent = nullptr);
    ~OrvexTableView() override;

    void formatCells(int code, int precision);
    void applyDefaultFormats();
    QUndoStack* undoStack() { return &undoStack_; }
    OrvexTableModel* symbolModel() const { return tableModel; }
    // One cell change recorded as an undo command: the cell's eight bytes before and after
    // writing value with the edit role through shownModel.
    void recordEdit(const QModelIndex& shownIndex, const QVariant& value);
    // After the program ran: says that the undo steps were dropped when it wrote the value, else
    // shows the current cell again when the program wrote it.
    void followProgramWrites();

signals:
    void navbarEventCaught(QEvent* event);
    void showStatusMessage(const QString& message);
    void captionChanged(const QString& caption);
    void receivingFocus();
    void stateChanged();
    void symbolTypeChanged(int type);
    void requestClose();

public slots:
    void pasteClipboard();
    void copySelectionToClipboard();
    void deleteSelection();
    void changeCellSize(int width, int height);
    void cancelEditing();
    void undo();
    void redo();

protected:
    bool event(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void showCellStatus(const QModelIndex& current);
    QString cellStatusText(const QModelIndex& current) const;
    QString droppedStepsText() const;
    void resizeEvent(QResizeEvent* event) override;

private slots:
    void handleSymbolLoaded(int symbolType);
    void showContextMenu(const QPoint& pos);
    void checkColumnSizing(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                           const QVector<int>& roles = QVector<int>());
    void checkShape();
    // Sizes the columns wholly in view to their shown values (up to a limit) and header names;
    // widenOnly keeps a column that is wider already.
    void fitColumnsInView(bool widenOnly);

private:
    bool editable() const { return editTriggers() != QAbstractItemView::NoEditTriggers; }
    bool handleKey(QKeyEvent* key);
    // Writes value into the cell; its undo step, or null when the cell refused it or was unchanged.
    SymbolModifyCommand* writeCell(const QModelIndex& shownIndex, const QVariant& value);
    void closeOpenEditor();

    QAbstractItemModel* shownModel;
    OrvexTableModel* tableModel;
    QMenu* viewMenu = nullptr;
    QUndoStack undoStack_;
    // The type and shape the undo stack's commands were recorded on.
    int shownType = -1;
    qint64 shownRows = -1, shownColumns = -1;
    QString shownStatus; // the current cell's text the status bar was given
    // Whether the undo steps were dropped for a write of the program since the last step, and said.
    enum DroppedSteps { DroppedNone, DroppedUnsaid, DroppedSaid } droppedSteps = DroppedNone;
};
