// The container's output of a 3-D surface on a virtual X display: an image export at the asked
// size, and a print that the export dialog's Cancel stops before any preview. Not the 2-D cases.
#include "container/graphexportdialog.h"
#include "container/graphicscontainer.h"
#include "graphfixture.h"
#include "windows/gfx3dwindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

namespace {

struct SurfaceContainer {
    GraphicsContainer container;
    SurfaceContainer() {
        container.resize(640, 480);
        container.show();
        GraphPtr surface = surfaceGraph({0, 1, 2}, {0, 1});
        container.addGraph(surface.get());
        QCoreApplication::processEvents();
    }
};

TEST(Render3DTest, ASurfaceExportsAtTheAskedSize) {
    SurfaceContainer c;
    ASSERT_TRUE(c.container.is3D());
    QTemporaryDir dir;
    ASSERT_EQ(c.container.saveToFile(dir.filePath("surface.png"), 400, 300, 3, 96), "");
    const QImage image(dir.filePath("surface.png"));
    EXPECT_EQ(image.size(), QSize(400, 300) * int(c.container.devicePixelRatioF()));
    EXPECT_EQ(c.container.renderImage().size(), c.container.surface()->sceneSize().toSize());
}

// Notes every print preview that is shown and closes it.
struct PreviewWatch : QObject {
    int shown = 0;
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Show && qobject_cast<QPrintPreviewDialog*>(o)) {
            ++shown;
            QTimer::singleShot(0, static_cast<QDialog*>(o), &QDialog::reject);
        }
        return false;
    }
};

TEST(Render3DTest, CancelInTheExportDialogPrintsNothing) {
    SurfaceContainer c;
    PreviewWatch watch;
    qApp->installEventFilter(&watch);
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<GraphExportDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        bool next = false;
        for (auto* b : dialog->findChildren<QPushButton*>()) next |= b->text() == "&Next";
        EXPECT_TRUE(next) << "print mode";
        dialog->reject();
    });
    c.container.print();
    qApp->removeEventFilter(&watch);
    EXPECT_EQ(watch.shown, 0);
}

} // namespace
