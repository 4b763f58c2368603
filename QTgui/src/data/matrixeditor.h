// The Data page: the "Symbols" dock with the main workspace's data symbols in four groups, the
// symbol windows docked as tabs or floating above the active window, deletion, the data import
// entry, and the reload of everything after each command. Not the windows' cells.
#pragma once

#include <QList>
#include <QMap>
#include <QPointer>
#include <QStringList>

#include "execution/commandaction.h"
#include "execution/hostinterfaces.h"
#include "pages/tabbedpage.h"

class OrvexSymbolWindow;
class QMenu;
class QTreeWidgetItem;
class SymbolTreeWidget;

class MatrixEditor : public TabbedPage, public DataPageInterface
{
    Q_OBJECT
    Q_INTERFACES(DataPageInterface)
public:
    enum Group { NumericGroup = 0, StringGroup = 1, StructureGroup = 2, ControlGroup = 3, DataframeGroup = 4 };
    static constexpr int ImportDataAction = 47, EditSymbolAction = 48;

    explicit MatrixEditor(QWidget* mainWindow);
    ~MatrixEditor() override;

    Core::Id id() const override { return "Data"; }
    QVector<int> toolbarActions() const override { return {EditSymbolAction, ImportDataAction}; }
    bool eventFilter(QObject* watched, QEvent* event) override;
    void populateSymbolTree(bool) override { populateSymbolTree(); }
    void openSymbolWindow(const QString& path, const QString& frameProcedure) override
    {
        openSymbol(path, true, frameProcedure);
    }

    QStringList symbolList() const { return symbols; }
    QList<OrvexSymbolWindow*> dockedSymbolWindows() const;
    QList<OrvexSymbolWindow*> floatingSymbolWindows() const { return floatingWindows; }
    SymbolTreeWidget* symbolTreeWidget() const { return symbolTree; }
    QTreeWidgetItem* groupItem(int key) const { return groupItems.value(key); }
    QMenu* symbolTreeContextMenu() const { return symbolTreeMenu; }
    void openTreeItem(QTreeWidgetItem* item);
    // The group a symbol of that name and type is listed in; -1 for none.
    static int groupOf(const QString& name, int type);
    void onSymbolEdited(QObject* context, std::function<void()> follow) override;

signals:
    void symbolEdited();

public slots:
    void reloadSymbols() override;
    void closeAllWindows() override;
    // A window on the symbol, or the one open on it; with a procedure, on the debugger's local.
    void openSymbol(QString symbol = QString(), bool isFloating = true, const QString& frameProcedure = QString());
    void populateSymbolTree();
    void checkAddTable(QTreeWidgetItem* item, int column);
    void importFile(QString file = QString()) override;
    void toggleSymbolUpdates(bool enabled) override;
    bool genericCopy() override;
    bool genericPaste() override;
    bool genericUndo() override;
    bool genericRedo() override;
    void setActiveWidget(QWidget* widget) override;
    void applyPreferences() override;

private slots:
    void handleModeChanged(OrvexMode mode);
    void itemExpandAll();
    void itemCollapseAll();
    void showSymTreeMenu(const QPoint& pos);
    void createSymTreeMenu();
    void editSymbol();
    void deleteSymbol();
    void updateSymbolTitle(const QString& caption);
    void removeFloatingWindow();
    void toggleSymbolFloating();
    void setSymbolFloating(OrvexSymbolWindow* win, bool isFloating);
    void handleSymbolModified(bool modified);
    void followActiveWindow(QWidget* old, QWidget* now);

private:
    void buildSymbolDock();
    void addGroupItem(const QString& text, int key);
    QList<OrvexSymbolWindow*> allSymbolWindows() const;
    OrvexSymbolWindow* senderWindow() const;
    OrvexSymbolWindow* findFloatingWindow(const QString& caption, const QString& frameProcedure) const;
    void floatWindow(OrvexSymbolWindow* win);
    void dockWindow(OrvexSymbolWindow* win);
    bool deleteFromWorkspace(const QString& path);
    void setExpandedBelow(bool expanded);
    bool forwardToActiveView(void (*operation)(OrvexSymbolWindow*));

    SymbolTreeWidget* symbolTree = nullptr;
    QMenu* symbolTreeMenu = nullptr;
    QMap<int, QTreeWidgetItem*> groupItems;
    QList<OrvexSymbolWindow*> floatingWindows;
    QStringList symbols;
};
