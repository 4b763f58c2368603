// The CSV import dialog on a real X display: with one column unticked its screenshot shows the
// preview table and the code view drawn where the widget tree puts them, and the code view holds
// the control lines and the loader call. Compared by structure, never pixel for pixel.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QSet>
#include <QTableView>
#include <QTest>
#include <QWindow>

#include "../symbols/datafixture.h"
#include "codeedit/abstractqsciscintilla.h"
#include "data/symbolfilterengine.h"
#include "data/symbolfilterpanels.h"
#include "import/filesymbolview.h"
#include "import/formatimportdialogs.h"
#include "symbols/symbolfiltermodel.h"
#include "scratchdir.h"

namespace {

struct CsvDialog : CSVFileImportDialog {
    using CSVFileImportDialog::CSVFileImportDialog;
    using CSVFileImportDialog::codeView, CSVFileImportDialog::filterEngine, CSVFileImportDialog::view;
};

// Colours a region of the shot shows: 1 for an empty area, more where text or lines are drawn.
int colourCount(const QImage& shot, const QRect& r)
{
    QSet<QRgb> colours;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) colours.insert(shot.pixel(x, y));
    return colours.size();
}

QRect shotRect(const QWidget* widget, const QWidget* window, qreal ratio)
{
    return QRect(widget->mapTo(window, QPoint(0, 0)) * ratio, widget->size() * ratio);
}

using ImportDialogDisplay = DataWorkspace;

TEST_F(ImportDialogDisplay, SemicolonFileShowsItsPreviewAndProgram)
{
    ScratchDir scratch{"importdisplay"};
    const QString file = QString::fromStdString(
        scratch.write("sales.csv", "id;region;kind;amount;note\n1;north;a;10.5;x\n2;south;b;20;y\n3;east;a;7;z\n"));
    CsvDialog d(file);
    d.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return d.fileModel()->columnCount() == 5; }, 5000));
    SymbolFilterModel* columns = d.filterEngine->symbolFilterModel();
    ASSERT_TRUE(columns->setData(columns->index(4, 0), false, Qt::EditRole));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    QTest::qWait(50);
    const QString code = d.codeView->text();
    EXPECT_TRUE(code.contains("_ctl.csv.delimiter = \";\";")) << code.toStdString();
    EXPECT_TRUE(code.contains("sales = loadd(\"" + file + "\", \". - note\", _ctl);")) << code.toStdString();
    EXPECT_TRUE(d.view->isColumnHidden(4)); // the unticked column is not shown
    EXPECT_FALSE(d.view->isColumnHidden(3));

    const qreal ratio = d.devicePixelRatioF();
    const QImage shot = QGuiApplication::primaryScreen()->grabWindow(d.windowHandle()->winId()).toImage();
    ASSERT_FALSE(shot.isNull());
    const QRect whole(QPoint(0, 0), shot.size());
    for (const QWidget* w : {static_cast<QWidget*>(d.view), static_cast<QWidget*>(d.codeView)}) {
        const QRect r = shotRect(w, &d, ratio).intersected(whole);
        ASSERT_FALSE(r.isEmpty());
        EXPECT_GT(colourCount(shot, r), 2) << w->metaObject()->className();
    }
}

} // namespace
