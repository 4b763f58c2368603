// The preferences dialog's frame and its general pages: load, apply, restore, colour buttons, the locators,
// and the widget table against the store's keys. Not the Graphics page (graphicspage_test.cpp).
#include "prefdialogfixture.h"

#include "preferences/preferencepages.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using P = PreferencesData;
using Probe = OrvexPreferencesProbe;

namespace {

// Gives null when the preference's widget is not a W. Most callers dereference the result at once,
// so W has to match the kind of field.
template <class W>
W* fieldOf(OrvexPreferences& d, int preference)
{
    return qobject_cast<W*>(Probe::field(d, preference));
}

// Creates an empty file, or empties an existing one; the QFile destructor closes it. A failed
// assertion leaves only this helper, not the calling test.
void touch(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

} // namespace

// Compares two static tables, so no dialog is needed. The first loop checks each row against the
// store, and the second goes through the store's preferences to find those with no row or with
// several.
TEST(PreferenceFieldTable, EveryPreferenceOfTheGeneralPagesOnceOnItsStoreGroup)
{
    QHash<int, int> seen;
    for (const PrefFieldRow& row : preferenceFieldTable()) {
        ASSERT_GT(row.preference, P::FirstProperty);
        ASSERT_LT(row.preference, P::LastProperty);
        // Keys start at 1 and the store's table is in key order, so key 1 is found at index 0.
        EXPECT_EQ(row.page, P::preferenceTable().at(row.preference - 1).group) << row.preference;
        // Choices and the Combo kind go together: a combo without choices fails, and so does any
        // other kind that has them.
        EXPECT_EQ(row.kind == PrefFieldKind::Combo, !row.choices.empty()) << row.preference;
        ++seen[row.preference];
    }
    for (const P::Preference& p : P::preferenceTable()) {
        const bool onGeneralPage = p.group != OrvexPreferences::GraphicsPage && p.key != P::OptTranslateTrack;
        // A count of 0 means a forgotten row and 2 a doubled one. Preferences of the Graphics page
        // must not occur in this table at all.
        EXPECT_EQ(seen.value(p.key), onGeneralPage ? 1 : 0) << p.name;
        if (p.kind == P::Kind::Colour && onGeneralPage) {
            const auto& table = preferenceFieldTable();
            const auto row = std::find_if(table.begin(), table.end(), [&](auto& r) { return r.preference == p.key; });
            EXPECT_EQ(row->kind, PrefFieldKind::Colour) << p.name;
        }
    }
}

// The expected list runs over every key strictly between the two end markers, so a newly added
// preference without a widget fails here.
TEST_F(PreferencesDialogTest, EveryPreferenceButTheActiveThemeAndTranslateTrackHasAWidget)
{
    OrvexPreferences d;
    QList<int> keys = Probe::fieldKeys(d);
    // Sorted so that the comparison does not depend on the order in which the fields were
    // registered.
    std::sort(keys.begin(), keys.end());
    QList<int> expected;
    for (int key = P::FirstProperty + 1; key < P::LastProperty; ++key)
        if (key != P::GfxActiveTheme && key != P::OptTranslateTrack)
            expected << key;
    EXPECT_EQ(keys, expected);
    EXPECT_EQ(Probe::pageStack(d)->count(), 6);
    EXPECT_EQ(Probe::pageList(d)->item(1)->text(), QStringLiteral("Edit"));
    EXPECT_EQ(Probe::pageStack(d)->currentIndex(), OrvexPreferences::CommandPage);
}

// Restore changes the widgets alone. Cancel must therefore leave both the file and the values in
// memory as they were, and the new values are stored only on Apply.
TEST_F(PreferencesDialogTest, RestoreOnTheEditPageThenCancelLeavesTheFileThenApplyStoresTheEditorDefaults)
{
    P& store = P::instance();
    store.setValue(P::SrcTabSize, 8);
    store.setValue(P::SrcColorKeywords, "#123456");
    store.setValue(P::CmdBufferSize, 500);
    // Written out first, so that the file has content to compare byte for byte after the cancel.
    store.writeSettings();
    const QByteArray before = settingsBytes();
    const QHash<int, QVariant> table = store.values();
    {
        OrvexPreferences d;
        showPage(d, OrvexPreferences::EditorPage);
        d.restoreDefaultValues();
        EXPECT_EQ(fieldOf<QLineEdit>(d, P::SrcTabSize)->text(), QStringLiteral("4"));
        d.reject();
    }
    EXPECT_EQ(settingsBytes(), before);
    EXPECT_EQ(store.values(), table);

    OrvexPreferences d;
    showPage(d, OrvexPreferences::EditorPage);
    d.restoreDefaultValues();
    EXPECT_TRUE(QMetaObject::invokeMethod(&d, "applyPreferences"));
    EXPECT_EQ(stored(P::SrcTabSize).toString(), QStringLiteral("4"));
    EXPECT_EQ(stored(P::SrcColorKeywords).toString(), QStringLiteral("#ff0000ff"));
    // Restore works on the page that is showing. The buffer size belongs to the Command page, so
    // it keeps 500 instead of going back to its default.
    EXPECT_EQ(stored(P::CmdBufferSize).toInt(), 500);
}

TEST_F(PreferencesDialogTest, RestoreOnTheGraphicsPageTurnsUndockOn)
{
    P::instance().setValue(P::GfxNewGraphUndockPage, false);
    OrvexPreferences d;
    auto* undock = fieldOf<QCheckBox>(d, P::GfxNewGraphUndockPage);
    EXPECT_FALSE(undock->isChecked());
    showPage(d, OrvexPreferences::GraphicsPage);
    d.restoreDefaultValues();
    EXPECT_TRUE(undock->isChecked());
    // The fallback is true, so a result of false has to come from the stored value: Restore ticked
    // the box without touching the store.
    EXPECT_FALSE(P::instance().boolValue(P::GfxNewGraphUndockPage, true));
}

// Even an untouched dialog writes every preference on Ok, and colours come out with their alpha,
// so an opaque one starts with "ff".
TEST_F(PreferencesDialogTest, OkWithoutChangesRewritesEveryKeyWithColoursAsEightDigits)
{
    // Starting from empty settings shows that the keys found below were written by this Ok.
    ASSERT_TRUE(settings()->allKeys().isEmpty());
    OrvexPreferences d;
    d.accept();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    for (const P::Preference& p : P::preferenceTable())
        EXPECT_TRUE(settings()->contains(QStringLiteral("25/x64/Preferences/") + QLatin1String(p.name))) << p.name;
    EXPECT_EQ(stored(P::SrcColorCurrentLine).toString(), QStringLiteral("#ffe6e6e6"));
    EXPECT_EQ(stored(P::DbgColorCurrentLine).toString(), QStringLiteral("#ffffff00"));
    // The buffer size is stored as the text of its field, so a string is expected here and not an
    // int.
    EXPECT_EQ(stored(P::CmdBufferSize), QVariant(QStringLiteral("20000")));
}

// Follows a number without a matching item from the combo, through Apply, to the next start.
TEST_F(PreferencesDialogTest, AComboNumberMatchingNoItemStoresEmptyAndTheNextStartTakesTheDefault)
{
    P& store = P::instance();
    store.setValue(P::CmdSaveFilesBehavior, 7);
    OrvexPreferences d;
    EXPECT_EQ(fieldOf<QComboBox>(d, P::CmdSaveFilesBehavior)->currentIndex(), -1);
    EXPECT_TRUE(QMetaObject::invokeMethod(&d, "applyPreferences"));
    // The key is present but holds an invalid value, so the fallback 5 is not used, and reading it
    // as an int gives 0.
    EXPECT_FALSE(store.value(P::CmdSaveFilesBehavior, 5).isValid());
    EXPECT_EQ(store.intValue(P::CmdSaveFilesBehavior, 5), 0);
    // Imitates a new start: the values are emptied, the defaults are filled in, and the file is
    // read over them. The empty entry in the file must not replace the default, which is 1.
    store.setValues({});
    store.restoreDefaults(-1);
    store.readSettings();
    EXPECT_EQ(store.intValue(P::CmdSaveFilesBehavior, 5), 1);
}

// The signal follows the Apply button and not a change of values, so two presses without an edit
// give two signals. Ok adds none.
TEST_F(PreferencesDialogTest, ApplySignalsEachPressAndOkDoesNot)
{
    OrvexPreferences d;
    QSignalSpy changed(&d, &OrvexPreferences::pagePreferencesChanged);
    auto* box = d.findChild<QDialogButtonBox*>();
    box->button(QDialogButtonBox::Apply)->click();
    box->button(QDialogButtonBox::Apply)->click();
    EXPECT_EQ(changed.count(), 2);
    box->button(QDialogButtonBox::Ok)->click();
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(d.result(), QDialog::Accepted);
}

// The cases share one button and depend on their order: an unreadable text has to leave the colour
// of the case before it.
TEST_F(PreferencesDialogTest, ColourButtonsParseTheirTextAndKeepTheirColourForABadOne)
{
    QPushButton button;
    struct Case {
        const char* given;
        const char* read;
    };
    // "#112233" gains the alpha "ff". In a style sheet the background colour counts and the
    // border's "#000" is ignored.
    const Case cases[] = {
        {"#112233", "#ff112233"},
        {"#80112233", "#80112233"},
        {"not a colour", "#80112233"},
        {"", "#80112233"},
        {"border: 2px solid #000; background-color: #00ff00", "#ff00ff00"},
        {"background-color: nonsense", "#ff00ff00"},
    };
    for (const Case& c : cases) {
        OrvexPreferences::setButtonColor(&button, QString::fromLatin1(c.given));
        EXPECT_EQ(OrvexPreferences::buttonColor(&button), QLatin1String(c.read)) << c.given;
    }
    // A button that was never given a colour reads as an empty string. It is a child of the other
    // button, which deletes it.
    EXPECT_EQ(OrvexPreferences::buttonColor(new QPushButton(&button)), QString());

    // An unreadable stored colour leaves the button at the preference's default.
    P::instance().setValue(P::SrcColorStrings, "nonsense");
    OrvexPreferences d;
    EXPECT_EQ(OrvexPreferences::buttonColor(fieldOf<QPushButton>(d, P::SrcColorStrings)), QStringLiteral("#ff7f007f"));
}

TEST_F(PreferencesDialogTest, ChooseColorTakesTheDialogsColourWithAlpha)
{
    OrvexPreferences d;
    auto* button = fieldOf<QPushButton>(d, P::SrcColorNumbers);
    onNextModal<QColorDialog>([](QColorDialog* c) {
        EXPECT_EQ(c->windowTitle(), QStringLiteral("Select Color"));
        EXPECT_EQ(c->currentColor(), QColor("#00007f"));
        // The alpha of 4 comes first in the button's text, so red 1, green 2 and blue 3 give
        // "#04010203". Rejecting the second dialog must keep that colour.
        c->setCurrentColor(QColor(1, 2, 3, 4));
        c->accept();
    });
    button->click();
    EXPECT_EQ(OrvexPreferences::buttonColor(button), QStringLiteral("#04010203"));
    onNextModal<QColorDialog>([](QColorDialog* c) { c->reject(); });
    button->click();
    EXPECT_EQ(OrvexPreferences::buttonColor(button), QStringLiteral("#04010203"));
}

// The locator accepts an existing file with the right name and yields its folder with a closing
// slash. Another name, a missing file or a folder gives an empty string.
TEST_F(PreferencesDialogTest, TheConfigurationLocatorTakesOrvexCfgInAnyLetterCase)
{
    QTemporaryDir dir;
    touch(dir.filePath("ORVEX.CFG"));
    touch(dir.filePath("other.cfg"));
    EXPECT_EQ(configFolderOf(dir.filePath("ORVEX.CFG")), dir.path() + QLatin1Char('/'));
    EXPECT_EQ(configFolderOf(dir.filePath("other.cfg")), QString());
    EXPECT_EQ(configFolderOf(dir.filePath("orvex.cfg.missing")), QString());
    EXPECT_EQ(configFolderOf(dir.path()), QString());

    OrvexPreferences d;
    auto* home = fieldOf<QLineEdit>(d, P::CmdOrvexHome);
    // With a path given, the field is set directly and no file dialog opens.
    d.setCmdOrvexHome(QStringLiteral("/given/"));
    EXPECT_EQ(home->text(), QStringLiteral("/given/"));
    onNextModal<QFileDialog>([&](QFileDialog* f) {
        EXPECT_EQ(f->windowTitle(), QStringLiteral("Please locate orvex.cfg"));
        f->selectFile(dir.filePath("ORVEX.CFG"));
        // accept is protected in QFileDialog, so it is called by name through the meta-object.
        EXPECT_TRUE(QMetaObject::invokeMethod(f, "accept"));
    });
    d.setCmdOrvexHome();
    EXPECT_EQ(home->text(), dir.path() + QLatin1Char('/'));

    QString message;
    onNextModal<QFileDialog>([&](QFileDialog* f) {
        // Set up before the file dialog is accepted, because the message about the wrong name
        // appears only after that. The home field has to keep the folder found before.
        onNextModal<QMessageBox>([&](QMessageBox* m) {
            message = m->windowTitle() + QLatin1Char('|') + m->text();
            m->accept();
        });
        f->selectFile(dir.filePath("other.cfg"));
        EXPECT_TRUE(QMetaObject::invokeMethod(f, "accept"));
    });
    d.setCmdOrvexHome();
    EXPECT_EQ(message, QStringLiteral("ORVEX 25|File doesn't exist or is not named orvex.cfg"));
    EXPECT_EQ(home->text(), dir.path() + QLatin1Char('/'));
}

// Choosing the condabin folder itself gives its parent, also with doubled or trailing slashes. Any
// other path comes back unchanged, even one that does not exist.
TEST_F(PreferencesDialogTest, TheCondaLocatorStoresTheFolderThatHoldsCondabin)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath("miniconda/condabin"));
    touch(dir.filePath("miniconda/condabin/conda"));
    const QString home = dir.filePath("miniconda");
    EXPECT_EQ(condaHomeOf(home), home);
    EXPECT_EQ(condaHomeOf(home + "/condabin"), home);
    EXPECT_EQ(condaHomeOf(home + "//condabin/"), home);
    EXPECT_EQ(condaHomeOf(dir.filePath("elsewhere")), dir.filePath("elsewhere"));

    OrvexPreferences d;
    onNextModal<QFileDialog>([&](QFileDialog* f) {
        EXPECT_EQ(f->windowTitle(), QStringLiteral("Select Conda Installation"));
        f->selectFile(home + "/condabin");
        EXPECT_TRUE(QMetaObject::invokeMethod(f, "accept"));
    });
    d.setOptCondaHome();
    EXPECT_EQ(fieldOf<QLineEdit>(d, P::OptCondaHome)->text(), home);
}

// An encoding that is not in the list selects row 0, "System", so Apply replaces the unknown name
// in the store with that text.
TEST_F(PreferencesDialogTest, AnUnknownEncodingShowsTheFirstItemAndApplyStoresIt)
{
    P::instance().setValue(P::SrcDefaultTextEncoding, "No Such Codec");
    OrvexPreferences d;
    auto* encoding = fieldOf<QComboBox>(d, P::SrcDefaultTextEncoding);
    EXPECT_EQ(encoding->currentIndex(), 0);
    EXPECT_EQ(encoding->findText(QStringLiteral("System")), 0);
    // Greater than 0 also rules out -1, the result for an entry that is not found.
    EXPECT_GT(encoding->findText(QStringLiteral("UTF-8"), Qt::MatchStartsWith), 0);
    showPage(d, OrvexPreferences::EditorPage);
    EXPECT_TRUE(QMetaObject::invokeMethod(&d, "applyPreferences"));
    EXPECT_EQ(P::instance().stringValue(P::SrcDefaultTextEncoding, QString()), encoding->itemText(0));
}

// The limit holds for loaded values as well as for typing: 123 is cut to "12", and the third key
// of "987" is ignored.
TEST_F(PreferencesDialogTest, PrecisionTakesTwoCharacters)
{
    P::instance().setValue(P::MtxPrecision, 123);
    OrvexPreferences d;
    auto* precision = fieldOf<QLineEdit>(d, P::MtxPrecision);
    EXPECT_EQ(precision->text(), QStringLiteral("12"));
    precision->clear();
    QTest::keyClicks(precision, "987");
    EXPECT_EQ(precision->text(), QStringLiteral("98"));
}

// Switching loading off clears the delete box but leaves it enabled. Switching it on again does
// not bring the earlier tick back.
TEST_F(PreferencesDialogTest, AutoLoadOffTurnsAutoDeleteOffAndOnAgainLeavesItOff)
{
    OrvexPreferences d;
    auto* load = fieldOf<QCheckBox>(d, P::OptAutoLoad);
    auto* del = fieldOf<QCheckBox>(d, P::OptAutoDelete);
    ASSERT_TRUE(load->isChecked() && del->isChecked());
    load->click();
    EXPECT_FALSE(del->isChecked());
    EXPECT_TRUE(del->isEnabled());
    load->click();
    EXPECT_TRUE(load->isChecked());
    EXPECT_FALSE(del->isChecked());
}

// The home field is hidden but is still written by Apply, so it has to be loaded with the stored
// path. Left empty, it would wipe that path.
TEST_F(PreferencesDialogTest, ApplyOnTheCommandPageKeepsTheHiddenHome)
{
    P::instance().setValue(P::CmdOrvexHome, "/opt/orvex/");
    OrvexPreferences d;
    EXPECT_FALSE(fieldOf<QLineEdit>(d, P::CmdOrvexHome)->isVisibleTo(&d));
    EXPECT_TRUE(QMetaObject::invokeMethod(&d, "applyPreferences"));
    EXPECT_EQ(stored(P::CmdOrvexHome).toString(), QStringLiteral("/opt/orvex/"));
}
