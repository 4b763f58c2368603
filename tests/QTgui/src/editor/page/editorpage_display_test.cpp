// The editor page on a real X display: a restarted page shows the last run's files, and a screenshot
// of its window holds the tab bar, the document and the status labels where the widget tree puts them.
// Compared by structure (drawn regions at the widgets' geometries), never pixel for pixel.
#include "editorpagefixture.h"

#include "framework/utils/styledbar.h"
#include "pages/opmainwindow.h"
#include "pages/ovtabwidget.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QSet>
#include <QTabBar>
#include <QWindow>

#include <algorithm>
#include <iterator>

namespace {

using Display = EditorPageTest;

// The widget's rectangle in the window's screenshot (device pixels).
QRect shotRect(const QWidget* widget, const QWidget* window, qreal ratio)
{
    const QRect r(widget->mapTo(window, QPoint(0, 0)), widget->size());
    return QRect((r.topLeft() * ratio), r.size() * ratio);
}

// How many colours the region shows: 1 for an empty area, more where text or frames are drawn.
int colourCount(const QImage& shot, const QRect& r)
{
    QSet<QRgb> colours;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            colours.insert(shot.pixel(x, y));
    return colours.size();
}

TEST_F(Display, ARestartShowsTheSameFilesAndTheScreenshotMatchesTheWidgetTree)
{
    const QString a = file("a.src", lines(300)), b = file("b.src", lines(30));
    ASSERT_TRUE(buildPage());
    ASSERT_TRUE(page->open(QStringList{a, b}));
    page->findSourceDocument(a)->setFirstVisibleLine(120);
    ASSERT_TRUE(page->setActiveFile(a));
    ASSERT_TRUE(QMetaObject::invokeMethod(qApp, "aboutToQuit"));

    ASSERT_TRUE(buildPage());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(mainHost.get(), RESTORE_WAIT_MS));
    ASSERT_EQ(page->sourceWindows().size(), 2);
    SourceDocument* doc = page->activeDocument(true);
    ASSERT_EQ(doc, page->findSourceDocument(a));
    EXPECT_EQ(doc->firstVisibleLine(), 120);
    EXPECT_TRUE(QTest::qWaitFor([&] { return page->cursorLabel()->text().startsWith(QLatin1String("Ln ")); },
                                RESTORE_WAIT_MS));

    OVTabWidget* group = page->groups().value(0);
    ASSERT_TRUE(group);
    QTabBar* tabs = group->tabBar();
    EXPECT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(tabs->currentIndex()), QStringLiteral("a.src"));
    const struct {
        const char* what;
        QWidget* widget;
    } parts[] = {
        {"tab bar", tabs},
        {"document", doc->viewport()},
        {"procedure label", page->procedureLabel()},
        {"cursor label", page->cursorLabel()},
        {"encoding label", page->encodingLabel()},
    };
    // Every part drawn on the screen, once the repaints have reached it.
    const qreal ratio = mainHost->devicePixelRatioF();
    QImage shot;
    const auto drawn = [&] {
        shot = QGuiApplication::primaryScreen()->grabWindow(mainHost->windowHandle()->winId()).toImage();
        const QRect whole(QPoint(0, 0), shot.size());
        return std::all_of(std::begin(parts), std::end(parts), [&](const auto& part) {
            const QRect r = shotRect(part.widget, mainHost.get(), ratio);
            return whole.contains(r) && colourCount(shot, r) > 1;
        });
    };
    static_cast<void>(QTest::qWaitFor(drawn, RESTORE_WAIT_MS)); // the checks below name a part not drawn
    ASSERT_FALSE(shot.isNull());
    const QRect whole(QPoint(0, 0), shot.size());
    QRect previousLabel;
    for (const auto& part : parts) {
        ASSERT_TRUE(part.widget->isVisible()) << part.what;
        const QRect r = shotRect(part.widget, mainHost.get(), ratio);
        ASSERT_TRUE(whole.contains(r)) << part.what;
        EXPECT_GT(colourCount(shot, r), 1) << part.what << " is drawn";
        if (qobject_cast<QLabel*>(part.widget)) {
            EXPECT_TRUE(previousLabel.isNull() || previousLabel.right() < r.left()) << part.what << " in order";
            previousLabel = r;
        }
    }
    // The document lies above the status labels and below the tab bar.
    const QRect docRect = shotRect(doc->viewport(), mainHost.get(), ratio);
    EXPECT_LE(shotRect(tabs, mainHost.get(), ratio).bottom(), docRect.top());
    EXPECT_LE(docRect.bottom(), previousLabel.top());
}

} // namespace
