// The preference store: its table, the settings file it reads and writes, its readers, the codec, the fonts,
// graph profiles, and readers on other threads. Not the preferences dialog.
#include "preferences/preferencesdata.h"

#include "common/appsettings.h"
#include "guigraph.h"
#include "model/graphicsutil.h"
#include "properties/graphpreferences.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaEnum>
#include <QTextCodec>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

using P = PreferencesData;

namespace {

// The trailing slash lets a preference name be appended directly, as in
// 25/x64/Preferences/CmdBufferSize, and the same text also serves as a group name for beginGroup.
const QString kPrefix = QStringLiteral("25/x64/Preferences/");

SettingsHandle settings() { return createSettings(); }

// Keys count from 1 and table rows from 0, so key 1 is row 0 and key 69 is row 68. The bounds 0
// and 70 have no row and must not be passed.
QVariant tableDefault(int key) { return P::preferenceTable().at(key - 1).defaultValue; }

// Every test starts from an empty settings file and the defaults.
class PreferenceStore : public testing::Test
{
protected:
    // The store is one instance for the whole process, so whatever an earlier test set is still in
    // it. The file is emptied as well, or the next readSettings would bring old values back.
    void SetUp() override
    {
        settings()->clear();
        // Dropping the whole table also drops entries under the two bounds, which the defaults
        // don't cover. OneWriteHoldsExactlyTheSixtyNineKeys sets both, and
        // BoundsHaveNoValueAndNoKey expects neither to have a value.
        P::instance().setValues({});
        // Here -1 means every page; a number from 0 to 5 restores one page.
        P::instance().restoreDefaults(-1);
    }
};

TEST(PreferenceTable, SixtyNineKeysInOrderNamedAsTheEnumerators)
{
    const QMetaEnum keys = QMetaEnum::fromType<P::PreferenceProperty>();
    const auto& table = P::preferenceTable();
    ASSERT_EQ(table.size(), 69);
    // The enum has two more names than the table has rows: the bounds at 0 and 70, which enclose
    // the keys 1 to 69.
    EXPECT_EQ(keys.keyCount(), 71);
    EXPECT_STREQ(keys.valueToKey(0), "FirstProperty");
    EXPECT_STREQ(keys.valueToKey(70), "LastProperty");
    // A page's preferences are one run of numbers: Command, Editor, Data, Debug, Graphics, Advanced.
    const int firstOfGroup[] = {1, 14, 46, 48, 53, 58, 70};
    // Row, key, enumerator name and page are checked against each other, because settings are
    // stored under the name while pages are restored by number. A key inserted in the middle
    // shifts the numbers behind it, and the page starts above must follow.
    for (int i = 0; i < table.size(); ++i) {
        const P::Preference& p = table[i];
        EXPECT_EQ(p.key, i + 1);
        EXPECT_STREQ(keys.valueToKey(p.key), p.name);
        EXPECT_GE(p.key, firstOfGroup[p.group]) << p.name;
        // The next page's start is the exclusive end: Debug is group 3 and holds 48 to 52, as
        // Graphics starts at 53. The closing 70 gives the last page, group 5, an end too.
        EXPECT_LT(p.key, firstOfGroup[p.group + 1]) << p.name;
        // A colour default is held as text, so a mistyped one would show up only when something
        // parses it.
        if (p.kind == P::Kind::Colour) {
            EXPECT_TRUE(QColor::isValidColor(p.defaultValue.toString())) << p.name;
        }
    }
}

TEST(PreferenceTable, TheOtherEnumsOfTheStore)
{
    struct Case {
        QMetaEnum type;
        const char* key;
        int value;
    };
    // One enumerator per enum pins the numbering, since these values are stored as plain numbers
    // and compared with preferences. keyToValue gives -1 for a name it doesn't know, so a renamed
    // enumerator fails here too.
    const Case cases[] = {
        {QMetaEnum::fromType<P::RunDebugToolbarBehavior>(), "RunDebugRunLastFile", 1},
        {QMetaEnum::fromType<P::SaveOnRun>(), "SaveOnRunAll", 2},
        {QMetaEnum::fromType<P::FileOpenBehavior>(), "OpenCurrentWorkingDir", 1},
        {QMetaEnum::fromType<P::GraphTabBehavior>(), "GraphTabOpenNewTab", 1},
        {QMetaEnum::fromType<P::GraphNotification>(), "GraphNotificationNone", 2},
        {QMetaEnum::fromType<P::TraceOption>(), "TraceSymbol", 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.type.keyToValue(c.key), c.value) << c.key;
    // The six enums above and PreferenceProperty make seven; an enum added to the store changes
    // this count and needs a case of its own.
    EXPECT_EQ(P::staticMetaObject.enumeratorCount(), 7);
}

TEST_F(PreferenceStore, FreshStoreYieldsTheDefaults)
{
    const P& store = P::instance();
    EXPECT_EQ(store.values().size(), 69);
    // The second argument of a reader is what it gives when the key has no value. The numbers and
    // switches here pass something other than the expected default, so a missing entry can't look
    // like a correct one.
    EXPECT_EQ(store.intValue(P::CmdBufferSize, -1), 20000);
    EXPECT_EQ(store.stringValue(P::SrcColorForeground, QString()), QStringLiteral("#222222"));
    EXPECT_EQ(store.stringValue(P::SrcDefaultTextEncoding, QString()), QStringLiteral("System"));
    EXPECT_EQ(store.intValue(P::CmdSaveFilesBehavior, -1), P::SaveOnRunCurrent);
    EXPECT_FALSE(store.boolValue(P::OptTranslate, true));
    EXPECT_TRUE(store.boolValue(P::OptCondaAutoClearCache, false));
    const QString filters = store.stringValue(P::SrcProjectViewFilters, QString());
    // Only the two ends of the long suffix list are compared, so suffixes can be added or moved in
    // its middle without touching this test.
    EXPECT_TRUE(filters.startsWith(QStringLiteral("src, sdf, dec, ovs, v, prg, ext, e, xls, "))) << qPrintable(filters);
    EXPECT_TRUE(filters.endsWith(QStringLiteral(", dta, plot, ocg"))) << qPrintable(filters);
}

TEST_F(PreferenceStore, StoredValuesReadBackConverted)
{
    struct Case {
        const char* stored;
        int key;
        int asInt;
        bool asBool;
    };
    // The texts go through QVariant's conversions. As an int, text that isn't a number gives 0; as
    // a bool, empty text, "0" and "false" are false and other text is true. So "not a number"
    // reads as 0 and true, and "true" as 0 and true.
    const Case cases[] = {
        {"not a number", P::CmdBufferSize, 0, true},
        {"30000", P::CmdBufferSize, 30000, true},
        {"true", P::OptTranslate, 0, true},
        {"false", P::SrcSafeWrite, 0, false},
        {"", P::MtxPrecision, 0, false},
    };
    for (const Case& c : cases) {
        const QString name = kPrefix + QLatin1String(QMetaEnum::fromType<P::PreferenceProperty>().valueToKey(c.key));
        settings()->setValue(name, QString::fromLatin1(c.stored));
        // readSettings lays the file's values over those in memory, so the defaults go in first to
        // keep one case's value out of the next.
        P::instance().restoreDefaults(-1);
        P::instance().readSettings();
        // The value exists but may not convert, and then the result is 0 and not the -1 passed in.
        // The fallback stands for a missing value, not for a bad one.
        EXPECT_EQ(P::instance().intValue(c.key, -1), c.asInt) << c.stored;
        EXPECT_EQ(P::instance().boolValue(c.key, false), c.asBool) << c.stored;
        EXPECT_EQ(P::instance().stringValue(c.key, QString()), QLatin1String(c.stored));
        // Without this the key would stay in the file and be read again in later rounds.
        settings()->remove(name);
    }
    // QVariant turns a string list into a single string only when it has exactly one entry, so two
    // entries give empty text, and an int of 0.
    P::instance().setValue(P::CmdBufferSize, QVariant::fromValue(QStringList{"a", "b"})); // no int in it
    EXPECT_EQ(P::instance().intValue(P::CmdBufferSize, -1), 0);
    EXPECT_EQ(P::instance().stringValue(P::CmdBufferSize, QString()), QString());
}

TEST_F(PreferenceStore, MissingAndNullKeysKeepTheTablesValue)
{
    // A null value leaves a key in the file with nothing usable behind it. Reading it must not
    // replace the 20000 already in the table.
    settings()->setValue(kPrefix + QStringLiteral("CmdBufferSize"), QVariant()); // written as @Invalid()
    // This key isn't in the file at all. The 8 exists only in memory and must survive the read,
    // which shows that readSettings doesn't reset what it doesn't find.
    P::instance().setValue(P::SrcTabSize, 8);
    P::instance().readSettings();
    EXPECT_EQ(P::instance().intValue(P::CmdBufferSize, -1), 20000);
    EXPECT_EQ(P::instance().intValue(P::SrcTabSize, -1), 8);
}

TEST_F(PreferenceStore, RestoreDefaultsResetsOnePage)
{
    const int firstOfGroup[] = {1, 14, 46, 48, 53, 58, 70};
    const QVariant sentinel = QStringLiteral("changed");
    // Groups 0 to 5 are the pages. 9 and 6 name no page and must leave every value as it was; 6 is
    // the first number past the end.
    for (int group : {0, 1, 2, 3, 4, 5, 9, 6}) {
        // The whole table is refilled for each group, or defaults restored in an earlier round
        // would be mistaken for this round's work.
        for (int key = 1; key <= 69; ++key)
            P::instance().setValue(key, sentinel);
        P::instance().restoreDefaults(group);
        for (int key = 1; key <= 69; ++key) {
            // The test on group must come first: for 6 and 9 the lookups behind it would run past
            // the seven entries of firstOfGroup. For group 2 the keys 46 and 47 come out as
            // inside.
            const bool inGroup = group < 6 && key >= firstOfGroup[group] && key < firstOfGroup[group + 1];
            EXPECT_EQ(P::instance().value(key, QVariant()), inGroup ? tableDefault(key) : sentinel)
                << "group " << group << " key " << key;
        }
    }
}

TEST_F(PreferenceStore, GraphicsPageDefaults)
{
    // The five keys of the Graphics page are overwritten with 7, which is neither the theme's
    // default XY nor the 0 of the tab and notification preferences.
    for (int key = 53; key <= 57; ++key)
        P::instance().setValue(key, 7);
    P::instance().restoreDefaults(4);
    EXPECT_EQ(P::instance().stringValue(P::GfxActiveTheme, QString()), QStringLiteral("XY"));
    EXPECT_EQ(P::instance().intValue(P::GfxNewGraphTabBehavior, -1), 0);
    EXPECT_EQ(P::instance().intValue(P::GfxNewGraphNotification, -1), 0);
    EXPECT_TRUE(P::instance().boolValue(P::GfxNewGraphUndockPage, false));
    EXPECT_TRUE(P::instance().boolValue(P::GfxTiffCompression, false));
}

TEST_F(PreferenceStore, OneWriteHoldsExactlyTheSixtyNineKeys)
{
    // The store accepts a value under a bound and gives it back, so it is writeSettings that has
    // to leave the two out.
    P::instance().setValue(P::FirstProperty, 1); // the bounds never reach the file
    P::instance().setValue(P::LastProperty, 1);
    EXPECT_EQ(P::instance().value(P::FirstProperty, 5).toInt(), 1);
    P::instance().writeSettings();
    // The handle is kept in a variable because beginGroup acts on the QSettings object it is
    // called on, and the reads below must go through that same object.
    auto file = settings();
    file->beginGroup(kPrefix);
    QStringList expected;
    for (const P::Preference& p : P::preferenceTable())
        expected << QLatin1String(p.name);
    QStringList keys = file->childKeys();
    // The table is in key order and QSettings has an order of its own, so both lists are sorted
    // before they are compared.
    keys.sort();
    expected.sort();
    EXPECT_EQ(keys, expected);
    // This default contains commas, which also separate list entries in a settings file. It has to
    // come back as one string; read as a list of several entries, toString would be empty.
    EXPECT_EQ(file->value(QStringLiteral("SrcProjectViewFilters")).toString(), tableDefault(P::SrcProjectViewFilters));
}

TEST_F(PreferenceStore, BoundsHaveNoValueAndNoKey)
{
    // The opposite direction of the previous test: the file holds both bounds, and reading it must
    // add neither to the table. Both lookups therefore return their fallbacks, "given" and 42, and
    // the count stays at 69.
    settings()->setValue(kPrefix + QStringLiteral("FirstProperty"), 3);
    settings()->setValue(kPrefix + QStringLiteral("LastProperty"), 3);
    P::instance().readSettings();
    EXPECT_EQ(P::instance().value(P::FirstProperty, QStringLiteral("given")), QStringLiteral("given"));
    EXPECT_EQ(P::instance().value(P::LastProperty, 42), 42);
    EXPECT_EQ(P::instance().values().size(), 69);
}

TEST_F(PreferenceStore, ColoursKeepEightDigitsAndReadSix)
{
    // The constructor takes red, green, blue, alpha, while HexArgb writes alpha first, so these
    // four bytes become #80112233.
    P::instance().setValue(P::SrcColorKeywords, QColor(0x11, 0x22, 0x33, 0x80).name(QColor::HexArgb));
    P::instance().writeSettings();
    // The defaults are put back in between, so the colour found afterwards can only have come from
    // the file.
    P::instance().restoreDefaults(-1);
    P::instance().readSettings();
    const QString stored = P::instance().stringValue(P::SrcColorKeywords, QString());
    EXPECT_EQ(stored, QStringLiteral("#80112233"));
    EXPECT_EQ(QColor(stored).alpha(), 0x80);
    // Six digits carry no alpha, and the colour is then fully opaque.
    const QColor six(P::instance().stringValue(P::SrcColorForeground, QString()));
    EXPECT_EQ(six, QColor(0x22, 0x22, 0x22));
}

TEST_F(PreferenceStore, QuitWritesValuesSetFromTheCommandLine)
{
    P::instance().setValue(P::OptTranslate, true);
    // The quit is queued and not called directly, because quit has no effect before the event loop
    // runs. The timer fires in the first round of exec. Nothing here calls writeSettings: the
    // value reaches the file through the store's own response to the end of the loop.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    QCoreApplication::exec(); // emits aboutToQuit on the way out
    EXPECT_TRUE(settings()->value(kPrefix + QStringLiteral("OptTranslate")).toBool());
}

TEST_F(PreferenceStore, UnwritableSettingsAreLoggedAndTheValuesStay)
{
    const QString file = settings()->fileName();
    QFile::remove(file);
    // A folder of that name can't be opened as a file by any user, whereas a read-only flag
    // wouldn't stop an administrator's process.
    ASSERT_TRUE(QDir().mkpath(file)); // a folder where the file should be
    // The message handler is a plain function pointer, so its lambda can't capture a local; a
    // static needs no capture. It keeps its contents if the test is repeated in one process, hence
    // the clear.
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& m) {
        if (type == QtWarningMsg)
            warnings << m;
    });
    P::instance().setValue(P::CmdBufferSize, 123);
    P::instance().writeSettings();
    // The handler and the folder are both put back before the first assertion, since ASSERT_FALSE
    // leaves the test at once. A folder left here would make the settings file unusable for the
    // tests that follow.
    qInstallMessageHandler(previous);
    QDir(file).removeRecursively();
    ASSERT_FALSE(warnings.isEmpty());
    // Other warnings may come first while the write fails, so only the last one is compared.
    EXPECT_TRUE(warnings.last().startsWith(QStringLiteral("Cannot save the preferences to "))) << qPrintable(warnings.last());
    EXPECT_TRUE(warnings.last().contains(file));
    EXPECT_EQ(P::instance().intValue(P::CmdBufferSize, -1), 123);
}

// The codec is resolved once per process: each case runs in a fresh child process.
TEST(PreferenceCodec, LabelsResolveOnceAndStay)
{
    struct Case {
        const char* label;
        const char* codec; // null: the locale codec
    };
    // An unknown or empty label falls back to the locale codec. In the other two, only part of the
    // label names the codec: what stands before " / " or after a leading bracketed mark.
    const Case cases[] = {
        {"System", nullptr},
        {"no such codec", nullptr},
        {"", nullptr},
        {"ISO-8859-1 / latin1", "ISO-8859-1"},
        {"[x] windows-1252", "windows-1252"},
    };
    for (const Case& c : cases) {
        // The preference is switched to UTF-16 after the first call, and the second call must
        // still return the first codec. A failed EXPECT in the child wouldn't reach the parent, so
        // the outcome travels as the exit code. _Exit skips exit handlers and static destructors.
        EXPECT_EXIT(
            {
                P& store = P::instance();
                store.setValue(P::SrcDefaultTextEncoding, QString::fromLatin1(c.label));
                QTextCodec* first = store.textCodec();
                QTextCodec* expected = c.codec ? QTextCodec::codecForName(c.codec) : QTextCodec::codecForLocale();
                store.setValue(P::SrcDefaultTextEncoding, QStringLiteral("UTF-16"));
                const bool ok = first == expected && store.textCodec() == first && expected;
                std::_Exit(ok ? 0 : 1);
            },
            testing::ExitedWithCode(0), "")
            << c.label;
    }
}

TEST(PreferenceCodec, TextCrossesInTheLocaleCodec)
{
    P& store = P::instance();
    // The byte strings below are UTF-8, so the test needs a UTF-8 locale; this line shows the
    // cause when the next ones fail.
    EXPECT_EQ(QTextCodec::codecForLocale()->name(), QByteArray("UTF-8"));
    // Six bytes become four characters, as ü and ß take two bytes each.
    EXPECT_EQ(store.toUnicode("gr\xc3\xbc\xc3\x9f"), QString::fromUtf8("grüß"));
    EXPECT_EQ(store.fromUnicode(QString::fromUtf8("grüß")), QByteArray("gr\xc3\xbc\xc3\x9f"));
    EXPECT_TRUE(store.availableCodecs().contains(QTextCodec::codecForLocale()));
    EXPECT_TRUE(store.availableCodecs().contains(QTextCodec::codecForName("ISO-8859-1")));
    QList<int> mibs = QTextCodec::availableMibs();
    std::sort(mibs.begin(), mibs.end());
    // Rebuilds the expected order: ascending, but with the negative numbers moved behind the
    // others. For example -5, -2, 3, 106 becomes 3, 106, -5, -2. With no negative number the
    // rotation changes nothing.
    std::rotate(mibs.begin(), std::find_if(mibs.begin(), mibs.end(), [](int mib) { return mib >= 0; }), mibs.end());
    EXPECT_EQ(store.availableCodecs().first(), QTextCodec::codecForMib(mibs.first())); // the locale codec is there
    EXPECT_EQ(store.availableCodecs().last(), QTextCodec::codecForMib(mibs.last()));   // negative numbers last
}

TEST_F(PreferenceStore, FixedPitchFonts)
{
    const QFont font = P::sourceCodeFont(13);
    // family gives the requested name and not the font found for it, so the test passes where
    // Source Code Pro isn't installed.
    EXPECT_EQ(font.family(), QStringLiteral("Source Code Pro"));
    EXPECT_EQ(font.pointSize(), 13);
    EXPECT_EQ(font.styleHint(), QFont::TypeWriter);
    EXPECT_FALSE(font.italic());
    // SetUp emptied the file, so no main font is stored and editorFont falls back to this family
    // at 10 points.
    EXPECT_EQ(P::editorFont().family(), QStringLiteral("Source Code Pro"));
    EXPECT_EQ(P::editorFont().pointSize(), 10);
    QFont stored(QStringLiteral("DejaVu Sans Mono"), 11);
    settings()->setValue(QStringLiteral("25/x64/Main/Font"), stored.toString());
    // No readSettings comes in between: editorFont looks at the stored main font when it is
    // called.
    EXPECT_EQ(P::editorFont().family(), QStringLiteral("DejaVu Sans Mono"));
    EXPECT_EQ(P::editorFont().pointSize(), 11);
}

TEST_F(PreferenceStore, GraphsTakeThePlotcoreProfileAndTheTabPreference)
{
    EXPECT_EQ(P::instance().applyGraphPreferences(nullptr, QString(), 0), 1);
    qwtGraph* graph = GraphicsUtil::createGraph(3);
    ASSERT_NE(graph, nullptr);
    for (int i = 0; i < graph->curveCount; ++i)
        graph->curves[i].graphType = 1; // bars: the default profile is the Bar theme
    // A colour that is visibly not the profile's, so that the comparison below proves it was
    // overwritten.
    std::strcpy(graph->bgColor, "#abcdef");
    P::instance().setValue(P::GfxNewGraphTabBehavior, QStringLiteral("1")); // as the dialog writes line edits
    EXPECT_EQ(P::instance().applyGraphPreferences(graph, QString(), 1), 0);
    const qwtGraph* bar = GraphPreferencesData::instance().profiles().value(QStringLiteral("bar")).graph;
    ASSERT_NE(bar, nullptr);
    EXPECT_STREQ(graph->bgColor, bar->bgColor);
    // With 1 as the third argument, curve n gets the fill colour of profile slot n + 1, so curve 0
    // has that of slot 1. The remainder wraps to slot 0 after the last one.
    for (int n = 0; n < graph->curveCount; ++n)
        EXPECT_STREQ(graph->curves[n].fillColor, bar->curves[(n + 1) % GraphPreferencesData::CURVE_COUNT].fillColor);
    EXPECT_EQ(graph->newTab, 1);
    P::instance().setValue(P::GfxNewGraphTabBehavior, 0);
    // An unknown profile is reported, yet the tab preference is applied all the same: newTab goes
    // from 1 to 0.
    EXPECT_EQ(P::instance().applyGraphPreferences(graph, QStringLiteral("no such profile"), 0), GUI_UNKNOWN_PROFILE);
    EXPECT_EQ(graph->newTab, 0);
    // Only the graph created here is released; bar points into the profile store's own graph.
    GraphicsUtil::clearGraph(graph);
}

// Execution threads read while the GUI thread writes: every read sees a whole value.
TEST_F(PreferenceStore, ReadersOnOtherThreadsWhileTheGuiThreadWrites)
{
    constexpr int kReaders = 4;
    constexpr int kWrites = 5000;
    std::atomic<bool> done{false};
    std::atomic<int> bad{0};
    const QString text = QString::fromUtf8("x = \"grüß\";");
    std::vector<std::thread> readers;
    // The lambda captures the locals by reference, which is sound because the threads are joined
    // before the function returns.
    for (int t = 0; t < kReaders; ++t)
        readers.emplace_back([&] {
            P& store = P::instance();
            while (!done.load()) {
                const QByteArray bytes = store.fromUnicode(text);
                // Readers count mismatches in an atomic, and the main thread makes the one
                // assertion after the join.
                if (store.toUnicode(bytes.constData()) != text)
                    ++bad;
                // The result doesn't matter; the call is there to meet the setValue of the same
                // key on the main thread.
                store.boolValue(P::OptTranslate, false);
                const QString theme = store.stringValue(P::GfxActiveTheme, QString());
                // The writers below produce just these two names: setValue alternates between
                // them, and both setValues and restoreDefaults bring back XY. Any other text would
                // be a torn or missing value.
                if (theme != QLatin1String("XY") && theme != QLatin1String("Contour"))
                    ++bad;
            }
        });
    // A snapshot of the defaults, taken before this thread's first write.
    QHash<int, QVariant> table = P::instance().values();
    for (int i = 0; i < kWrites; ++i) {
        P::instance().setValue(P::OptTranslate, i % 2 == 0);
        P::instance().setValue(P::GfxActiveTheme, i % 3 ? QStringLiteral("Contour") : QStringLiteral("XY"));
        // The whole table is swapped 50 times and the Graphics page reset 20 times in 5000 rounds,
        // so readers also meet bulk changes. Both happen in round 0.
        if (i % 100 == 0)
            P::instance().setValues(table);
        if (i % 250 == 0)
            P::instance().restoreDefaults(4);
    }
    // Must be set before the joins, as the readers loop until they see it.
    done = true;
    for (std::thread& t : readers)
        t.join();
    EXPECT_EQ(bad.load(), 0);
}

} // namespace
