// The symbol record over values made by running code: types, shapes, element texts in every
// format, headers, summaries, tool tips, dataframe columns, sparse triplets and the sanitisers.
#include <QDateTime>

#include <bit>
#include <cmath>

#include "symbols/symboldates.h"
#include "datafixture.h"

namespace {

using Records = DataWorkspace;

QString text(const SymbolData& r, int row, int col, int format = FormatCompact, int precision = 6, int64_t plane = 0) {
    return r.cellValue(row, col, format, precision, plane).toString();
}

TEST_F(Records, TypesOfProceduresStructuresEmptyValuesAndScalars) {
    run("proc (1) = p(x); retp(x); endp;\nstruct point { scalar x; };\nstruct point s; s.x = 4;\n"
        "e = {}; k = 2.5;");
    auto proc = open("p");
    ASSERT_TRUE(proc);
    EXPECT_EQ(proc->type, SymNothing);
    EXPECT_FALSE(proc->hasData());
    EXPECT_EQ(proc->valueSummary(), "<uninitialized>");

    auto s = open("s");
    ASSERT_TRUE(s);
    EXPECT_TRUE(isStructType(s->type));
    EXPECT_EQ(s->valueSummary(), "");
    EXPECT_EQ(s->toolTipHtml(), "<pre>&lt;struct&gt;</pre>");
    EXPECT_EQ(symbolSummary(s.get()).size(), 4);

    auto member = open("s->x");
    ASSERT_TRUE(member);
    EXPECT_EQ(member->type, SymScalar);
    EXPECT_EQ(text(*member, 0, 0), "4");
    EXPECT_EQ(member->name, "s->x");

    auto e = open("e");
    ASSERT_TRUE(e);
    EXPECT_EQ(e->type, SymEmpty);
    EXPECT_EQ(e->valueSummary(), "<empty>");

    auto k = open("k");
    ASSERT_TRUE(k);
    EXPECT_EQ(k->type, SymScalar);
    EXPECT_EQ(k->rows * k->cols, 1);
    EXPECT_EQ(k->cellValue(0, 0, FormatRaw, 15, 0).toDouble(), 2.5);
    EXPECT_EQ(symbolSummary(k.get()), QStringList({"k", "2.5", "", "Scalar"}));
    EXPECT_FALSE(open("nosuch"));
}

TEST_F(Records, ComplexMatrixShowsRealAndImaginaryColumns) {
    run("c = complex(reshape(seqa(1,1,6),2,3), reshape(seqa(10,10,6),2,3));");
    auto c = open("c");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->columnCount(true), 6);
    QStringList headers;
    for (int s = 0; s < 6; ++s) headers << c->headerText(s, Qt::Horizontal);
    EXPECT_EQ(headers, QStringList({"1", "i", "2", "i", "3", "i"}));
    EXPECT_EQ(text(*c, 0, 3), "20"); // imaginary part of value column 1
    EXPECT_EQ(text(*c, 1, 4), "6");
    EXPECT_FALSE(c->cellValue(0, 6, FormatCompact, 6, 0).isValid());
    EXPECT_FALSE(c->cellValue(2, 0, FormatCompact, 6, 0).isValid());
}

TEST_F(Records, ArraysShowOnePlaneAtATime) {
    run("a1 = areshape(seqa(1,1,5), 5); a3 = areshape(seqa(1,1,24), 2|3|4);");
    auto a1 = open("a1");
    ASSERT_TRUE(a1);
    EXPECT_EQ(a1->rows, 1);
    EXPECT_EQ(a1->cols, 5);
    EXPECT_EQ(text(*a1, 0, 4), "5");
    auto a3 = open("a3");
    ASSERT_TRUE(a3);
    EXPECT_EQ(a3->rows, 3);
    EXPECT_EQ(a3->cols, 4);
    EXPECT_EQ(text(*a3, 0, 0, FormatCompact, 6, 12), "13"); // the second plane
    EXPECT_FALSE(a3->cellValue(0, 0, FormatCompact, 6, 24).isValid()); // a plane beyond the array
    EXPECT_EQ(symbolRowTexts(a3.get()).dimensions, "2x3x4");
}

TEST_F(Records, SparseMatricesBecomeTripletTables) {
    run("sparse matrix r; sparse matrix zs; sparse matrix n;\n"
        "r = densetosp(reshape(1|0|0|2|0|3|0|4|0, 3, 3), 0);\n"
        "z = complex(reshape(1|0|0|2, 2, 2), reshape(5|0|0|6, 2, 2)); zs = densetosp(z, 0);\n"
        "n = spzeros(3, 3);");
    auto r = open("r");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->rows, 4);
    EXPECT_EQ(r->cols, 3);
    EXPECT_EQ(r->headerText(0, Qt::Horizontal) + r->headerText(1, Qt::Horizontal) + r->headerText(2, Qt::Horizontal),
              "ValueRowCol");
    double sum = 0;
    for (int i = 0; i < 4; ++i) sum += r->cellValue(i, 0, FormatRaw, 15, 0).toDouble();
    EXPECT_EQ(sum, 10);
    EXPECT_EQ(symbolRowTexts(r.get()).dimensions, "3x3");

    auto zs = open("zs");
    ASSERT_TRUE(zs);
    EXPECT_EQ(zs->cols, 4);
    EXPECT_EQ(zs->headerText(1, Qt::Horizontal), "Imag");
    EXPECT_EQ(zs->headerText(3, Qt::Horizontal), "Col");
    QStringList rows;
    for (int i = 0; i < 2; ++i)
        rows << QStringLiteral("%1 %2 %3 %4").arg(text(*zs, i, 0), text(*zs, i, 1), text(*zs, i, 2), text(*zs, i, 3));
    rows.sort();
    EXPECT_EQ(rows, QStringList({"1 5 1 1", "2 6 2 2"}));

    auto n = open("n");
    ASSERT_TRUE(n);
    EXPECT_FALSE(n->hasData());
}

TEST_F(Records, LongStringSummaryIsCutAndEscaped) {
    run("s = \"a\\nb\" $+ chrs(ones(1, 2997) * 120);");
    auto s = open("s");
    ASSERT_TRUE(s);
    const QString summary = s->valueSummary();
    EXPECT_TRUE(summary.startsWith("\"a\\nbxx"));
    EXPECT_TRUE(summary.endsWith("\" (continued...)"));
    EXPECT_EQ(summary.size(), 1 + 1025 + 1 + int(strlen(" (continued...)"))); // one line feed became two
    EXPECT_EQ(symbolRowTexts(s.get()).dimensions, "3000");
}

TEST_F(Records, MissingAndSpecialValuesInEveryFormat) {
    run("m = miss(0,0) ~ (1e308 * 10) ~ 0;");
    auto m = open("m");
    ASSERT_TRUE(m);
    for (int format : {0, 1, 2, 3, 4, 5}) EXPECT_EQ(text(*m, 0, 0, format), ".") << format;
    EXPECT_EQ(text(*m, 0, 1, FormatRaw), "+INF");
    EXPECT_EQ(m->cellValue(0, 1, FormatRaw, 6, 0).type(), QVariant::String);

    run("msym NA;");
    EXPECT_EQ(text(*m, 0, 0), "NA");
    ASSERT_TRUE(m->setData(QStringLiteral("NA"), 0, 2, FormatCompact, 0));
    uint64_t bits = 0;
    ASSERT_TRUE(m->elementBits(0, 2, 0, &bits));
    EXPECT_EQ(bits, 0x7FFFFFFF00000000ull);
}

TEST_F(Records, CharacterFormatKeepsEightBytes) {
    run("x = 1 ~ 0;");
    auto x = open("x");
    ASSERT_TRUE(x);
    ASSERT_TRUE(x->setData(QStringLiteral("abcdefghij"), 0, 0, FormatCharacters, 0));
    EXPECT_EQ(text(*x, 0, 0, FormatCharacters), "abcdefgh");
    bool number = false;
    x->cellValue(0, 0, FormatScientific, 6, 0).toString().toDouble(&number);
    EXPECT_TRUE(number);
    EXPECT_EQ(text(*x, 0, 1, FormatCharacters), "");
    EXPECT_FALSE(x->setData(QStringLiteral("abc"), 0, 0, FormatDecimal, 0)); // no number
    EXPECT_EQ(text(*x, 0, 0, FormatCharacters), "abcdefgh");
    EXPECT_FALSE(x->setData(QStringLiteral("1"), 1, 0, FormatDecimal, 0)); // outside the value
    EXPECT_FALSE(x->setData(QStringLiteral("1"), 0, 0, FormatDecimal, 2)); // a plane beyond it
}

TEST_F(Records, DataframeColumnsShowLabelsAndDates) {
    run("c = setcollabels(asdf(1|2|2.5, \"c\"), \"one\" $| \"two\" $| \"three\", 1|2|3);\n"
        "d = asdf(86400 | 0 | 0, \"day\"); d = setcoltypes(d, \"date\");\n"
        "f = c ~ d;");
    auto f = open("f");
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->dataframe);
    EXPECT_EQ(f->headerText(0, Qt::Horizontal), "c");
    EXPECT_EQ(f->headerText(1, Qt::Horizontal), "day");
    EXPECT_EQ(text(*f, 0, 0), "one");
    EXPECT_EQ(text(*f, 2, 0), "three"); // 2.5 rounds up
    EXPECT_EQ(f->cellValue(2, 0, FormatRaw, 15, 0).toDouble(), 2.5);
    EXPECT_EQ(text(*f, 0, 1), "1970-01-02");
    EXPECT_EQ(f->columnMetadata(0).kind(), 2);
    EXPECT_EQ(f->columnMetadata(0).labels().value(3), "three");
    EXPECT_EQ(f->columnMetadata(0).labelText(7), "7");
    EXPECT_EQ(f->columnMetadata(5).kind(), -1);
    EXPECT_EQ(f->metainfoRef().columnNames(), QStringList({"c", "day"}));
    EXPECT_TRUE(f->metainfoRef().hasColumnName("day"));
    EXPECT_FALSE(f->metainfoRef().hasColumnName("Day"));
    EXPECT_EQ(symbolRowTexts(f.get()).type, "Dataframe");
}

TEST_F(Records, ToolTipPreviewStopsAtTwentyCells) {
    run("a = ones(20, 20); b = ones(21, 21);");
    const QString a = open("a")->toolTipHtml(), b = open("b")->toolTipHtml();
    EXPECT_TRUE(a.startsWith("<pre>a - 20x20 - [Matrix]\n\n"));
    EXPECT_FALSE(a.contains("&nbsp;&nbsp;..."));
    EXPECT_FALSE(a.contains("Open symbol to see remaining data"));
    EXPECT_EQ(b.count("<tr>"), 21);
    EXPECT_EQ(b.count("&nbsp;&nbsp;..."), 20);
    EXPECT_TRUE(b.contains("<small style='float:right'>Open symbol to see remaining data</small>"));
}

TEST_F(Records, StringArraysAndOwnedTables) {
    run("sa = \"ab\" $| \"\" $| \"c\";");
    auto sa = open("sa");
    ASSERT_TRUE(sa);
    EXPECT_TRUE(sa->isString());
    EXPECT_EQ(text(*sa, 0, 0), "ab");
    EXPECT_EQ(text(*sa, 1, 0, FormatRaw), "");
    EXPECT_FALSE(sa->setData(QStringLiteral("1"), 0, 0, FormatDecimal, 0));

    auto* block = static_cast<double*>(ORVEX_Malloc(4 * sizeof(double)));
    for (int i = 0; i < 4; ++i) block[i] = i + 0.5;
    std::unique_ptr<SymbolData> owned(SymbolData::fromArray("t", block, 2, 2, SymMatrix, context()));
    EXPECT_EQ(text(*owned, 1, 1), "3.5");
}

struct DateCase {
    const char* iso;
    const char* pattern;
};

TEST(RecordTexts, AutoDateFormatTakesTheShortestPattern) {
    const DateCase cases[] = {
        {"2024-03-01T00:00:00.000", "%Y-%m"},
        {"2024-01-01T00:00:00.000", "%Y"},
        {"2024-01-01T00:00:00.001", "%Y-%m-%d %H:%M:%S.%L"},
        {"2024-01-01T00:00:05.000", "%Y-%m-%d %H:%M:%S"},
        {"2024-01-01T03:00:00.000", "%Y-%m-%d %H:%M"},
        {"2024-01-02T00:00:00.000", "%Y-%m-%d"},
    };
    for (const DateCase& c : cases)
        EXPECT_EQ(autoDateFormat(QDateTime::fromString(c.iso, Qt::ISODateWithMs)), c.pattern) << c.iso;
}

TEST(RecordTexts, NameSanitisersAndTypeNames) {
    EXPECT_EQ(makeIdentifier("  3 apples & pears"), "apples_pears");
    EXPECT_EQ(makeIdentifier("__12"), "");
    EXPECT_EQ(makeIdentifier(QString(40, 'x')).size(), 32);
    EXPECT_EQ(sanitizeColumnName(" a-b "), "a_b");
    EXPECT_EQ(symbolTypeName(38), "Sparse Matrix");
    EXPECT_EQ(symbolTypeName(7), "Other");
    EXPECT_EQ(symbolRowTexts(nullptr).name, "");
}

} // namespace
