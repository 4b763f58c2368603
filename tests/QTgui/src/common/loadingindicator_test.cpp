// The busy indicator: nothing before its delay, panel, cursor and dialog state while it shows.
// Not the dialogs that use it.
#include "common/loadingindicator.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QTest>

namespace {

constexpr int kLongDelayMs = 60000; // never reached by a test

// A QLabel is itself a QFrame, so searching direct children only keeps the label inside the panel
// from being taken for the panel.
QFrame* panelOf(QDialog& dialog) { return dialog.findChild<QFrame*>(QString(), Qt::FindDirectChildrenOnly); }

// QRect::center works on whole pixels: for a 400 by 300 widget it gives (199, 149). The position
// check relies on the same rounding.
QPoint globalCentre(QWidget* widget) { return widget->mapToGlobal(widget->rect().center()); }

} // namespace

TEST(LoadingIndicator, EndedBeforeItsDelayShowsNothing)
{
    QDialog dialog;
    dialog.show();
    LoadingIndicator indicator(&dialog, QStringLiteral("Reading"), kLongDelayMs);
    indicator.setActive(true);
    // The active state changes at once, while the display waits for the delay, so isActive does
    // not tell whether the panel is visible.
    EXPECT_TRUE(indicator.isActive());
    indicator.setActive(false);
    // Queued events run first, so anything still waiting to show the panel would be caught by the
    // checks below.
    QCoreApplication::processEvents();
    EXPECT_FALSE(panelOf(dialog)->isVisible());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(dialog.isEnabled());
}

TEST(LoadingIndicator, ShowsAfterItsDelayAndUndoesEverythingAtTheEnd)
{
    QDialog dialog;
    dialog.resize(400, 300);
    dialog.show();
    LoadingIndicator indicator(&dialog, QStringLiteral("Reading"), 0);
    QFrame* panel = panelOf(dialog);
    indicator.setActive(true, QStringLiteral("Importing"));
    // The indicator needs a running event loop for its delay, and qWaitFor provides one until the
    // panel appears.
    ASSERT_TRUE(QTest::qWaitFor([panel] { return panel->isVisible(); }, 5000));
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    EXPECT_FALSE(dialog.isEnabled());
    // Disabling a widget also disables its child widgets, but not child windows. The panel must
    // stay enabled although its dialog is not.
    EXPECT_TRUE(panel->isEnabled());
    EXPECT_EQ(panel->findChild<QLabel*>()->text(), QStringLiteral("Importing"));
    indicator.setActive(false);
    EXPECT_FALSE(panel->isVisible());
    // Qt keeps override cursors on a stack. A null result shows that the one set by the indicator
    // was taken off again and none is left over.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(dialog.isEnabled());
}

TEST(LoadingIndicator, PanelStaysCentredWhileTheDialogMoves)
{
    QDialog dialog;
    dialog.setGeometry(50, 50, 400, 300);
    dialog.show();
    LoadingIndicator indicator(&dialog, QStringLiteral("Reading"), kLongDelayMs);
    QFrame* panel = panelOf(dialog);
    // The long delay keeps the panel from showing during the test, yet its position must already
    // follow the dialog.
    indicator.setActive(true);
    dialog.move(150, 120);
    QCoreApplication::processEvents();
    const QPoint centre = globalCentre(&dialog);
    EXPECT_EQ(panel->pos(), QPoint(centre.x() - panel->width() / 2, centre.y() - panel->height() / 2));
    indicator.setActive(false);
}

TEST(LoadingIndicator, SameStateChangesOnlyTheText)
{
    QDialog dialog;
    LoadingIndicator indicator(&dialog, QStringLiteral("Reading"), 0);
    // The indicator is already idle, so this call changes no state, but the new text must still
    // reach the label.
    indicator.setActive(false, QStringLiteral("Still idle"));
    EXPECT_FALSE(indicator.isActive());
    EXPECT_EQ(panelOf(dialog)->findChild<QLabel*>()->text(), QStringLiteral("Still idle"));
}

// The event handler outlives the indicator until its deletion runs; a move then must not reach it.
TEST(LoadingIndicator, DialogMovedRightAfterTheIndicatorIsGone)
{
    QDialog dialog;
    dialog.show();
    {
        // The indicator is destroyed while still active, with its delay pending, so the destructor
        // has to clean up a busy state.
        LoadingIndicator indicator(&dialog, QStringLiteral("Reading"), kLongDelayMs);
        indicator.setActive(true);
    }
    // sendEvent delivers the move at once, before any deferred deletion has run, which puts it
    // exactly in the gap between the indicator's end and the handler's.
    QMoveEvent move(QPoint(10, 10), QPoint(0, 0));
    QCoreApplication::sendEvent(&dialog, &move);
    // No event loop is running that would carry out deleteLater, so the deletion is forced here
    // while the dialog still exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
