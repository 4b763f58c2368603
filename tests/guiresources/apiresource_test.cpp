// The built-in completion word list in the library's resource bundle: its groups, counts, order and entry form.
// Not the reader of the list: the editor tests cover ApiWords.
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QTextStream>

namespace {

QStringList apiLines()
{
    QFile file(QStringLiteral(":/ORVEX.api"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
    QTextStream in(&file);
    in.setCodec("UTF-8");
    QStringList lines;
    while (!in.atEnd()) lines.append(in.readLine());
    return lines;
}

constexpr int FunctionEntries = 1261; // 1,207 names (one with two argument lists) and 53 command syntaxes

// The groups in file order, with the form every entry of the group has.
struct Group {
    const char* name;
    int count;
    const char* form;
};
const Group groups[] = {
    {"pre-processor", 5, R"(^#\w+( .+)?$)"},
    {"constants", 28, R"(^\w+\?2$)"},
    {"statements", 48, R"(^[a-zA-Z]+[^?]*\?3( .+)?$)"},
    {"functions", FunctionEntries, R"(^[a-zA-Z_][^?]*\?1( \(.*\))?$)"},
};
constexpr int TotalLines = 5 + 28 + 48 + FunctionEntries;
constexpr int FunctionNames = 1207; // one-word names; the rest are command syntaxes with their arguments

QString nameOf(const QString& line) { return line.section('?', 0, 0); }

} // namespace

TEST(ApiResource, GroupsComeInOrderWithTheirCountsAndForms)
{
    const QStringList lines = apiLines();
    ASSERT_EQ(lines.size(), TotalLines);
    int at = 0;
    for (const Group& g : groups) {
        const QRegularExpression form(QString::fromLatin1(g.form));
        for (int i = 0; i < g.count; ++i, ++at)
            EXPECT_TRUE(form.match(lines.at(at)).hasMatch()) << g.name << " line " << at + 1 << ": "
                                                           << lines.at(at).toStdString();
    }
}

// A name's alternative argument lists stand together; otherwise every name comes once.
TEST(ApiResource, FunctionNamesAreUniqueInFileOrder)
{
    const QStringList lines = apiLines();
    ASSERT_EQ(lines.size(), TotalLines);
    QStringList names;
    QSet<QString> seen;
    for (const QString& line : lines.mid(TotalLines - FunctionEntries)) {
        const QString name = nameOf(line);
        if (name.contains(' ') || (!names.isEmpty() && names.last() == name)) continue;
        EXPECT_FALSE(seen.contains(name.toLower())) << name.toStdString();
        seen.insert(name.toLower());
        names.append(name);
    }
    ASSERT_EQ(names.size(), FunctionNames);
    EXPECT_EQ(names.mid(0, 3), (QStringList{"abs", "acf", "aconcat"}));
    EXPECT_EQ(names.mid(names.size() - 3), (QStringList{"zeta", "zlabel", "ztics"}));
    // The file is mostly alphabetical, not strictly: the archive functions follow gammaii.
    const int gammaii = names.indexOf("gammaii");
    EXPECT_EQ(names.mid(gammaii, 3), (QStringList{"gammaii", "orvexset", "oxaAppend"}));
    EXPECT_EQ(names.at(names.indexOf("oxaWriteSome") + 1), "getarray");
}

TEST(ApiResource, EntriesCarryTheirArgumentListsAndSyntaxes)
{
    const QStringList lines = apiLines();
    for (const char* entry : {"abs?1 (x)", "sortc?1 (x [, c])", "strsplit?1 (str [, sep])",
                              "plotXY?1 ( [myPlot, ] x, y )", "for i ?3 (start, stop, step)", "fputst ?1",
                              "#include \"filename\"", "__STDIN?2", "trap?1 (v [, mask])",
                              "screen on?1", "dlibrary -a lib1 [[lib2]]?1", "rescale?1 (x, method)",
                              "rescale?1 (x, location, scale)"})
        EXPECT_TRUE(lines.contains(QString::fromUtf8(entry))) << entry;
    // Command syntaxes keep their own order: comlog's two forms, then compile.
    const int comlog = lines.indexOf("comlog [[file=filename]] [[onMid|offMid|reset]]?1");
    ASSERT_GE(comlog, 0);
    EXPECT_EQ(lines.at(comlog + 1), "comlog [[file=filename]] [[on|off|reset]]?1");
    EXPECT_EQ(lines.at(comlog + 2), "compile source fname?1");
}
