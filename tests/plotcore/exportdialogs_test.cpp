// The export settings and print preview dialogs driven through their widgets, and the two input
// helpers: first sizing, Cancel, refused fields, the DPI field by unit, fit to page, zoom factors.
// Not the rendering itself (graphrender_test.cpp).
#include "container/graphexportdialog.h"
#include "container/graphicscontainer.h"
#include "container/ovprintpreviewdialog.h"
#include "graphfixture.h"
#include "io/inputhelpers.h"
#include "scene/ovgraphicsview.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QIntValidator>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrinter>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

// Calls body once a modal dialog is up, looking again on the next pass while none is (rendering
// the preview processes events before the dialog runs).
void whenModal(const std::function<void(QWidget*)>& body) {
    // The lambda holds its own copy of body, because it runs after whenModal has returned. Each
    // retry arms a fresh single-shot timer with another copy, so waiting goes through the event
    // loop and never blocks it.
    QTimer::singleShot(0, [body] {
        if (QWidget* shown = QApplication::activeModalWidget()) body(shown);
        else whenModal(body);
    });
}

// Runs body once the modal dialog that run opens is up; body must close it.
int whileModal(const std::function<int()>& run, const std::function<void(QWidget*)>& body) {
    // Armed before run, since exec() blocks in its own event loop and the timer can fire only
    // inside it. Armed afterwards, body would never see the dialog, and exec() would never return.
    whenModal(body);
    return run();
}

// Presses button and returns the text of the critical box it opens ("" when none opens).
QString boxTextAfterClick(QPushButton* button) {
    auto text = std::make_shared<QString>(); // the timer may outlive the call when no box opens
    // Queued before the click because a message box keeps click() from returning until it is
    // closed. When no box opens, a late firing finds no modal widget or a dialog that is not a
    // QMessageBox, and the cast turns both into null.
    QTimer::singleShot(0, [text] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            *text = box->text();
            // Closing the box ends its nested loop, which lets the click below return with the
            // text already stored.
            box->accept();
        }
    });
    button->click();
    return *text;
}

// The text must match exactly, mnemonic ampersand included: "&Cancel" finds the button, "Cancel"
// does not. Without a match the result is null, which the tests also use to check which buttons a
// mode offers.
QPushButton* button(QWidget* dialog, const QString& text) {
    for (auto* b : dialog->findChildren<QPushButton*>())
        if (b->text() == text) return b;
    return nullptr;
}

// The dialog's fields in layout order: width, height, DPI.
QList<QLineEdit*> fields(QWidget* dialog) { return dialog->findChildren<QLineEdit*>(); }

void typeInto(QLineEdit* field, const QString& text) {
    field->setText(text);
    // setText() does not emit editingFinished; Qt does so on Return or loss of focus. Emitting it
    // here makes the dialog apply the value as if the user had left the field.
    emit field->editingFinished();
}

// The container is never shown, so its size is just what resize() sets. The caller owns it and
// must keep it alive while using the dialog obtained from it.
std::unique_ptr<GraphicsContainer> containerOf(int w, int h) {
    auto c = std::make_unique<GraphicsContainer>(nullptr);
    c->resize(w, h);
    return c;
}

// One dialog is opened three times: it takes 640 x 480 at first, keeps that after the container
// grows to 800 x 600, and takes the new size only once a graph has been added.
TEST(ExportDialogTest, FirstOpeningSizesThePreviewFromTheContainer) {
    auto c = containerOf(640, 480);
    GraphExportDialog* d = c->exportDialog();
    whileModal([d] { return d->exec(false); }, [d](QWidget* shown) {
        EXPECT_EQ(shown, d);
        EXPECT_EQ(d->view()->sceneRect().size(), QSizeF(640, 480));
        EXPECT_TRUE(d->view()->fixedAspectRatio());
        EXPECT_EQ(d->size(), QSize(900, 600));
        EXPECT_EQ(fields(d)[0]->text(), "640.00");
        EXPECT_EQ(fields(d)[2]->text(), QString::number(d->view()->dpi()));
        EXPECT_FALSE(d->findChild<QLineEdit*>()->isHidden());
        // Check boxes are picked by creation order, index 1 being Fit Printer Page. isVisible()
        // says something here only because the dialog is on screen while body runs.
        EXPECT_FALSE(d->findChildren<QCheckBox*>()[1]->isVisible()) << "Fit Printer Page only when printing";
        EXPECT_NE(button(d, "&Export"), nullptr);
        // Ends exec(); a body that leaves the dialog open would hang the test.
        d->reject();
    });
    c->resize(800, 600);
    whileModal([d] { return d->exec(false); }, [d](QWidget*) {
        EXPECT_EQ(d->view()->sceneRect().size(), QSizeF(640, 480)) << "no reset: the earlier size stays";
        d->reject();
    });
    GraphPtr g = fixtureGraph({8});
    c->addGraph(g.get()); // a new graph resets the dialog
    whileModal([d] { return d->exec(false); }, [d](QWidget*) {
        EXPECT_EQ(d->view()->sceneRect().size(), QSizeF(800, 600));
        d->reject();
    });
}

TEST(ExportDialogTest, CancelRestoresWidthAndUnit) {
    auto c = containerOf(640, 480);
    GraphExportDialog* d = c->exportDialog();
    const int result = whileModal([d] { return d->exec(false); }, [d](QWidget*) {
        // The aspect ratio is fixed at 640:480, so a width of 320 pulls the height to 320 * 480 /
        // 640 = 240.
        typeInto(fields(d)[0], "320");
        EXPECT_EQ(d->view()->sceneRect().size(), QSizeF(320, 240));
        d->findChild<QComboBox*>()->setCurrentIndex(OVUnitGraphicsView::Inches);
        button(d, "&Cancel")->click();
    });
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_EQ(fields(d)[0]->text(), "640.00");
    EXPECT_EQ(d->findChild<QComboBox*>()->currentIndex(), int(OVUnitGraphicsView::Pixels));
    // The combo box index and the view's unit are compared with the same enumerator, so the order
    // of the combo box entries has to follow the enum.
    EXPECT_EQ(d->view()->unit(), int(OVUnitGraphicsView::Pixels));
    EXPECT_EQ(d->view()->sceneRect().size(), QSizeF(640, 480)) << "the preview forgets the cancelled size too";
}

// Each case spoils one field of the same dialog, expects the message naming that field, and then
// rejects. The acceptance at the end shows that none of the refused texts survived the rejections.
TEST(ExportDialogTest, ExportRefusesFieldsThatAreNotPositiveWholeNumbers) {
    struct Case {
        int field; // 0 width, 1 height, 2 DPI
        const char* text;
        const char* message;
    } const cases[] = {{0, "0,5", "Width has invalid value"},  {0, "0.5", "Width has invalid value"},
                       {1, "abc", "Height has invalid value"}, {1, "-10", "Height has invalid value"},
                       {2, "0", "DPI has invalid value"},      {2, "96.5", "DPI has invalid value"},
                       {0, "nan", "Width has invalid value"}};
    auto c = containerOf(640, 480);
    GraphExportDialog* d = c->exportDialog();
    for (const Case& k : cases) {
        // Capturing k by reference is fine here, as whileModal returns only after the dialog has
        // closed, within the same iteration.
        whileModal([d] { return d->exec(false); }, [&](QWidget*) {
            // Plain setText() instead of typeInto(), so editingFinished is not emitted and Export
            // has to check the text itself.
            fields(d)[k.field]->setText(k.text); // still in the field, as when Alt+E presses Export
            EXPECT_EQ(boxTextAfterClick(button(d, "&Export")), k.message) << k.text;
            EXPECT_TRUE(d->isVisible()) << "the dialog stays open: " << k.text;
            d->reject();
        });
    }
    const int accepted = whileModal([d] { return d->exec(false); }, [d](QWidget*) {
        // No reject() is needed: with valid fields the click accepts the dialog, and that ends
        // exec().
        EXPECT_EQ(boxTextAfterClick(button(d, "&Export")), "");
    });
    EXPECT_EQ(accepted, QDialog::Accepted);
}

TEST(ExportDialogTest, DpiZeroIsNotAppliedAndPixelsDisableTheDpiField) {
    auto c = containerOf(640, 480);
    GraphExportDialog* d = c->exportDialog();
    whileModal([d] { return d->exec(false); }, [d](QWidget*) {
        const double dpi = d->view()->dpi();
        QLineEdit* dpiField = fields(d)[2];
        EXPECT_FALSE(dpiField->isEnabled()) << "pixels";
        d->findChild<QComboBox*>()->setCurrentIndex(OVUnitGraphicsView::Millimeters);
        EXPECT_TRUE(dpiField->isEnabled()) << "millimeters";
        // The view ignores the zero and keeps its DPI while the field still shows "0". Export
        // judges the field, not the view, so it refuses even though the view's DPI is usable.
        typeInto(dpiField, "0");
        EXPECT_EQ(d->view()->dpi(), dpi);
        EXPECT_EQ(boxTextAfterClick(button(d, "&Export")), "DPI has invalid value");
        typeInto(dpiField, "150");
        EXPECT_EQ(d->view()->dpi(), 150);
        d->findChild<QComboBox*>()->setCurrentIndex(OVUnitGraphicsView::Pixels);
        EXPECT_FALSE(dpiField->isEnabled());
        d->reject();
    });
}

TEST(ExportDialogTest, FitPrinterPageGreysTheSizeControlsAndFreesTheScene) {
    auto c = containerOf(640, 480);
    GraphExportDialog* d = c->exportDialog();
    // The argument true opens the dialog for printing, which shows the Fit Printer Page box and
    // labels the accepting button "&Next" instead of "&Export".
    whileModal([d] { return d->exec(true); }, [d](QWidget*) {
        QCheckBox* fit = d->findChildren<QCheckBox*>()[1];
        EXPECT_EQ(fit->text(), "Fit Printer Page");
        EXPECT_TRUE(fit->isVisible());
        EXPECT_NE(button(d, "&Next"), nullptr);
        // setChecked() emits its signals before returning, so the greyed controls can be checked
        // at once, without processing events.
        fit->setChecked(true);
        for (QLineEdit* f : fields(d)) EXPECT_FALSE(f->isEnabled());
        EXPECT_FALSE(d->findChild<QComboBox*>()->isEnabled());
        EXPECT_FALSE(d->findChildren<QCheckBox*>()[0]->isEnabled());
        EXPECT_FALSE(d->view()->isEnabled());
        EXPECT_FALSE(d->view()->fixedScene());
        fit->setChecked(false);
        EXPECT_TRUE(d->view()->fixedScene());
        EXPECT_TRUE(fields(d)[0]->isEnabled());
        d->reject();
    });
}

TEST(PrintPreviewDialogTest, EveryOpeningSizesTheViewAndTheDpiFollowsItsOwnTest) {
    auto c = containerOf(640, 480);
    QPrinter printer;
    OVPrintPreviewDialog d(c.get(), &printer);
    EXPECT_EQ(d.windowTitle(), "Print Preview");
    whileModal([&d] { return d.exec(); }, [&d](QWidget*) {
        EXPECT_EQ(d.view()->sceneRect().size(), QSizeF(640, 480));
        EXPECT_EQ(d.size(), QSize(900, 600));
        typeInto(fields(&d)[0], "320");
        const double dpi = d.view()->dpi();
        // A positive value this small counts as zero and leaves the DPI alone, whereas 0.5 below
        // reaches the view and is stopped only by the whole-number check on acceptance.
        typeInto(fields(&d)[2], "1e-13");
        EXPECT_EQ(d.view()->dpi(), dpi);
        typeInto(fields(&d)[2], "0.5");
        EXPECT_EQ(d.view()->dpi(), 0.5) << "applied, then refused on acceptance";
        QString text;
        // Queued by hand because the dialog is accepted by a direct call, not through a button
        // that boxTextAfterClick could press.
        QTimer::singleShot(0, [&text] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            text = box->text();
            box->accept();
        });
        // Returns only after the timer has closed the message box. The dialog must then still be
        // open, so reject() is what ends exec().
        d.accept();
        EXPECT_EQ(text, "DPI has invalid value");
        EXPECT_TRUE(d.isVisible());
        d.reject();
    });
    // The width of 320 typed during the first opening is gone, unlike in the export dialog, which
    // keeps its earlier size until a graph is added.
    whileModal([&d] { return d.exec(); }, [&d](QWidget*) {
        EXPECT_EQ(d.view()->sceneRect().size(), QSizeF(640, 480)) << "sized from the container again";
        QCheckBox* fit = d.findChildren<QCheckBox*>()[1];
        fit->setChecked(true);
        EXPECT_FALSE(d.view()->fixedScene());
        EXPECT_FALSE(fields(&d)[0]->isEnabled());
        d.reject();
    });
}

TEST(InputHelpersTest, ZoomFactorsWithAndWithoutPercent) {
    ZoomFactorValidator small(1, 100, 2, nullptr);
    QString over = "150%";
    int at = 0;
    // validate() takes both arguments by non-const reference, hence the named variables.
    // Intermediate means that a line edit would let the text stand while typing but not count it
    // as acceptable.
    EXPECT_EQ(small.validate(over, at), QValidator::Intermediate) << "150% is read as 150, above 100";
    ZoomFactorValidator v(1, 400, 2, nullptr);
    // Numbers above 400 fall into two groups: 500 has as many digits as the limit and is
    // Intermediate, while 12345 has more and is Invalid. A decimal comma is Invalid too.
    struct Case {
        const char* text;
        QValidator::State state;
    } const cases[] = {{"150%", QValidator::Acceptable}, {"150", QValidator::Acceptable},
                       {"1,5", QValidator::Invalid},     {"12345", QValidator::Invalid},
                       {"500", QValidator::Intermediate}, {"abc%", QValidator::Invalid}};
    for (const Case& k : cases) {
        QString text = k.text;
        int pos = 0;
        EXPECT_EQ(v.validate(text, pos), k.state) << k.text;
        EXPECT_EQ(text, k.text) << "the percent sign stays";
    }
}

TEST(InputHelpersTest, LineEditPutsItsBackupBackWhenLeftUnacceptable) {
    LineEdit edit;
    EXPECT_EQ(edit.contextMenuPolicy(), Qt::NoContextMenu);
    QIntValidator digits(0, 10);
    edit.setValidator(&digits);
    edit.setText("5");
    QFocusEvent in(QEvent::FocusIn), out(QEvent::FocusOut);
    // sendEvent() delivers the event directly, so the edit needs neither to be shown nor to hold
    // the real focus. Focus-in is the moment at which "5" becomes the backup.
    QApplication::sendEvent(&edit, &in);
    // A validator does not filter setText(), so 50 gets into the field although the range ends at
    // 10.
    edit.setText("50");
    // setText() clears the modified flag, so it is set again to make the change look like typing.
    edit.setModified(true);
    QApplication::sendEvent(&edit, &out);
    EXPECT_EQ(edit.text(), "5");
    // A second focus-in starts a new round; 7 lies within 0 to 10, so this time leaving the field
    // keeps the new text.
    QApplication::sendEvent(&edit, &in);
    edit.setText("7");
    edit.setModified(true);
    QApplication::sendEvent(&edit, &out);
    EXPECT_EQ(edit.text(), "7");
}

} // namespace
