// The CSV import dialog on a real X display: with one column unticked its screenshot shows the
// preview table and the code view drawn where the widget tree puts them, and the code view holds
// the control lines and the loader call. Compared by structure, never pixel for pixel.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QMap>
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

#include <algorithm>

namespace {

constexpr int WAIT_MS = 60000; // a preview load, a program update or a repaint on a loaded machine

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
    ASSERT_TRUE(QTest::qWaitFor([&] { return d.fileModel()->columnCount() == 5; }, WAIT_MS));
    SymbolFilterModel* columns = d.filterEngine->symbolFilterModel();
    ASSERT_TRUE(columns->setData(columns->index(4, 0), false, Qt::EditRole));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d, WAIT_MS));
    const QString loader = "sales = loadd(\"" + file + "\", \". - note\", _ctl);";
    EXPECT_TRUE(QTest::qWaitFor([&] { return d.codeView->text().contains(loader); }, WAIT_MS))
        << d.codeView->text().toStdString();
    EXPECT_TRUE(d.codeView->text().contains("_ctl.csv.delimiter = \";\";")) << d.codeView->text().toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return d.view->isColumnHidden(4); }, WAIT_MS)); // the unticked column
    EXPECT_FALSE(d.view->isColumnHidden(3));

    // Both parts drawn on the screen, once the repaints have reached it.
    const qreal ratio = d.devicePixelRatioF();
    const QList<QWidget*> parts = {d.view, d.codeView};
    QMap<QWidget*, int> colours;
    const auto drawn = [&] {
        const QImage shot = QGuiApplication::primaryScreen()->grabWindow(d.windowHandle()->winId()).toImage();
        const QRect whole(QPoint(0, 0), shot.size());
        for (QWidget* w : parts) {
            const QRect r = shotRect(w, &d, ratio).intersected(whole);
            colours[w] = r.isEmpty() ? 0 : colourCount(shot, r);
        }
        return std::all_of(parts.begin(), parts.end(), [&](QWidget* w) { return colours[w] > 2; });
    };
    EXPECT_TRUE(QTest::qWaitFor(drawn, WAIT_MS))
        << "preview table " << colours[d.view] << " colours, code view " << colours[d.codeView];
}

} // namespace
