// The graphics page over the pages' test host, with new graphs kept in the current tab, no mode
// switch and silent messages; optionally shown. Not a test of its own.
#pragma once

#include "gfx/gfxpage.h"

#include "container/graphicscontainer.h"
#include "preferences/preferencesdata.h"
#include "pagefixture.h"

#include <QCoreApplication>

#include <memory>

struct GfxPageFixture {
    MainWindow host;
    std::unique_ptr<GfxPage> page;
    std::unique_ptr<TestPage> docked; // a docked page for the graphics page to undock beside
    explicit GfxPageFixture(bool shown = false) {
        using P = PreferencesData;
        P::instance().setValue(P::GfxNewGraphTabBehavior, P::GraphTabReuseTab);
        P::instance().setValue(P::GfxNewGraphNotification, P::GraphNotificationNone);
        page = std::make_unique<GfxPage>(&host);
        host.pages << page.get();
        docked = std::make_unique<TestPage>(&host, "Command");
        GfxPrompts prompts;
        prompts.critical = prompts.warning = [](QWidget*, const QString&) {};
        page->setPrompts(prompts);
        if (!shown) return;
        host.setCentralWidget(page.get());
        host.resize(800, 600);
        host.show();
        QCoreApplication::processEvents();
    }
    int tabs() const { return page->allDocuments().size(); }
    GraphicsContainer* active() const { return qobject_cast<GraphicsContainer*>(page->activeDocument()); }
};
