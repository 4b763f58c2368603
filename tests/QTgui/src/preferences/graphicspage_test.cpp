// The Graphics page of the preferences dialog: its General group, the property-widget factory, the sections
// of each category and the profile operations. Not the general pages (orvexpreferences_test.cpp).
#include "prefdialogfixture.h"

#include "preferences/colorlevels.h"
#include "preferences/preferencelayout.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QScrollArea>
#include <QSlider>
#include <QTabWidget>

using P = PreferencesData;
using Probe = OrvexPreferencesProbe;
using GPM = GraphicsPropertyManager;

namespace {

// Returns the texts in row order, so comparing the result with an expected list checks the order
// of the sections as well as their presence.
QStringList sectionTexts(OrvexPreferences& d)
{
    QStringList texts;
    for (int i = 0; i < Probe::sections(d)->count(); ++i)
        texts << Probe::sections(d)->item(i)->text();
    return texts;
}

// Selects by the key kept under Qt::UserRole + 1, because the displayed text differs from it: the
// key "sales" is shown as "Sales (XY)". An unknown key makes findData return -1, which clears the
// selection. The assertion then fails, but it leaves only this helper, and the calling test runs
// on.
void activate(OrvexPreferences& d, const QString& key)
{
    QComboBox* combo = Probe::profileCombo(d);
    combo->setCurrentIndex(combo->findData(key, Qt::UserRole + 1));
    ASSERT_EQ(Probe::activeKey(d), key);
}

// Selecting the row brings the section's page to the front of the stack, so the current widget can
// be read straight afterwards. The section stays selected, and some tests call this for that
// effect alone. A text that is not in the list gives null and leaves the selection as it was.
QWidget* sectionPage(OrvexPreferences& d, const QString& text)
{
    QListWidget* list = Probe::sections(d);
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text() == text) {
            list->setCurrentRow(i);
            return qobject_cast<QScrollArea*>(Probe::sectionStack(d)->currentWidget())->widget();
        }
    return nullptr;
}

// Joins the labels of all forms below the page into one list, so the groups of a section run
// together and equal labels repeat: a bar series has one "Color:" for its line and another for its
// fill. A row without a label item adds an empty string, which keeps one entry per row.
QStringList formLabels(QWidget* page)
{
    QStringList labels;
    for (QFormLayout* form : page->findChildren<QFormLayout*>())
        for (int r = 0; r < form->rowCount(); ++r)
            if (auto* item = form->itemAt(r, QFormLayout::LabelRole))
                labels << qobject_cast<QLabel*>(item->widget())->text();
            else
                labels << QString();
    return labels;
}

// The index picks the series for per-curve properties, counted from 0, so index 2 belongs to
// "Series 3". The cast gives null when the property has another kind of editor. Fetch the editor
// again after a profile switch instead of keeping the pointer, since sections can be deleted with
// their widgets.
QLineEdit* lineEdit(OrvexPreferences& d, GPM::GraphicsProperty p, int index = 0)
{
    return qobject_cast<QLineEdit*>(Probe::manager(d).propertyWidget(p, index));
}

// Answers the next name question with text, and captures the refusal that may follow.
void answerName(const QString& text, QString* refusal)
{
    // Has to be called before the slot that asks for the name, because the modal dialog blocks
    // until this handler answers it. The refusal pointer is copied into the handlers, so the
    // string must outlive the slot call. With nullptr no message box handler is set up, which
    // suits names that are expected to be accepted.
    onNextModal<QInputDialog>([text, refusal](QInputDialog* input) {
        // Registered from inside the first handler and before input is accepted, because the
        // message box opens after the name dialog has closed.
        if (refusal)
            onNextModal<QMessageBox>([refusal](QMessageBox* m) {
                *refusal = m->text();
                m->accept();
            });
        input->setTextValue(text);
        input->accept();
    });
}

} // namespace

// Values are set in the store before the dialog is constructed, since construction is when the
// widgets are filled from it.
TEST_F(PreferencesDialogTest, TheGeneralGroupReadsAsOneSentenceAndTiffCompressionIsHidden)
{
    P::instance().setValue(P::GfxTiffCompression, false);
    // 9 matches no entry of the notification combo, which therefore has to show no selection (-1)
    // instead of some other choice.
    P::instance().setValue(P::GfxNewGraphNotification, 9);
    OrvexPreferences d;
    QWidget* page = Probe::pageStack(d)->widget(OrvexPreferences::GraphicsPage);
    QGroupBox* general = nullptr;
    // The page holds other group boxes as well, so the group is found by its title.
    for (QGroupBox* box : page->findChildren<QGroupBox*>())
        if (box->title() == QLatin1String("General"))
            general = box;
    ASSERT_TRUE(general);
    auto* form = qobject_cast<QFormLayout*>(general->layout());
    ASSERT_EQ(form->rowCount(), 3);
    EXPECT_EQ(qobject_cast<QLabel*>(form->itemAt(0, QFormLayout::LabelRole)->widget())->text(),
              QStringLiteral("When a graph is added:"));
    QLayoutItem* second = form->itemAt(1, QFormLayout::LabelRole); // an empty text makes no label
    EXPECT_TRUE(!second || qobject_cast<QLabel*>(second->widget())->text().isEmpty());
    auto* notification = qobject_cast<QComboBox*>(form->itemAt(1, QFormLayout::FieldRole)->widget());
    ASSERT_TRUE(notification);
    EXPECT_EQ(notification->currentIndex(), -1);
    // The row's field is a container with its own label, which carries the sentence on from "When
    // a graph is added:" to the next row.
    EXPECT_EQ(form->itemAt(0, QFormLayout::FieldRole)->widget()->findChild<QLabel*>()->text(), QStringLiteral(" then"));

    auto* tiff = qobject_cast<QCheckBox*>(Probe::field(d, P::GfxTiffCompression));
    // isVisibleTo asks whether the box would show if the dialog did. The dialog has not been shown
    // yet, so isVisible would be false for every widget and prove nothing.
    EXPECT_FALSE(tiff->isVisibleTo(&d));
    EXPECT_FALSE(tiff->isChecked());
    // The hidden box still takes part in Apply. The stored false was loaded into it as unchecked,
    // and false has to come back out.
    showPage(d, OrvexPreferences::GraphicsPage);
    EXPECT_TRUE(QMetaObject::invokeMethod(&d, "applyPreferences"));
    EXPECT_EQ(stored(P::GfxTiffCompression).toBool(), false);
}

// Runs without the dialog: the property decides which editor is built, and the template argument
// is the type the caller expects. A property without an editor, or an editor of another type,
// gives null.
TEST(PropertyWidgetFactory, EachEditorKindAndTheNullCases)
{
    GPM m;
    auto* edit = qobject_cast<QLineEdit*>(createPropertyWidget<QWidget>(m, GPM::TitleCaption, 0));
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->maximumWidth(), 32);
    auto* combo = qobject_cast<QComboBox*>(createPropertyWidget<QWidget>(m, GPM::TitleInterpreter, 0));
    ASSERT_TRUE(combo);
    EXPECT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->maximumWidth(), 150);
    // Index 2 asks for the editor of the third curve. The manager files the widget under property
    // and index together, which the lookup below checks.
    auto* slider = qobject_cast<QSlider*>(createPropertyWidget<QWidget>(m, GPM::CurveFillOpacity, 2));
    ASSERT_TRUE(slider);
    EXPECT_EQ(slider->maximum(), 100);
    // Without tracking, dragging the handle reports a new value on release instead of at every
    // step in between.
    EXPECT_FALSE(slider->hasTracking());
    EXPECT_EQ(m.propertyWidget(GPM::CurveFillOpacity, 2), slider);
    std::unique_ptr<QCheckBox> check(createPropertyWidget<QCheckBox>(m, GPM::LegendEnabled, 0));
    EXPECT_TRUE(check);
    // The title colour is edited with a button, so asking for a check box cannot succeed.
    EXPECT_FALSE(createPropertyWidget<QCheckBox>(m, GPM::TitleColor, 0));
    EXPECT_EQ(m.propertyWidget(GPM::TitleColor, 0), nullptr); // the colour button made on the way is gone
    // These two properties have no editor in the factory, so even the general QWidget type gives
    // null.
    EXPECT_FALSE(createPropertyWidget<QWidget>(m, GPM::ZLevelColors, 0));
    EXPECT_FALSE(createPropertyWidget<QWidget>(m, GPM::XAxisTicLabelAngle, 0));
    // A combo of a property without options of its own stays empty.
    std::unique_ptr<QComboBox> empty(m.createComboBox(GPM::TitleCaption, 0, {}, 150));
    EXPECT_EQ(empty->count(), 0);
    // The bounds are cut to whole numbers, not rounded: 1.9 becomes 1 and 10.7 becomes 10, where
    // rounding would give 2 and 11.
    std::unique_ptr<QSlider> lighting(createDoubleSlider(m, GPM::SurfaceLighting, 0, 1.9, 10.7, 100, Qt::Horizontal));
    EXPECT_EQ(lighting->minimum(), 1);
    EXPECT_EQ(lighting->maximum(), 10);
    // These editors have no parent to delete them, so the test does it while the manager is still
    // alive. The unique_ptr ones also go before the manager, because locals are destroyed in
    // reverse order and m was declared first.
    for (QWidget* w : {static_cast<QWidget*>(edit), static_cast<QWidget*>(combo), static_cast<QWidget*>(slider)})
        delete w;
}

// Checks names and order of the sections for five categories. Surface has a Z-Axis but no Legend,
// and the categories with curves end in five series.
TEST_F(PreferencesDialogTest, TheSectionsOfEachCategory)
{
    const QStringList series = {"Series 1", "Series 2", "Series 3", "Series 4", "Series 5"};
    struct Case {
        const char* key;
        QStringList sections;
    };
    const Case cases[] = {
        {"surface", {"General", "Title", "X-Axis", "Y-Axis", "Z-Axis", "Colors", "Surface Only"}},
        {"contour", {"General", "Title", "Legend", "X-Axis", "Y-Axis", "Colors", "Contour Only"}},
        {"box", QStringList{"General", "Title", "Legend", "X-Axis", "Y-Axis"} + series},
        {"bar", QStringList{"General", "Title", "Legend", "X-Axis", "Y-Axis"} + series},
        {"scatter", QStringList{"General", "Title", "Legend", "X-Axis", "Y-Axis"} + series},
    };
    // One dialog serves all cases, so each switch also has to clear away the former sections.
    // Going from contour to box must leave 10 pages in the stack, not the 7 old ones plus 10 new
    // ones.
    OrvexPreferences d;
    for (const Case& c : cases) {
        activate(d, QLatin1String(c.key));
        EXPECT_EQ(sectionTexts(d), c.sections) << c.key;
        EXPECT_EQ(Probe::sectionStack(d)->count(), c.sections.size()) << c.key;
    }
}

// The expected lists run through all groups of a section in order. In the bar and area series the
// first "Color:" belongs to the line and the second to the fill.
TEST_F(PreferencesDialogTest, TheRowsOfTheSectionsOfEachCategory)
{
    struct Case {
        const char* key;
        const char* section;
        QStringList labels;
    };
    // The series rows differ by category: scatter adds "Jitter Range:" and has no line "Style:",
    // while box adds the outline rows after the symbol ones.
    const Case cases[] = {
        {"surface", "X-Axis", {"Label:"}},
        {"box", "General", {"Background Color:", "Box Width:", "Jitter Range:", "Box Group Spacing:"}},
        {"bar", "General", {"Background Color:", "Bar Behavior:", "Bar Width:"}},
        {"bar", "Series 2", {"Legend Text:", "Color:", "Width (px):", "Style:", "Color:", "Opacity:", "Pattern:"}},
        {"area", "Series 1", {"Legend Text:", "Color:", "Width (px):", "Style:", "Color:", "Opacity:", "Pattern:"}},
        {"scatter", "Series 3", {"Legend Text:", "Jitter Range:", "Color:", "Width (px):", "Color:", "Opacity:",
                                 "Pattern:", "Symbol:", "Size (px):"}},
        {"box", "Series 1", {"Legend Text:", "Color:", "Width (px):", "Style:", "Color:", "Opacity:", "Pattern:",
                             "Symbol:", "Size (px):", "Outline Color:", "Thickness (px):"}},
        {"surface", "Surface Only", {"Show Wireframe:", "Lighting:", "Camera Angle:", "Zoom Level:"}},
    };
    OrvexPreferences d;
    for (const Case& c : cases) {
        activate(d, QLatin1String(c.key));
        QWidget* page = sectionPage(d, QLatin1String(c.section));
        // sectionPage gives null for an unknown section, and formLabels would dereference it, so
        // the test has to stop here in that case.
        ASSERT_TRUE(page) << c.key << " " << c.section;
        EXPECT_EQ(formLabels(page), c.labels) << c.key << " " << c.section;
    }
    // The tic row depends on the category as well as on the axis: polar leaves it out of its
    // X-Axis section, while xy has it in its Y-Axis section.
    activate(d, "polar");
    EXPECT_FALSE(formLabels(sectionPage(d, "X-Axis")).contains("Display Tics:"));
    activate(d, "xy");
    EXPECT_TRUE(formLabels(sectionPage(d, "Y-Axis")).contains("Display Tics:"));
    const QStringList groups = [&] {
        QStringList titles;
        // The xy profile is still active here, so these are the group titles of an xy series, in
        // the order in which the groups were added.
        for (QGroupBox* b : sectionPage(d, "Series 1")->findChildren<QGroupBox*>())
            titles << b->title();
        return titles;
    }();
    EXPECT_EQ(groups, QStringList({"General", "Line", "Symbol Fill", "Symbol"}));
}

// The section is matched by its text, not by its row. Legend is row 2 for contour, and row 2 for
// surface is X-Axis, yet the switch to surface has to land on General because that layout has no
// Legend.
TEST_F(PreferencesDialogTest, SwitchingCategoriesKeepsTheSectionWhenTheNewLayoutHasIt)
{
    OrvexPreferences d;
    activate(d, "xy");
    // Called to select the Legend section; the returned page is not needed.
    sectionPage(d, "Legend");
    activate(d, "contour");
    EXPECT_EQ(Probe::sections(d)->currentItem()->text(), QStringLiteral("Legend"));
    activate(d, "surface");
    EXPECT_EQ(Probe::sections(d)->currentItem()->text(), QStringLiteral("General"));
}

// Covers the contour profile's starting opacity, the two-character limit of the precision field,
// and the legend check box that enables and disables the position editors.
TEST_F(PreferencesDialogTest, LegendOpacityContourPrecisionAndTheLegendSwitch)
{
    OrvexPreferences d;
    activate(d, "contour");
    auto* opacity = qobject_cast<QSlider*>(Probe::manager(d).propertyWidget(GPM::LegendOpacity, 0));
    EXPECT_EQ(opacity->value(), 75);
    QLineEdit* precision = lineEdit(d, GPM::ContourLabelsPrecision);
    EXPECT_EQ(precision->maxLength(), 2);
    auto* enabled = qobject_cast<QCheckBox*>(Probe::manager(d).propertyWidget(GPM::LegendEnabled, 0));
    // setChecked emits nothing when the state does not change. Checking the box first makes the
    // following uncheck a real change, whatever the profile's starting value was.
    enabled->setChecked(true);
    enabled->setChecked(false);
    EXPECT_FALSE(Probe::manager(d).isPropertyWidgetEnabled(GPM::LegendPositionVertical, 0));
    EXPECT_FALSE(Probe::manager(d).isPropertyWidgetEnabled(GPM::LegendPositionOrientation, 0));
    enabled->setChecked(true);
    EXPECT_TRUE(Probe::manager(d).isPropertyWidgetEnabled(GPM::LegendPositionInside, 0));
}

// The check box is shown per series but acts as one switch: clicking it for series index 1 has to
// change indexes 0 to 4 alike.
TEST_F(PreferencesDialogTest, UseLineColorOfOneSeriesSetsAllFive)
{
    OrvexPreferences d;
    activate(d, "xy");
    GPM& m = Probe::manager(d);
    auto* sync = qobject_cast<QCheckBox*>(m.propertyWidget(GPM::CurveSyncFillColor, 1));
    ASSERT_TRUE(sync);
    if (sync->isChecked()) { // the profile's fill colours follow the lines: the first click unlinks all five
        sync->click();
        for (int i = 0; i < 5; ++i)
            EXPECT_TRUE(m.propertyWidget(GPM::CurveFillColor, i)->isEnabled()) << i;
    }
    // The box is unchecked at this point on either path, so this click links the fill colours to
    // the lines.
    sync->click();
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(qobject_cast<QCheckBox*>(m.propertyWidget(GPM::CurveSyncFillColor, i))->isChecked()) << i;
        auto* fill = qobject_cast<QPushButton*>(m.propertyWidget(GPM::CurveFillColor, i));
        // While linked, the fill button cannot be clicked but must still carry an icon.
        EXPECT_FALSE(fill->isEnabled()) << i;
        EXPECT_FALSE(fill->icon().isNull()) << i;
    }
}

// The level list and the contour example exist only while a layout that has them is active, so
// both pointers are null for xy and bar.
TEST_F(PreferencesDialogTest, NoColourListBeforeAColorsSection)
{
    OrvexPreferences d;
    activate(d, "xy");
    EXPECT_EQ(Probe::levels(d), nullptr);
    EXPECT_EQ(Probe::contourExample(d), nullptr);
    // The slots can be called while there is no list, so each has to cope with the null pointers.
    // invokeMethod returns false for a name that does not resolve, which makes the expectation
    // also check the spelling of the slots.
    for (const char* slot : {"addColorLevel", "deleteColorLevel", "editColorLevel", "moveLevelColorUp",
                             "moveLevelColorDown", "updateGfxContourExample"})
        EXPECT_TRUE(QMetaObject::invokeMethod(&d, slot)) << slot;
    activate(d, "surface");
    ASSERT_TRUE(Probe::levels(d));
    activate(d, "bar");
    EXPECT_EQ(Probe::levels(d), nullptr); // deleted with its section
}

// The stored theme names no profile. The dialog falls back to combo row 0, here the built-in area
// profile, and a built-in profile cannot be deleted.
TEST_F(PreferencesDialogTest, AVanishedActiveProfileFallsBackToTheFirstEntry)
{
    P::instance().setValue(P::GfxActiveTheme, "Gone");
    OrvexPreferences d;
    EXPECT_EQ(Probe::profileCombo(d)->currentIndex(), 0);
    EXPECT_EQ(Probe::activeKey(d), QStringLiteral("area"));
    EXPECT_EQ(Probe::profileCombo(d)->currentText(), QStringLiteral("Area (Default)"));
    EXPECT_FALSE(Probe::deleteButton(d)->isEnabled());
}

// A profile's key is its name in lower case, and the checks compare keys. A refused name must
// leave the combo unchanged.
TEST_F(PreferencesDialogTest, CopyNamesAreCheckedAgainstReservedAndExistingProfiles)
{
    OrvexPreferences d;
    activate(d, "xy");
    QString refusal;
    answerName("Sales", nullptr);
    EXPECT_TRUE(QMetaObject::invokeMethod(&d, "gfxCopyProfile"));
    EXPECT_EQ(Probe::activeKey(d), QStringLiteral("sales"));
    EXPECT_EQ(Probe::profileCombo(d)->currentText(), QStringLiteral("Sales (XY)"));
    EXPECT_TRUE(Probe::deleteButton(d)->isEnabled());
    struct Case {
        const char* name;
        const char* refusal;
    };
    // "xY" becomes "xy", which is reserved and also exists. It gets the reserved message, so that
    // check comes before the one for existing names. "SALES" becomes "sales", the key of the copy
    // made above.
    const Case refused[] = {
        {"", "Empty profile names are not allowed"},
        {"xY", "Reserved profile names are not allowed"},
        {"SALES", "Profile name already exists"},
    };
    for (const Case& c : refused) {
        const int count = Probe::profileCombo(d)->count();
        // Cleared for each case, so a message box that fails to appear cannot pass on the text of
        // the case before.
        refusal.clear();
        answerName(QLatin1String(c.name), &refusal);
        EXPECT_TRUE(QMetaObject::invokeMethod(&d, "gfxCopyProfile"));
        EXPECT_EQ(refusal, QLatin1String(c.refusal)) << c.name;
        EXPECT_EQ(Probe::profileCombo(d)->count(), count) << c.name;
    }
    // The active profile is "sales" here, itself a copy of "xy". The new copy therefore shows that
    // the theme "XY" is handed on from copy to copy.
    answerName("hist", nullptr);
    EXPECT_TRUE(QMetaObject::invokeMethod(&d, "gfxCopyProfile"));
    EXPECT_EQ(Probe::activeKey(d), QStringLiteral("hist"));
    EXPECT_EQ(Probe::profiles(d).value("hist").theme, QStringLiteral("XY"));
}

// The typed title exists only in the editor when the copy is made, so the copy gets the empty
// title from before. Activating the copy then saves the editor into the profile being left, which
// is why "edited" ends up in "xy".
TEST_F(PreferencesDialogTest, ACopyRightAfterAnEditCarriesTheValuesFromBefore)
{
    OrvexPreferences d;
    activate(d, "xy");
    lineEdit(d, GPM::TitleCaption)->setText("edited");
    answerName("Copy", nullptr);
    EXPECT_TRUE(QMetaObject::invokeMethod(&d, "gfxCopyProfile"));
    EXPECT_EQ(lineEdit(d, GPM::TitleCaption)->text(), QString());
    EXPECT_EQ(GPM::readSetting(Probe::profiles(d).value("xy").graph, GPM::TitleCaption, 0).toString(), "edited");
}

// Each switch writes the editors into the profile being left before it loads the next one. Without
// that order "third" would be lost, or would show up under scatter.
TEST_F(PreferencesDialogTest, SwitchingProfilesSavesTheEditorFirst)
{
    OrvexPreferences d;
    activate(d, "bar");
    lineEdit(d, GPM::CurveLabel, 2)->setText("third");
    activate(d, "scatter");
    EXPECT_EQ(lineEdit(d, GPM::CurveLabel, 2)->text(), QString());
    activate(d, "bar");
    EXPECT_EQ(lineEdit(d, GPM::CurveLabel, 2)->text(), QStringLiteral("third"));
}

// Copying makes "aaa" active, so the delete button acts on the copy and not on "box".
TEST_F(PreferencesDialogTest, DeletingACustomProfileActivatesTheNextEntry)
{
    OrvexPreferences d;
    activate(d, "box");
    answerName("Aaa", nullptr);
    EXPECT_TRUE(QMetaObject::invokeMethod(&d, "gfxCopyProfile"));
    ASSERT_EQ(Probe::activeKey(d), QStringLiteral("aaa"));
    const int count = Probe::profileCombo(d)->count();
    Probe::deleteButton(d)->click();
    EXPECT_FALSE(Probe::profiles(d).contains("aaa"));
    EXPECT_EQ(Probe::profileCombo(d)->count(), count - 1);
    EXPECT_EQ(Probe::profileCombo(d)->findData("aaa", Qt::UserRole + 1), -1);
    // Compares the active key with the entry that the combo now shows, so the two cannot drift
    // apart when the row is removed.
    EXPECT_EQ(Probe::activeKey(d), Probe::profileCombo(d)->currentData(Qt::UserRole + 1).toString());
    EXPECT_FALSE(Probe::deleteButton(d)->isEnabled());
    Probe::deleteButton(d)->click(); // disabled: nothing happens
    EXPECT_EQ(Probe::profileCombo(d)->count(), count - 1);
}

// Covers both ways to a taken key: the direct call, which returns null, and the dialog, which
// shows a message.
TEST_F(PreferencesDialogTest, ANewProfileUnderATakenKeyIsRefused)
{
    OrvexPreferences d;
    activate(d, "xy");
    ASSERT_TRUE(Probe::addProfile(d, "Mine", "Bar", "Bar"));
    const int count = Probe::profileCombo(d)->count();
    // Kept to compare the pointer later. Putting a second profile under "mine" would replace the
    // graph, and the count alone would not show it, because the key would still occur once.
    qwtGraph* first = Probe::profiles(d).value("mine").graph;
    EXPECT_EQ(Probe::addProfile(d, "MINE", "Box", "Box"), nullptr);
    EXPECT_EQ(Probe::profileCombo(d)->count(), count);
    EXPECT_EQ(Probe::profiles(d).value("mine").graph, first);
    EXPECT_EQ(Probe::profiles(d).value("mine").theme, QStringLiteral("Bar"));

    QString refusal;
    // Both handlers capture by reference. That works because they run inside the invokeMethod call
    // below, while refusal is still in scope.
    onNextModal<QDialog>([&](QDialog* dialog) {
        onNextModal<QMessageBox>([&](QMessageBox* m) {
            refusal = m->text();
            m->accept();
        });
        dialog->findChild<QLineEdit*>()->setText("mine");
        dialog->accept();
    });
    EXPECT_TRUE(QMetaObject::invokeMethod(&d, "gfxNewProfile"));
    EXPECT_EQ(refusal, QStringLiteral("Profile name already exists"));
    EXPECT_EQ(Probe::profileCombo(d)->count(), count);
}

// The chosen type decides the category, not the active profile: "xy" is active, yet the result is
// a contour profile with the "Contour Only" section.
TEST_F(PreferencesDialogTest, ANewProfileStartsFromItsTypeWithTheEditorAtDefaults)
{
    OrvexPreferences d;
    activate(d, "xy");
    onNextModal<QDialog>([](QDialog* dialog) {
        // The type has to be chosen before accept, because the dialog's fields are read once it
        // closes.
        dialog->findChild<QLineEdit*>()->setText("Rates");
        dialog->findChild<QComboBox*>()->setCurrentText("Contour");
        dialog->accept();
    });
    EXPECT_TRUE(QMetaObject::invokeMethod(&d, "gfxNewProfile"));
    EXPECT_EQ(Probe::activeKey(d), QStringLiteral("rates"));
    EXPECT_EQ(Probe::profiles(d).value("rates").category, GraphicsUtil::Contour);
    EXPECT_EQ(Probe::profileCombo(d)->currentText(), QStringLiteral("Rates (Contour)"));
    EXPECT_EQ(sectionTexts(d).last(), QStringLiteral("Contour Only"));
}

// Restores a known list of six levels first, then adds, moves and deletes at the edges of the
// list.
TEST_F(PreferencesDialogTest, ColourLevelLimitsAndNames)
{
    OrvexPreferences d;
    activate(d, "contour");
    QListWidget* levels = Probe::levels(d);
    ASSERT_TRUE(levels);
    showPage(d, OrvexPreferences::GraphicsPage);
    d.restoreDefaultValues();
    ASSERT_EQ(levels->count(), 6);
    EXPECT_EQ(levels->item(0)->text(), QStringLiteral("#440154"));
    onNextModal<QColorDialog>([](QColorDialog* c) {
        // The arguments are red, green, blue and alpha, but the item's text puts alpha first: 0x40
        // in front of 10, 20 and 30 gives "#40102030". The new level goes to the end and becomes
        // current.
        c->setCurrentColor(QColor(0x10, 0x20, 0x30, 0x40));
        c->accept();
    });
    EXPECT_TRUE(QMetaObject::invokeMethod(&d, "addColorLevel"));
    ASSERT_EQ(levels->count(), 7);
    EXPECT_EQ(levels->item(6)->text(), QStringLiteral("#40102030"));
    EXPECT_EQ(levels->currentRow(), 6);
    // The last row cannot move down, so the selection stays at 6. The first row likewise stays put
    // when moved up.
    EXPECT_TRUE(QMetaObject::invokeMethod(&d, "moveLevelColorDown"));
    EXPECT_EQ(levels->currentRow(), 6);
    levels->setCurrentRow(0);
    EXPECT_TRUE(QMetaObject::invokeMethod(&d, "moveLevelColorUp"));
    EXPECT_EQ(levels->item(0)->text(), QStringLiteral("#440154"));
    // The selection follows the moved colour from row 0 to row 1, so repeated presses keep moving
    // the same level.
    EXPECT_TRUE(QMetaObject::invokeMethod(&d, "moveLevelColorDown"));
    EXPECT_EQ(levels->item(1)->text(), QStringLiteral("#440154"));
    EXPECT_EQ(levels->currentRow(), 1);
    // Ten deletions on seven levels: six succeed and the rest do nothing, because the last level
    // has to stay.
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(QMetaObject::invokeMethod(&d, "deleteColorLevel"));
    EXPECT_EQ(levels->count(), 1);
}

// A text that is no colour is dropped, and the others keep their order. "#ff0000" comes back as
// "#ffff0000", with full alpha filled in, and "#800000ff" is unchanged.
TEST_F(PreferencesDialogTest, ColourLevelsThatNameNoColourAreLeftOut)
{
    // The change is made on copies and handed to the store before the dialog is built, so that the
    // dialog starts from it.
    QMap<QString, GraphProfile> profiles = copies(GraphPreferencesData::instance().profiles());
    GPM::writeSetting(profiles["surface"].graph, QStringList({"#ff0000", "bogus", "#800000ff"}), GPM::ZLevelColors, 0);
    GraphPreferencesData::instance().setProfiles(profiles);
    OrvexPreferences d;
    activate(d, "surface");
    EXPECT_EQ(colorLevelColors(Probe::levels(d)), QStringList({"#ffff0000", "#800000ff"}));
}

// With format g and precision 3 the example shows three significant digits. With format e a
// precision of 20 is held at 16 decimals.
TEST_F(PreferencesDialogTest, TheContourExampleAtPrecisionTwentyAndThree)
{
    OrvexPreferences d;
    activate(d, "contour");
    QLineEdit* precision = lineEdit(d, GPM::ContourLabelsPrecision);
    QComboBox* format = Probe::manager(d).propertyComboBox(GPM::ContourLabelsFormat, 0);
    format->setCurrentIndex(3); // g
    precision->setText("3");
    // setText does not emit textEdited, which Qt keeps for typing by the user, so the signal is
    // sent by hand to refresh the example.
    emit precision->textEdited("3");
    EXPECT_EQ(Probe::contourExample(d)->text(),
              QStringLiteral("<html><head/><body>1.23e-07<br/>1.23<br/>-0.000123<br/>-1.23</body></html>"));
    format->setCurrentIndex(0); // e
    precision->setText("20");
    emit precision->textEdited("20");
    // section with 1 and 1 picks the second of the four numbers, 1.23456789876543, which has no
    // HTML tags around it.
    EXPECT_EQ(Probe::contourExample(d)->text().section("<br/>", 1, 1), QString::number(1.23456789876543, 'e', 16));
}

// Apply must give the store profiles that later work in the same dialog cannot reach. The inner
// block destroys the first dialog before the store is read.
TEST_F(PreferencesDialogTest, ApplyThenCancelLeavesTheAppliedProfilesInTheStore)
{
    {
        OrvexPreferences d;
        showPage(d, OrvexPreferences::GraphicsPage);
        activate(d, "scatter");
        lineEdit(d, GPM::TitleCaption)->setText("applied");
        EXPECT_TRUE(QMetaObject::invokeMethod(&d, "applyPreferences"));
        EXPECT_EQ(P::instance().stringValue(P::GfxActiveTheme, QString()), QStringLiteral("scatter"));
        EXPECT_EQ(lineEdit(d, GPM::TitleCaption)->text(), QStringLiteral("applied"));
        lineEdit(d, GPM::TitleCaption)->setText("dropped");
        // Making the copy leaves scatter and so saves "dropped" into the dialog's own profile. The
        // store must still hold "applied", which shows that it does not share that graph with the
        // dialog.
        answerName("Unapplied", nullptr);
        EXPECT_TRUE(QMetaObject::invokeMethod(&d, "gfxCopyProfile"));
        d.reject();
    }
    const auto stored = GraphPreferencesData::instance().profiles();
    EXPECT_EQ(GPM::readSetting(stored.value("scatter").graph, GPM::TitleCaption, 0).toString(), "applied");
    EXPECT_FALSE(stored.contains("unapplied"));
    OrvexPreferences again;
    // The copy was active when the first dialog was cancelled, but the theme was stored by Apply,
    // so the next dialog opens on scatter.
    EXPECT_EQ(Probe::activeKey(again), QStringLiteral("scatter"));
    EXPECT_EQ(lineEdit(again, GPM::TitleCaption)->text(), QStringLiteral("applied"));
}

// Ok passes the whole map to the store and leaves the dialog's own map empty, so the same graphs
// are not held in both places. The stored profile keeps the name as typed, while its key is in
// lower case.
TEST_F(PreferencesDialogTest, OkHandsTheProfilesOver)
{
    OrvexPreferences d;
    activate(d, "xy");
    answerName("Sales", nullptr);
    EXPECT_TRUE(QMetaObject::invokeMethod(&d, "gfxCopyProfile"));
    d.accept();
    EXPECT_TRUE(Probe::profiles(d).isEmpty());
    const auto stored = GraphPreferencesData::instance().profiles();
    ASSERT_TRUE(stored.contains("sales"));
    EXPECT_EQ(stored.value("sales").name, QStringLiteral("Sales"));
    EXPECT_EQ(stored.value("sales").category, GraphicsUtil::XY);
}
