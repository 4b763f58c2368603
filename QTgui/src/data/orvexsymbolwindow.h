// The window of one interpreter symbol: the table, its number-format menu and plane selectors,
// the status labels, the structure navigator and the Manage and Filter pane of dataframes.
// Not the cells (the table model and view) nor the data page that docks or floats it.
#pragma once

#include <QMainWindow>
#include <QItemSelection>
#include <QModelIndex>

#include "data/applycode.h"

class ApplyMenuButton;
class OrvexTableModel;
class OrvexTableView;
class OVDockWidget;
class QAction;
class QDialogButtonBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QSplitter;
class QTreeWidgetItem;
class SymbolData;
class SymbolFilterEngine;
class SymbolTreeWidget;

class OrvexSymbolWindow : public QMainWindow
{
    Q_OBJECT
public:
    // The message of a type change refused while edits are pending.
    static constexpr const char* UnsavedChangesText =
        "You have unsaved changes. They must be applied before the column type can be changed.";

    OrvexSymbolWindow(SymbolData* record, QWidget* parent = nullptr);
    ~OrvexSymbolWindow() override;

    void showSymbol(const QString& path);
    void reloadSymbol();
    bool isDataframe() const;
    bool isStructure() const { return structure; }
    bool isFloating() const { return windowType() == Qt::Tool; }
    void setNavigatorVisible(bool visible);
    QString rootSymbolName() const { return symbolName; }
    // The procedure of the stack frame whose local the window shows; empty for a global.
    QString frameProcedure() const { return procedure; }

    // The pending edits as the generator reads them; the program that applies them to target.
    PendingFrameEdits pendingEdits() const;
    QString generateApplyCode(const QString& target, QString* error = nullptr) const;

    OrvexTableModel* tableModel() const { return model; }
    OrvexTableView* tableView() const { return view; }
    SymbolTreeWidget* navigatorTree() const { return navigator; }
    OVDockWidget* navigatorDockWidget() const { return navigatorDock; }
    SymbolFilterEngine* symbolFilterEngine() const { return filterEngine; }
    QLabel* dimensionsText() const { return dimensionsLabel; }
    QHBoxLayout* planeSelectorLayout() const { return dimensionsLayout; }
    QPushButton* planeIncrementButton() const { return incrementButton; }
    QPushButton* planeDecrementButton() const { return decrementButton; }
    QPushButton* manageToggle() const { return manageButton; }
    QWidget* manageWidget() const { return managePane; }
    QDialogButtonBox* manageButtonBox() const { return manageButtons; }
    ApplyMenuButton* applyMenuButton() const { return applyButton; }

signals:
    void captionChanged(const QString& caption);
    void receivingFocus(QWidget* window);
    void windowClosing();
    void reparented();
    void symbolModified(bool modified);

public slots:
    void setStatusLabel(const QString& text);
    void updateActiveSymbol();
    void setModelDisabled(bool disabled);
    void setManageVisible(bool visible);
    void applyOverwrite();
    void applyAsNew();
    void onUserChangedType(const QModelIndex& index, int newType);

protected:
    void closeEvent(QCloseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private slots:
    void formatCellsDec(QAction* action);
    void formatCellsSci(QAction* action);
    void formatCellsCompact(QAction* action);
    void formatCellsChar();
    void updateDimensions();
    void updateSymbolInfo();
    void showCurrentSymbol();
    void openSymbol(QTreeWidgetItem* item);
    void handleDimensionsChanged();
    void toggleFloating();
    void showStructContextMenu(const QPoint& pos);
    void onManageToggled(bool checked);
    void onSymbolFilterStateChanged();

private:
    QWidget* buildToolbarRow();
    QPushButton* buildFormatButton();
    void buildStatusLabels();
    void buildManagePane();
    void connectManageSignals();
    void buildNavigator();
    void rebuildNavigator();
    void ensureColumnVisible(int column);
    // The current cell and the selection, kept as the table's own over a reset of the view's model
    // (hiding filtered rows and columns, or showing them again).
    void keepCellsOverReset();
    void restoreCellsAfterReset();
    void applyCode(const QString& target);
    void runLater(const QString& code, bool guarded);
    QString typeConversionCode(int column, int oldType, int newType);
    QString dateConversionCode(int column);

    OrvexTableModel* model = nullptr;
    OrvexTableView* view = nullptr;
    QPersistentModelIndex keptCurrent;
    QItemSelection keptSelection;
    SymbolTreeWidget* navigator = nullptr;
    OVDockWidget* navigatorDock = nullptr;
    QLabel* typeLabel = nullptr;
    QLabel* dimensionsLabel = nullptr;
    QLabel* scopeLabel = nullptr;
    QHBoxLayout* dimensionsLayout = nullptr;
    QPushButton* incrementButton = nullptr;
    QPushButton* decrementButton = nullptr;
    QString symbolName;
    QString procedure;
    bool structure = false;
    SymbolFilterEngine* filterEngine = nullptr;
    QPushButton* manageButton = nullptr;
    QWidget* managePane = nullptr;
    QSplitter* splitter = nullptr;
    QDialogButtonBox* manageButtons = nullptr;
    ApplyMenuButton* applyButton = nullptr;
    int manageChoice = 0;
};
