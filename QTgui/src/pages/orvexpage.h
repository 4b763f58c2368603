// The base page: an inner window that carries the page's docks, tool bars and status bar and can
// undock, the page settings, the action and menu table by id, the generic edit operations, the help
// and find keys, and the error-output dock. Not the tab groups of document pages (tabbedpage.h).
#pragma once

#include <QRect>

#include "pages/iorvexpage.h"

#include <QByteArray>
#include <QAction>
#include <QHash>
#include <QMainWindow>
#include <QMap>
#include <QMenu>
#include <QPointer>

#include <functional>

class ErrorView;
class OPMainWindow;
class OVDockWidget;
class OVFindWindow;
class OVPGMDockWidget;
class OVPushButton;
class PageHostInterface;
class QAction;
class QMenu;
class QSettings;
class QSignalMapper;
class QToolBar;
struct formatted_error;

class OrvexPage : public QMainWindow, public IOrvexPage
{
    Q_OBJECT

public:
    // The action ids; every one that the table lists builds a configured action, any other a plain one.
    enum OrvexAction {
#define ORVEX_ACTION(id, text, tip, keys, icon, receiver, slot, flags, data, type, menu) Action##id = id,
#include "pages/orvexactions.def"
#undef ORVEX_ACTION
    };
    // The menu ids of the page menus' table.
    enum OrvexMenu {
#define ORVEX_MENU(id, title, slot, refill) Menu##id = id,
#include "pages/orvexmenus.def"
#undef ORVEX_MENU
    };
    static constexpr int SeparatorAction = 22;
    static const QVector<int>& runToolbarActions(); // the run tool bar of an undocked page window
    static QList<QKeySequence> actionKeys();        // every shortcut of the action table

    explicit OrvexPage(QWidget* mainWindow);
    ~OrvexPage() override;

    void setPageName(const QString& name);
    void initializeShortcuts();
    void restoreDockState();
    void writeSettings();
    void saveWindowSettings();
    bool isDocked() const;
    void showStatusMessage(const QString& text, int timeoutMs);
    void alert();
    void setUndockedToolBars(bool shown);

    QPointer<QAction> action(int id, QWidget* parent = nullptr);
    QPointer<QMenu> menu(int menuId);
    void setActionEnabled(int id, bool enabled);
    void setActionToolTip(int id, const QString& text);

    void appendError(const formatted_error* report);
    void flushErrors();

    OPMainWindow* pageWindow() const { return winPage; }
    OVPGMDockWidget* programDock() const { return pgmDock; }
    OVDockWidget* errorOutputDock() const { return errorDock; }
    ErrorView* errorOutputView() const { return errorView; }
    OVPushButton* dockPageButton() const { return dockButton; }
    OVPushButton* errorOutputButton() const { return errorButton; }
    QString pendingErrorHtml() const { return pendingErrors; }
    QByteArray floatingGeometry() const { return floatGeometry; }
    QRect floatingPlacement() const { return floatPlacement; }
    QString pageKey(const QString& key) const; // the settings key under the page's window name

public slots:
    virtual void clearErrors();
    virtual void applyPreferences() {}
    virtual bool handleCtrlF1();
    virtual bool handleF1();
    virtual bool handleShiftF1();
    void notifyActivated();
    virtual void doFind();
    virtual void doFindNext();
    void dockBtnToggled(bool undock);
    void errorBtnToggled(bool on, bool manualChange = true);
    virtual bool genericCut();
    virtual bool genericCopy();
    virtual bool genericPaste();
    virtual bool genericPrint();
    virtual bool genericUndo();
    virtual bool genericRedo();
    virtual void setPageFont(const QFont&) {}

public slots:
    void readSettings();

protected slots:
    virtual void initializeConnections() {}

signals:
    void requestNavTabCycle(Core::Id pageId, bool forward);
    void requestPGM();
    void requestNextPage(Core::Id pageId);
    void requestLineMarker(QString file, QString msg, int line, int type);

private slots:
    void navTabCycleNext();
    void navTabCyclePrev();
    void clearAction(int id);
    void clearMenu(int id);
    void initializeErrorView();

protected:
    OVFindWindow* focusedFindWindow() const;
    PageHostInterface* host() const;

    OVPGMDockWidget* pgmDock = nullptr;
    QWidget* mainWindow = nullptr;
    bool undocked = false;
    OPMainWindow* winPage = nullptr;
    QMap<int, QPointer<QMenu>> pageMenus;
    QHash<int, QPointer<QAction>> pageActions;
    QPointer<QToolBar> pageToolbar;
    QPointer<QToolBar> actionToolbar;
    OVDockWidget* errorDock = nullptr;
    ErrorView* errorView = nullptr;
    OVPushButton* dockButton = nullptr;
    OVPushButton* errorButton = nullptr;
    QByteArray floatGeometry; // saveGeometry's, where no placement is stored
    QRect floatPlacement;     // the undocked window's frameless geometry (windowPlacement)
    QSignalMapper* actionMapper = nullptr;
    QSignalMapper* menuMapper = nullptr;
    QString pendingErrors;

private:
    void buildFrame();
    void buildErrorDock();
    void undockPage();
    void dockPage();
    void configureAction(QAction* action, int id);
    void setUpMenu(QMenu* menu, int menuId);
    QToolBar* makeToolBar(const QString& title, const QString& name, const QVector<int>& ids);
    void addWindowShortcut(const QKeySequence& keys, QObject* receiver, const std::function<void()>& run);

    friend QObject* pageReceiver(int receiverKind, OrvexPage* page);
};
