// Ids: numbering, the name table, conversions to and from settings, prefixes and the table's hash.
// Not the users of Ids: contexts and commands are tested with their classes.
#include "framework/id.h"
#include "softassertprobe.h"

#include <gtest/gtest.h>

#include <QVariantMap>

#include <cstring>

using Core::Id;

// Checks that names map to stable numbers and back, through settings, prefixes and variants. The
// table of names is shared by the process, so the numbering test runs in a child process and
// reports by exit code: the first name gets 10000000, the second 10000001, the first again keeps
// its number, and so the third gets 10000002. The other tests can't rely on exact numbers, only on
// equality, names and validity.
TEST(IdDeathTest, NumbersFollowTheOrderOfFirstUse)
{
    // In a fresh process: no Id exists before the first one made here.
    EXPECT_EXIT(
        {
            const uint64_t first = Id("First.Name").uniqueIdentifier();
            const uint64_t second = Id("Second.Name").uniqueIdentifier();
            const uint64_t again = Id("First.Name").uniqueIdentifier();
            const uint64_t third = Id("Third.Name").uniqueIdentifier();
            std::_Exit(first == 10000000 && second == 10000001 && again == 10000000 && third == 10000002 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST(Id, NamesCompareByCase)
{
    EXPECT_NE(Id("Edit"), Id("edit"));
    EXPECT_EQ(Id("Edit"), Id("Edit"));
    EXPECT_EQ(Id("Edit").name(), QByteArray("Edit"));
    EXPECT_EQ(Id("edit").toString(), QStringLiteral("edit"));
}

TEST(IdDeathTest, EmptyNameAssertsInTheConstructorOnly)
{
    // The pattern is a regular expression, so the star of the asserted condition has to be
    // escaped.
    EXPECT_SOFT_ASSERT("\"str && \\*str\" in file .*id.cpp", Id(""));
    // fromString takes an empty name without asserting, for text and for bytes; exit code 1
    // reports that one of them gave a valid Id.
    EXPECT_NO_SOFT_ASSERT(std::_Exit(Id::fromString(QString()).isValid() || Id::fromString("").isValid() ? 1 : 0));
}

TEST(Id, EmptyConstructorNameGivesTheInvalidId)
{
    // Both constructor calls below have to return for their result to be checked, so the variable
    // is cleared first.
    unsetenv("QTC_FATAL_ASSERTS");
    EXPECT_FALSE(Id("").isValid());
    EXPECT_FALSE(Id(nullptr).isValid());
}

TEST(Id, InvalidIdRoundTripsThroughSettings)
{
    const Id invalid;
    EXPECT_EQ(invalid.toString(), QString());
    // Null, not just empty: no name at all.
    EXPECT_TRUE(invalid.name().isNull());
    const QVariant setting = invalid.toSetting();
    // The invalid Id is stored as an empty string, not as an invalid variant, and reads back as
    // invalid.
    EXPECT_EQ(setting.userType(), QMetaType::QString);
    EXPECT_TRUE(setting.toString().isEmpty());
    EXPECT_FALSE(Id::fromSetting(setting).isValid());
    EXPECT_EQ(Id::fromSetting(Id("Main.NewsNotification").toSetting()), Id("Main.NewsNotification"));
}

// A stored value that names no Id (a leading or inner zero character, not text at all) gives the
// invalid Id and fails no assertion.
TEST(IdDeathTest, SettingThatIsNoIdGivesTheInvalidIdWithoutAssertion)
{
    EXPECT_NO_SOFT_ASSERT({
        const QVariant values[] = {
            QVariant(QString(QChar(0)) + QStringLiteral("Edit")),
            QVariant(QStringLiteral("Ed") + QChar(0) + QStringLiteral("it")),
            QVariant(QVariantMap{{QStringLiteral("a"), 1}}),
            QVariant(),
        };
        for (const QVariant& value : values)
            if (Id::fromSetting(value).isValid())
                std::_Exit(1);
    });
}

TEST(Id, WithPrefixEqualsTheWholeName)
{
    // Same Id means same number: the joined name and the literal one must lead to one entry. A
    // null prefix adds nothing.
    EXPECT_EQ(Id("Edit").withPrefix("ORVEX.Mode."), Id("ORVEX.Mode.Edit"));
    EXPECT_EQ(Id("Edit").withPrefix(nullptr), Id("Edit"));
}

TEST(Id, HighBytesCountAsNegativeInTheHash)
{
    struct Case {
        const char* bytes;
        uint32_t hash;
    };
    // A single "a" hashes to its own value, 0x61. The byte 0x80 is read as -128, which is
    // 0xFFFFFF80 in 32 bits, so the result has its upper digits filled; read as 128 it would stay
    // small.
    const Case cases[] = {
        {"a", 0x61},
        {"\x80", 0x0FFFFE60},     // -128, not 128
        {"\xff\xff", 0x0FFFE00F}, // -1, -1
        {"Global Context", 0x011543D4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Core::idNameHash(c.bytes, int(std::strlen(c.bytes))), c.hash) << c.bytes;
}

TEST(Id, NameWithHighBytesIsFoundAgain)
{
    // The last two bytes are not valid UTF-8, so the name has to be kept and compared as bytes,
    // with no detour through text.
    const char name[] = "caf\xc3\xa9.\xff\x80";
    const Id id(name);
    EXPECT_EQ(Id(name), id);
    EXPECT_EQ(id.name(), QByteArray(name));
    // fromString encodes text as UTF-8, where the accented letter becomes the two bytes on the
    // right.
    EXPECT_EQ(Id::fromString(QStringLiteral("caf\u00e9")), Id("caf\xc3\xa9"));
}

TEST(Id, UnregisteredNumberHasNoName)
{
    // 42 lies below 10000000, where numbering starts, so no name can have it.
    EXPECT_TRUE(Id::fromUniqueIdentifier(42).name().isNull());
    EXPECT_EQ(Id::fromUniqueIdentifier(42).toString(), QString());
}

TEST(Id, TravelsInAVariant)
{
    // The registered type name includes the namespace.
    EXPECT_STREQ(QMetaType::typeName(qMetaTypeId<Id>()), "Core::Id");
    EXPECT_EQ(QVariant::fromValue(Id("Edit")).value<Id>(), Id("Edit"));
}
