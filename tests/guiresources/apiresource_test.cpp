// The built-in completion word list in the library's resource bundle: its groups and entry forms, and
// that every name it offers is defined in this build (a built-in of the built-in table, a statement
// keyword of the compiler's tables, a symbol of the home library's index); so is every page name of
// the help collection's index.
// Not the reader of the list: the editor tests cover ApiWords.
#include <gtest/gtest.h>

#include "core/opcodes.h"

#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QTextStream>

namespace {

QStringList readLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
    QTextStream in(&file);
    in.setCodec("UTF-8");
    QStringList lines;
    while (!in.atEnd()) lines.append(in.readLine());
    return lines;
}

QStringList apiLines() { return readLines(QStringLiteral(":/ORVEX.api")); }

// The groups in file order, with the form every entry of the group has.
struct Group {
    const char* name;
    const char* form;
};
const Group groups[] = {
    {"pre-processor", R"(^#\w+( .+)?$)"},
    {"constants", R"(^\w+\?2$)"},
    {"statements", R"(^[a-zA-Z]+[^?]*\?3( .+)?$)"},
    {"functions", R"(^[a-zA-Z_][^?]*\?[12]( \(.*\))?$)"},
};

QString firstWord(const QString& line) { return line.section('?', 0, 0).section(' ', 0, 0).toLower(); }

// The names a program of this build can call or name.
QSet<QString> builtins()
{
    QSet<QString> names;
    for (int32_t i = 0; i < builtinCount; ++i) names.insert(QString::fromLatin1(builtinTable[i].name).toLower());
    return names;
}

QSet<QString> keywords()
{
    QSet<QString> names;
    for (int32_t i = 0; i < statementCount; ++i) names.insert(QString::fromLatin1(statementTable[i].name).toLower());
#define ORVEX_SRC_KEYWORD(text, token) names.insert(QStringLiteral(text));
#include "parser/keywords.def"
#undef ORVEX_SRC_KEYWORD
#define ORVEX_SRC_STMTKEYWORD(text) names.insert(QStringLiteral(text));
#include "parser/stmtkeywords.def"
#undef ORVEX_SRC_STMTKEYWORD
    return names;
}

// The symbols of the home library's index ("    name : proc").
QSet<QString> librarySymbols()
{
    QSet<QString> names;
    const QRegularExpression symbol(QStringLiteral("^ +(\\w+) : "));
    for (const QString& line : readLines(QStringLiteral(ORVEX_TEST_HOME "lib/orvex.lcg")))
        if (const auto m = symbol.match(line); m.hasMatch()) names.insert(m.captured(1).toLower());
    return names;
}

} // namespace

TEST(ApiResource, GroupsComeInOrderWithTheirForms)
{
    const QStringList lines = apiLines();
    ASSERT_GT(lines.size(), 500);
    size_t group = 0;
    for (int at = 0; at < lines.size(); ++at) {
        while (group < std::size(groups) &&
               !QRegularExpression(QString::fromLatin1(groups[group].form)).match(lines.at(at)).hasMatch())
            ++group;
        ASSERT_LT(group, std::size(groups)) << "line " << at + 1 << ": " << lines.at(at).toStdString();
    }
}

// Every function, constant and statement the list offers is defined; every built-in is offered.
TEST(ApiResource, EveryNameOfTheListIsDefinedInTheBuild)
{
    const QSet<QString> calls = builtins(), statements = keywords(), library = librarySymbols();
    ASSERT_FALSE(library.isEmpty());
    QSet<QString> offered;
    for (const QString& line : apiLines()) {
        if (line.startsWith('#')) continue;
        const QString word = firstWord(line);
        offered.insert(word);
        EXPECT_TRUE(calls.contains(word) || library.contains(word) || statements.contains(word))
            << line.toStdString();
    }
    for (const QString& name : calls) {
        if (QRegularExpression(QStringLiteral("^[a-z]\\w*$")).match(name).hasMatch()) {
            EXPECT_TRUE(offered.contains(name)) << name.toStdString();
        }
    }
    for (const char* absent : {"sortc", "cumsumc", "ols", "dstat", "corrx", "strsplit", "plotxy", "csvreadm", "saved"})
        EXPECT_FALSE(offered.contains(QLatin1String(absent))) << absent;
}

namespace {

// The symbols a home source file defines: procedures, structures and declared globals.
QSet<QString> definedIn(const QString& file)
{
    static const QRegularExpression definition(QStringLiteral(
        "^\\s*(?:proc\\s*(?:\\(\\s*\\d+\\s*\\)|\\d+)?\\s*=\\s*(\\w+)\\s*\\(|keyword\\s+(\\w+)\\s*\\(|"
        "struct\\s+(\\w+)\\s*\\{|declare\\s+matrix\\s+(\\w+))"));
    QSet<QString> names;
    for (const QString& line : readLines(QStringLiteral(ORVEX_TEST_HOME "src/") + file))
        if (const auto m = definition.match(line); m.hasMatch())
            for (int i = 1; i <= 4; ++i)
                if (!m.captured(i).isEmpty()) names.insert(m.captured(i).toLower());
    return names;
}

} // namespace

// The index names, under each file, exactly what that file defines: an autoload of a listed name
// finds it there, and the completion list offers nothing a program cannot reach.
TEST(LibraryIndex, EachFileListsExactlyWhatItDefines)
{
    const QRegularExpression symbol(QStringLiteral("^ +(?:struct +)?(\\w+)(?: : \\w+)?$"));
    QMap<QString, QSet<QString>> listed;
    QString file;
    for (const QString& line : readLines(QStringLiteral(ORVEX_TEST_HOME "lib/orvex.lcg"))) {
        if (line.isEmpty() || line.startsWith('@')) continue;
        if (!line.startsWith(' ')) {
            file = line.trimmed();
            listed[file];
        } else if (const auto m = symbol.match(line); m.hasMatch()) {
            ASSERT_FALSE(file.isEmpty()) << line.toStdString();
            listed[file].insert(m.captured(1).toLower());
        }
    }
    ASSERT_FALSE(listed.isEmpty());
    for (auto at = listed.cbegin(); at != listed.cend(); ++at) {
        const QSet<QString> defined = definedIn(at.key());
        EXPECT_FALSE(defined.isEmpty()) << at.key().toStdString();
        for (const QString& name : at.value() - defined)
            ADD_FAILURE() << at.key().toStdString() << " is indexed with " << name.toStdString() << ", which it does not define";
        for (const QString& name : defined - at.value())
            ADD_FAILURE() << at.key().toStdString() << " defines " << name.toStdString() << ", which the index does not list";
    }
}

#ifdef ORVEX_HELP_PROJECT
// The index entries that name their own page ("name" -> "name.html") name what the build defines;
// the other entries are topic words leading to a page.
TEST(HelpIndex, EveryPageNameOfTheIndexIsDefinedInTheBuild)
{
    const QSet<QString> calls = builtins(), statements = keywords(), library = librarySymbols();
    const QRegularExpression entry(QStringLiteral("<keyword name=\"([^\"]*)\" id=\"[^\"]*\" ref=\"([^\"]*)\""));
    int pages = 0;
    for (const QString& line : readLines(QStringLiteral(ORVEX_HELP_PROJECT))) {
        const auto m = entry.match(line);
        if (!m.hasMatch() || m.captured(2) != m.captured(1) + QLatin1String(".html")) continue;
        ++pages;
        const QString word = m.captured(1).section(' ', 0, 0).toLower();
        EXPECT_TRUE(calls.contains(word) || statements.contains(word) || library.contains(word)) << word.toStdString();
    }
    EXPECT_GT(pages, 500);
}
#endif

TEST(ApiResource, EntriesCarryTheirArgumentListsAndSyntaxes)
{
    const QStringList lines = apiLines();
    for (const char* entry : {"abs?1 (x)", "for i ?3 (start, stop, step)", "#include \"filename\"", "trap?1 (v [, mask])",
                              "screen on?1", "loadd?1"})
        EXPECT_TRUE(lines.contains(QString::fromUtf8(entry))) << entry;
    // Command syntaxes keep their own order: comlog's two forms, then compile.
    const int comlog = lines.indexOf("comlog [[file=filename]] [[onMid|offMid|reset]]?1");
    ASSERT_GE(comlog, 0);
    EXPECT_EQ(lines.at(comlog + 1), "comlog [[file=filename]] [[on|off|reset]]?1");
    EXPECT_EQ(lines.at(comlog + 2), "compile source fname?1");
}
