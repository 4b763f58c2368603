// The package metadata record: reading and writing "package.json", shared copies and the
// conversion of legacy XML application metadata.
#include "packages/orvexpkg/install.h"
#include "packages/orvexpkg/package.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

using orvexpkg::Package;

namespace {

// Shared by captureCritical and readCapturing: a Qt message handler is a plain function that can
// carry no state of its own, so the texts are collected at file scope.
QStringList criticalMessages;

void captureCritical(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    // Messages of other types are swallowed while this handler is installed, neither printed nor
    // recorded.
    if (type == QtCriticalMsg)
        criticalMessages.append(text);
}

// Reads bytes with the critical log messages it gives.
Package readCapturing(const QByteArray& json, QStringList* messages)
{
    // Emptied first, so that texts of an earlier read cannot show up in this one.
    criticalMessages.clear();
    // The handler holds for the whole process, so the previous one is kept and put back straight
    // after the read. Otherwise messages of later tests would end up here unseen.
    QtMessageHandler old = qInstallMessageHandler(captureCritical);
    Package p = Package::fromJson(json);
    qInstallMessageHandler(old);
    *messages = criticalMessages;
    return p;
}

} // namespace

TEST(PackageMetadata, NameAloneReadsValidAndWritesEveryKeyWithVersionZero)
{
    const Package p = Package::fromJson(R"({"name": "demo"})");
    EXPECT_TRUE(p.isValid());
    EXPECT_EQ(p.name(), "demo");
    EXPECT_EQ(p.version(), "");
    // The version read stays empty in the record, and "0.0.0" comes in only on writing. Empty
    // lists are still written, over two lines, and the keys stand in alphabetical order.
    EXPECT_EQ(p.toJson().toStdString(), "{\n"
                                        "    \"author\": \"\",\n"
                                        "    \"deps\": [\n"
                                        "    ],\n"
                                        "    \"description\": \"\",\n"
                                        "    \"dlib\": [\n"
                                        "    ],\n"
                                        "    \"keywords\": [\n"
                                        "    ],\n"
                                        "    \"license\": \"\",\n"
                                        "    \"name\": \"demo\",\n"
                                        "    \"repo\": \"\",\n"
                                        "    \"src\": [\n"
                                        "    ],\n"
                                        "    \"version\": \"0.0.0\"\n"
                                        "}\n");
}

// Validity tells that the input was a JSON object, not that it describes a usable package. A
// caller that writes toJson() to disk must expect no bytes when the name is empty.
TEST(PackageMetadata, NoNameReadsValidButWritesNothing)
{
    const Package p = Package::fromJson(R"({"version": "1.0"})");
    EXPECT_TRUE(p.isValid());
    EXPECT_TRUE(p.name().isEmpty());
    EXPECT_TRUE(p.toJson().isEmpty());
}

// Known keys in any letter case are read (the key as written wins); the others are kept for the
// manager to report, and reading logs nothing.
TEST(PackageMetadata, KnownKeysTakeAnyLetterCaseAndUnknownOnesAreKept)
{
    QStringList messages;
    // "Version" and "version" compete here: the exact key gives "2", and the loser joins "extra"
    // among the unknown keys. "Name" and "SRC" have no exact rival, so they are used and not
    // reported.
    const Package p = readCapturing(R"({"Name": "demo", "extra": 1, "Version": "1", "version": "2", "SRC": ["a.src"]})",
                                    &messages);
    EXPECT_EQ(p.name(), "demo");
    EXPECT_EQ(p.version(), "2");
    EXPECT_EQ(p.src(), QStringList{"a.src"});
    EXPECT_EQ(p.unknownKeys(), QStringList({"Version", "extra"}));
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

TEST(PackageMetadata, ListsAndDependenciesReadAsTheFormatSays)
{
    QStringList messages;
    const Package p = readCapturing(R"({"name": "x", "src": ["a.src", 3, "b.src"], "dlib": "not a list",
        "deps": [{"zeta": "2", "alpha": "1"}, {}, "plain", {"base": 4}]})",
                                    &messages);
    EXPECT_TRUE(messages.isEmpty());
    // An item that is no string keeps its place as an empty one: the 3 between two names gives
    // three entries, not two.
    EXPECT_EQ(p.src(), QStringList({"a.src", "", "b.src"}));
    // A value of the wrong type reads as an empty list and leaves the record otherwise intact.
    EXPECT_TRUE(p.dlib().isEmpty());
    ASSERT_EQ(p.deps().size(), 2); // the empty object and the string name no dependency
    EXPECT_EQ(p.deps()[0].name(), "alpha"); // of two keys, the alphabetically first
    EXPECT_EQ(p.deps()[0].version(), "1");
    EXPECT_EQ(p.deps()[1].name(), "base");
    EXPECT_EQ(p.deps()[1].version(), ""); // not a string
    // Parsed again and written compactly, so that only the content counts and not the layout. The
    // second key "zeta" is gone, and the version 4, which is no string, comes back as "".
    const QJsonObject written = QJsonDocument::fromJson(p.toJson()).object();
    EXPECT_EQ(QJsonDocument(written.value("deps").toArray()).toJson(QJsonDocument::Compact),
              R"([{"alpha":"1"},{"base":""}])");
}

TEST(PackageMetadata, InputThatIsNoObjectGivesAnEmptyInvalidRecord)
{
    // In order: no bytes, an array, an object cut short, a bare string and a bare number. JSON
    // that parses is refused too when its top level is no object.
    const char* const cases[] = {"", "[1, 2]", "{\"name\": ", "\"text\"", "42"};
    for (const char* json : cases) {
        const Package p = Package::fromJson(json);
        EXPECT_FALSE(p.isValid()) << json;
        // A refused input leaves the default version, unlike an object without a version, which
        // reads as "".
        EXPECT_EQ(p.version(), "0.0.0") << json;
        EXPECT_TRUE(p.toJson().isEmpty()) << json;
    }
    EXPECT_FALSE(Package::fromFile("/nonexistent/package.json").isValid());
}

TEST(PackageMetadata, ACopyChangedSharesNothingWithItsOriginal)
{
    const Package original = Package::fromJson(R"({"name": "a", "src": ["one.src"], "description": "d"})");
    // Each setter below must leave the original's data alone, whatever the two records share after
    // this copy. A string, both lists and the validity flag are changed, as each could leak by
    // itself.
    Package copy = original;
    copy.setName("b");
    copy.setSrc({"two.src"});
    copy.setDlib({"x.so"});
    copy.setDescription("changed");
    copy.invalidate();
    EXPECT_TRUE(original.isValid());
    EXPECT_EQ(original.name(), "a");
    EXPECT_EQ(original.src(), QStringList{"one.src"});
    EXPECT_TRUE(original.dlib().isEmpty());
    EXPECT_EQ(original.description(), "d");
    EXPECT_EQ(copy.name(), "b");
}

TEST(PackageMetadata, BuiltFromANameAndVersion)
{
    Package empty;
    EXPECT_FALSE(empty.isValid());
    EXPECT_EQ(empty.version(), "0.0.0");
    // A name and version make a valid record without any JSON, even with the version that an empty
    // record has.
    const Package absent("absent", "0.0.0");
    EXPECT_TRUE(absent.isValid());
    EXPECT_EQ(absent.name(), "absent");
}

TEST(LegacyMetadata, TheLastNameAndNestedSourcesInDocumentOrder)
{
    // The conversion works on the bytes it is given, so folders that do not exist are enough here.
    orvexpkg::Install installer("/nonexistent", "/nonexistent");
    QSignalSpy errors(&installer, &orvexpkg::Install::error);
    const QByteArray json = installer.convertLegacyMetadata(R"(<?xml version="1.0"?>
        <application><name>first</name><files><group><source>a.src</source></group>
        <source>b.src</source></files><other><name>second</name></other></application>)");
    EXPECT_EQ(errors.count(), 0);
    const Package p = Package::fromJson(json);
    // A name counts at any depth, and a later one replaces an earlier: "first" is read, then
    // "second".
    EXPECT_EQ(p.name(), "second");
    EXPECT_EQ(p.version(), "0.0.0");
    EXPECT_EQ(p.description(), "Auto-generated package from legacy XML application");
    EXPECT_EQ(p.src(), QStringList({"a.src", "b.src"}));
}

TEST(LegacyMetadata, NoNameGivesNothingAndAnElementInsideANameIsAParseError)
{
    orvexpkg::Install installer("/nonexistent", "/nonexistent");
    QSignalSpy errors(&installer, &orvexpkg::Install::error);
    // A missing name is no error: the result is empty and the signal stays silent, so callers must
    // check the bytes.
    EXPECT_TRUE(installer.convertLegacyMetadata("<app><source>a.src</source></app>").isEmpty());
    EXPECT_EQ(errors.count(), 0);
    // The stray element sits inside the source, after the name has been read, which is why "ok"
    // can survive the parse error.
    const QByteArray json = installer.convertLegacyMetadata("<app><name>ok</name><source><b>x</b></source></app>");
    ASSERT_EQ(errors.count(), 1);
    EXPECT_TRUE(errors[0][0].toString().startsWith("XML Parse Error: ")) << errors[0][0].toString().toStdString();
    EXPECT_EQ(Package::fromJson(json).name(), "ok"); // the conversion still gives its output
}
