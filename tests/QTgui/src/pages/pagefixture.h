// The pages' test host: a main window that implements the page host over a list of test pages and
// records what the pages ask of it, and a test page with a settable id.
// Not a real main window: no modes, menus or program widget unless a test adds them.
#pragma once

#include "pages/opmainwindow.h"
#include "pages/orvexpage.h"
#include "pages/pagehost.h"
#include "pages/ovtabwidget.h"
#include "pages/tabbedpage.h"

#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>

// The main window of the pages' tests; a test that triggers a main-window action adds this class as its receiver.
class MainWindow : public QMainWindow, public PageHostInterface
{
    Q_OBJECT
    Q_INTERFACES(PageHostInterface)

public:
    QList<QPointer<OrvexPage>> pages; // in mode order
    QStringList opened;               // "file:line"
    QList<QWidget*> menuBarsBuilt;
    int pastes = 0;
    int cycles = 0;

    Core::Id findNextDockedPage(Core::Id from) override
    {
        int start = 0;
        for (int i = 0; i < pages.size(); ++i)
            if (pages.at(i) && pages.at(i)->contextId() == from)
                start = i;
        for (int step = 1; step <= pages.size(); ++step) {
            OrvexPage* candidate = pages.at((start + step) % pages.size());
            if (candidate && candidate->isDocked())
                return candidate->id();
        }
        return {};
    }
    void showNextDockedPage(Core::Id) override {}
    void setPGMActivePage(OrvexPage*) override {}
    void cycleNavTab(Core::Id, bool) override { ++cycles; }
    void openFileAtLine(const QString& file, int line) override { opened << file + QLatin1Char(':') + QString::number(line); }
    void buildMenuBar(QWidget* window, Core::Id) override { menuBarsBuilt << window; }

public slots:
    bool genericUndo() override { return false; }
    bool genericRedo() override { return false; }
    bool genericCut() override { return false; }
    bool genericCopy() override { return false; }
    bool genericPaste() override { return ++pastes, true; }
    bool genericPrint() override { return false; }
};

class TestPage : public OrvexPage
{
    Q_OBJECT

public:
    TestPage(MainWindow* host, const char* pageId) : OrvexPage(host), pageId(pageId) { host->pages << this; }
    Core::Id id() const override { return pageId; }
    QVector<int> toolbarActions() const override { return {27, 22, 4}; }

    Core::Id pageId;
};

// A tabbed page whose documents named "keep" refuse to close; its context fields are readable.
class TestTabbedPage : public TabbedPage
{
    Q_OBJECT

public:
    explicit TestTabbedPage(MainWindow* host) : TabbedPage(host) {}
    Core::Id id() const override { return "Edit"; }
    void setContext(OVTabWidget* group, int index)
    {
        contextGroup = group;
        contextIndex = index;
    }

protected:
    bool canCloseTab(QWidget* widget) override { return widget->objectName() != QLatin1String("keep"); }
};
