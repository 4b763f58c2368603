// The command window page: the program input/output widget in its find window, the keys typed into
// it by the interpreter's state, the type-ahead and input answer, the context menu, the page
// settings, and the command history in its dock. Not the output widget itself (ovprogramoutput.h).
#pragma once

#include "execution/hostinterfaces.h"
#include "pages/orvexpage.h"

#include <QStringList>

class OVDockWidget;
class OVFindWindow;
class OVProgramOutput;
class QKeyEvent;
class QLabel;
class QStatusBar;
class QTreeWidget;
class QTreeWidgetItem;

// Execution code reaches the page through CommandPageInterface, exchanging typed keys and answers
// as plain strings. The event filter fills the same two strings from the keyboard.
class CommandPage : public OrvexPage, public CommandPageInterface
{
    Q_OBJECT
    Q_INTERFACES(CommandPageInterface)

public:
    // Applied both when the history is read and when it is written, keeping the end of the list.
    static constexpr int HistoryLimit = 5000; // entries kept in the saved history

    explicit CommandPage(QWidget* parent = nullptr);
    ~CommandPage() override;

    Core::Id id() const override { return "Command"; }
    QVector<int> toolbarActions() const override { return {27, 28, 29, 22, 3, 4, 5}; }
    void applyPreferences() override;

    // The history (commandhistory.cpp).
    QTreeWidgetItem* addHistoryItem(const QString& command, qint64 time, qint64 processId, bool select);
    QStringList commandHistory() const { return recallList; }
    // Returns a value that the interface's resetHistoryPosition discards.
    int resetHistoryCursor();
    void historyStep(bool back);
    void historySearch(bool back);

    // CommandPageInterface
    QString lastHistoryEntry() const override { return recallList.isEmpty() ? QString() : recallList.last(); }
    // Answers from recallList and not from the tree, so it is correct only after the list has been
    // rebuilt to match the items.
    bool historyEmpty() const override { return recallList.isEmpty(); }
    void addHistoryEntry(const QString& command, const QDateTime& when) override;
    void resetHistoryPosition() override { resetHistoryCursor(); }
    // Reading does not empty the buffer; whoever takes keys from it has to store the remainder
    // with setTypeAhead.
    QString typeAhead() const override { return keyBuffer; }
    void setTypeAhead(const QString& text) override { keyBuffer = text; }
    // Reading leaves the answer in place as well, so it stays until setInputAnswer or the next key
    // answer overwrites it.
    QString inputAnswer() const override { return keyAnswer; }
    void setInputAnswer(const QString& text) override { keyAnswer = text; }
    void showProgramDock() override;

    OVProgramOutput* programOutput() const { return output; }
    OVFindWindow* programFindWindow() const { return findWindow; }
    QTreeWidget* history() const { return historyTree; }
    QLabel* caretLabel() const { return cursorLabel; }
    QMenu* outputContextMenu() const { return outputMenu; }
    QMenu* historyContextMenu() const { return historyMenu; }

public slots:
    void setPageFont(const QFont& font) override;
    // Connected to the application's aboutToQuit, so it runs while the widgets whose state it
    // saves still exist.
    void writeCustomSettings();
    void readCustomSettings();
    void setCursorPositionLabel(int line, int index);
    void showPGMContextMenu(QPoint point);
    void pgmPaste();
    void historyListRun(QTreeWidgetItem* item, int column);
    void showHistoryContextMenu(QPoint point);
    void copyHistoryItemsToClipboard();
    void deleteSelectedHistoryItems();
    void deleteAllHistoryItems();
    void sendSelectedToNewFile();
    void historyListToggleView();
    void historyListCopy();
    void historyListSearchUp();
    void historyListSearchDown();

protected:
    // Installed on the output widget; events of other watched objects go to the base class.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool isWindowShortcut(const QKeyEvent* key) const;
    void buildPage();
    void buildHistory();
    void fillOutputMenu();
    // The three key handlers return the event filter's result: true keeps the key from the widget,
    // false lets the widget act on it.
    bool idleKey(QKeyEvent* key);
    bool idleTableKey(QKeyEvent* key);
    bool waitStringKey(QKeyEvent* key);
    bool selectionAbovePrompt() const;
    bool caretAtPromptStart() const;
    void rebuildTree();
    void rebuildRecallList();
    void addAgeGroups();
    QStringList savedEntries() const;
    // The caller passes the current time in seconds, the same value for all entries of one load.
    void addSavedEntry(const QString& entry, qint64 now);
    void showRecalled(const QString& text);
    int findInHistory(const QString& prefix, bool back);
    void searchOutputForSelection(bool back);
    QList<QTreeWidgetItem*> commandItems() const;

    OVFindWindow* findWindow = nullptr;
    OVProgramOutput* output = nullptr;
    // A main window nested in the page's own, so that the program dock has a separate layout,
    // saved under its own settings key.
    QMainWindow* pgmMainArea = nullptr;
    OVDockWidget* historyDock = nullptr;
    QMenu* historyMenu = nullptr;
    QStatusBar* statusBar = nullptr;
    QTreeWidget* historyTree = nullptr;
    QLabel* cursorLabel = nullptr;
    // Has no parent widget; the destructor deletes it.
    QMenu* outputMenu = nullptr;
    int groupByRun = 0;
    // Position in recallList; a value equal to the list's size stands for the input being typed,
    // not for an entry.
    int historyIndex = 0;
    int searchIndex = 0;
    QString lastSearchPrefix;
    QStringList recallList; // commandHistory: the commands of all items in tree order
    // The unfinished input, taken when Up or PageUp leaves it for the history.
    QString savedInput;
    // A single key's character while a program waits for a key, or the whole typed line while it
    // waits for a string.
    QString keyAnswer;
    // Keys typed during a run, one character each in the order typed.
    QString keyBuffer;
};
