// The graphics page with a 3-D surface tab on a virtual X display: curves join the surface without
// a compatibility test, annotations are refused, and the actions follow the tab's kind.
// Not the 2-D intake (gfxpage_test.cpp).
#include "gfxpagefixture.h"

#include "gfx/graphsettingswidget.h"
#include "graphfixture.h"
#include "pages/ovdockwidget.h"
#include "pages/ovtabwidget.h"
#include "windows/gfx3dwindow.h"

#include <gtest/gtest.h>

TEST(GfxPage3D, CurvesJoinTheSurfaceAndAnnotationsAreRefused) {
    GfxPageFixture f(true);
    GraphPtr surface = surfaceGraph({0, 1, 2}, {0, 1});
    ASSERT_EQ(f.page->processGraph(surface.get()), 0);
    QCoreApplication::processEvents();
    ASSERT_TRUE(f.active()->is3D());
    GraphPtr more = surfaceGraph({0, 1}, {0, 1});
    EXPECT_EQ(f.page->processAddCurves(more.get()), 0);
    EXPECT_EQ(f.page->allDocuments().size(), 1);
    EXPECT_EQ(f.active()->surface()->graph()->curveCount, 2);

    plotAnnotation note{};
    double point[2] = {0.5, 0.5};
    note.kind = 0;
    note.coordMode = 1;
    note.count = 1;
    note.starts = note.ends = point;
    EXPECT_EQ(f.page->addGraphAnnotation(&note), 1);
}

TEST(GfxPage3D, ActionsFollowTheTabKind) {
    GfxPageFixture f(true);
    GraphPtr flat = fixtureGraph({8});
    f.page->processGraph(flat.get());
    GraphicsContainer* twoD = f.active();
    GraphPtr surface = surfaceGraph({0, 1, 2}, {0, 1});
    surface->newTab = 1;
    f.page->processGraph(surface.get());
    QCoreApplication::processEvents();
    ASSERT_TRUE(f.active()->is3D());
    EXPECT_FALSE(f.page->action(74)->isEnabled());
    EXPECT_TRUE(f.page->action(73)->isChecked());
    for (int id : {77, 78, 79, 80}) EXPECT_FALSE(f.page->action(id)->isEnabled()) << id;
    EXPECT_FALSE(f.page->settingsDock()->isHidden());
    EXPECT_NE(f.page->settingsTree()->findSettingItem(GfxWindow::SurfaceCameraAngle, 0), nullptr);

    const TabbedPage::TabPosition at = f.page->findTab(twoD);
    ASSERT_NE(at.first, nullptr);
    at.first->setCurrentIndex(at.second);
    QCoreApplication::processEvents();
    f.page->setActiveWidget(twoD);
    for (int id : {77, 78, 79, 80}) EXPECT_TRUE(f.page->action(id)->isEnabled()) << id;
    EXPECT_TRUE(f.page->action(74)->isChecked());
    EXPECT_EQ(twoD->view()->scene()->mode, OVGraphicsScene::ReviseLayoutMode);
}
