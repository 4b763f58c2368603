// The colour and text dialogs of the graphics page: the level delegate, the colour-level dialog, the HTML
// editor and the new-profile dialog. Not the preferences dialog that uses some of them.
#include "prefdialogfixture.h"

#include "../../../plotcore/graphfixture.h"
#include "gfx/contourcolordialog.h"
#include "gfx/htmleditorwidget.h"
#include "preferences/colorlevels.h"
#include "preferences/gfxnewprofiledialog.h"
#include "properties/graphicspropertymanager.h"
#include "windows/gfxwindowpqg.h"

#include <Qsci/qsciscintilla.h>
#include <QColorDialog>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QSignalSpy>

using GPM = GraphicsPropertyManager;

namespace {

// Draws the first item of a one-level list into an image, selected or not.
QImage paintLevel(const QColor& colour, bool selected)
{
    QListWidget list;
    list.resize(100, 40);
    colorLevelAppend(&list, colour, true);
    ColorSelectDelegate delegate;
    QStyleOptionViewItem option;
    option.initFrom(&list);
    option.widget = &list;
    option.rect = QRect(0, 0, 100, 23);
    option.state = QStyle::State_Enabled | (selected ? QStyle::State_Selected : QStyle::State_None);
    QImage image(100, 23, QImage::Format_ARGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    delegate.paint(&painter, option, list.model()->index(0, 0));
    return image;
}

QListWidget* levelListOf(ContourColorDialog& dialog) { return dialog.findChild<QListWidget*>(); }

} // namespace

// The share of the pixels inside rect (its one-pixel frame left out) that have colour.
double shareOf(const QImage& image, const QRect& rect, const QColor& colour)
{
    int hits = 0;
    const QRect inner = rect.adjusted(2, 2, -2, -2);
    for (int y = inner.top(); y <= inner.bottom(); ++y)
        for (int x = inner.left(); x <= inner.right(); ++x)
            hits += image.pixelColor(x, y).rgb() == colour.rgb();
    return double(hits) / (inner.width() * inner.height());
}

// The text rectangle of a level item, as the delegate asks the style for it.
QRect levelTextRect()
{
    QListWidget list;
    QStyleOptionViewItem option;
    option.initFrom(&list);
    option.rect = QRect(0, 0, 100, 23);
    option.features |= QStyleOptionViewItem::HasDisplay;
    option.text = QStringLiteral("#000000ff");
    return list.style()->subElementRect(QStyle::SE_ItemViewItemText, &option, &list);
}

TEST(ColorSelectDelegate, ASelectedTransparentLevelShowsWhiteInsideItsFrame)
{
    const QRect text = levelTextRect();
    ASSERT_GT(text.width(), 20); // the name's width, not the empty text's
    const QImage transparent = paintLevel(QColor(0, 0, 255, 0), true);
    EXPECT_EQ(transparent.pixelColor(text.topLeft()).rgb(), QColor(Qt::black).rgb());
    EXPECT_EQ(transparent.pixelColor(text.topLeft() + QPoint(1, 1)).rgb(), QColor(Qt::white).rgb());
    EXPECT_GT(shareOf(transparent, text, Qt::white), 0.5);
    EXPECT_GT(shareOf(paintLevel(QColor(0, 0, 255), true), text, QColor(0, 0, 255)), 0.5);
    EXPECT_EQ(shareOf(paintLevel(QColor(0, 0, 255, 0), false), text, Qt::white), 0.0);
    ColorSelectDelegate delegate;
    QListWidget list;
    colorLevelAppend(&list, Qt::red, true);
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 100, 23);
    EXPECT_GT(delegate.sizeHint(option, list.model()->index(0, 0)).height(), 0);
}

TEST(ContourColorDialog, AnEmptyRecordOpensEmptyAndKeepsItsLastLevel)
{
    GfxWindowPqg window;
    ContourColorDialog dialog(&window, nullptr);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Color Settings"));
    QListWidget* list = levelListOf(dialog);
    EXPECT_EQ(list->count(), 0);
    onNextModal<QColorDialog>([](QColorDialog* c) {
        EXPECT_EQ(c->currentColor(), QColor(Qt::white));
        c->setCurrentColor(QColor(10, 20, 30, 0));
        c->accept();
    });
    EXPECT_TRUE(QMetaObject::invokeMethod(&dialog, "addColorLevel"));
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->currentRow(), 0);
    EXPECT_TRUE(QMetaObject::invokeMethod(&dialog, "deleteColorLevel"));
    EXPECT_EQ(dialog.colors(), QStringList({"#000a141e"}));
    onNextModal<QColorDialog>([](QColorDialog* c) { c->reject(); });
    EXPECT_TRUE(QMetaObject::invokeMethod(&dialog, "editColorLevel"));
    EXPECT_EQ(dialog.colors(), QStringList({"#000a141e"}));
}

TEST(ContourColorDialog, TheLevelsOfTheWindowsRecordInOrder)
{
    GraphPtr graph = fixtureGraph({8});
    GPM::writeSetting(graph.get(), QStringList({"#102030", "nonsense", "#80405060"}), GPM::ZLevelColors, 0);
    GfxWindowPqg window;
    window.processGraph(graph.get());
    ASSERT_TRUE(window.graph());
    ContourColorDialog dialog(&window, nullptr);
    EXPECT_EQ(dialog.colors(), QStringList({"#ff102030", "#80405060"}));
    QListWidget* list = levelListOf(dialog);
    list->setCurrentRow(1);
    EXPECT_TRUE(QMetaObject::invokeMethod(&dialog, "moveLevelColorUp"));
    EXPECT_EQ(dialog.colors(), QStringList({"#80405060", "#ff102030"}));
    EXPECT_EQ(list->currentRow(), 0);
}

TEST(GfxNewProfileDialog, ReservedAndEmptyNamesAreRefused)
{
    struct Case {
        const char* name;
        const char* refusal; // null: accepted
    };
    const Case cases[] = {
        {"Contour", "Profile name is reserved. Please select another."},
        {"XY", "Profile name is reserved. Please select another."},
        {"HIST", "Profile name is reserved. Please select another."},
        {"", "Profile name is a required field"},
        {"Histogram", nullptr},
        {"   ", nullptr},
    };
    for (const Case& c : cases) {
        GfxNewProfileDialog dialog(GraphPreferencesData::RESERVED_THEMES, nullptr);
        dialog.findChild<QLineEdit*>()->setText(QLatin1String(c.name));
        QString refusal;
        if (c.refusal)
            onNextModal<QMessageBox>([&](QMessageBox* m) {
                refusal = m->windowTitle() + QLatin1Char('|') + m->text();
                m->accept();
            });
        dialog.accept();
        if (c.refusal) {
            EXPECT_EQ(refusal, QStringLiteral("Validation Error|") + QLatin1String(c.refusal)) << c.name;
            EXPECT_EQ(dialog.result(), QDialog::Rejected) << c.name;
        } else {
            EXPECT_EQ(dialog.result(), QDialog::Accepted) << c.name;
            EXPECT_EQ(dialog.profileName(), QLatin1String(c.name));
        }
    }
    GfxNewProfileDialog dialog(GraphPreferencesData::RESERVED_THEMES, nullptr);
    EXPECT_EQ(dialog.findChild<QComboBox*>()->count(), 8);
    EXPECT_EQ(dialog.graphType(), QStringLiteral("XY"));
}

TEST(HtmlEditorWidget, OneEditingFinishedPerApply)
{
    HtmlEditorWidget editor;
    auto* apply = editor.findChild<QPushButton*>();
    QSignalSpy finished(&editor, &HtmlEditorWidget::editingFinished);
    editor.setText(QStringLiteral("<b>x</b>"));
    EXPECT_FALSE(apply->isEnabled());
    EXPECT_EQ(editor.text(), QStringLiteral("<b>x</b>"));
    editor.findChild<QsciScintilla*>()->append(QStringLiteral("y"));
    ASSERT_TRUE(apply->isEnabled());
    apply->click();
    EXPECT_EQ(finished.count(), 1);
    EXPECT_FALSE(apply->isEnabled());
    apply->click();
    EXPECT_EQ(finished.count(), 1);
}
