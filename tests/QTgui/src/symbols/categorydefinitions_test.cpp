// Category maps, their generated statements, and the filter conditions with their operation tables.
#include <gtest/gtest.h>

#include "symbols/categorydefinitions.h"
#include "engine/orveximport.h"
#include "symbols/filtercondition.h"

namespace {

// Compares the setcollabels and reclassify statements written from category maps as text, without
// running them, and checks label lookups, literal escaping, filter operation tables and the
// completeness of a filter condition. Most map tests take entries from mapOfCodes, change them
// through entry(i), and look at the statement or lookup that results. Old codes, new codes and
// labels live side by side in an entry, while a separate index finds entries by label, so the
// tests watch where the two drift apart.
CategoryDefinitions mapOfCodes(std::initializer_list<int> codes)
{
    QList<CategoryEntry> entries;
    for (int c : codes) entries.append(CategoryEntry(c, c, QStringLiteral("L%1").arg(c)));
    return CategoryDefinitions::fromEntries(entries);
}

struct CodesCase {
    std::initializer_list<int> codes;
    const char* expression;
};

TEST(CategoryMaps, LabelStatementsWriteSeqaForRunsAndListsOtherwise) {
    // A list becomes seqa(first, 1, count) when its codes rise by one: 1, 2, 3 gives seqa(1, 1,
    // 3), and a single 7 is a run of length one. The gap in 0, 2, 3 forces the | list. So does 1,
    // 5, which is evenly spaced but by four.
    const CodesCase cases[] = {
        {{0, 1, 2, 3}, "seqa(0, 1, 4)"},
        {{1, 2, 3}, "seqa(1, 1, 3)"},
        {{0, 2, 3}, "0|2|3"},
        {{7}, "seqa(7, 1, 1)"},
        {{1, 5}, "1|5"},
    };
    for (const CodesCase& c : cases) {
        const QString code = setColLabelsCode(mapOfCodes(c.codes), "df", "");
        // With an empty column name the code list is the last argument, so the leading comma and
        // closing bracket pin it down completely.
        EXPECT_TRUE(code.endsWith(QStringLiteral(", %1)").arg(c.expression))) << code.toStdString();
    }
    EXPECT_EQ(setColLabelsCode(mapOfCodes({0, 1}), "df", "col"),
              "df = setcollabels(move(df), \"L0\"$|\"L1\", seqa(0, 1, 2), \"col\")");
}

TEST(CategoryMaps, EmptyMapsWriteNothingAndFindNothing) {
    const CategoryDefinitions empty;
    EXPECT_EQ(reclassifyCode(empty, "x"), "");
    EXPECT_EQ(setColLabelsCode(empty, "x", "c"), "");
    EXPECT_EQ(empty.codeForLabel("a"), -1);
    EXPECT_FALSE(empty.isModified());
}

TEST(CategoryMaps, NewLabelsAloneMakeNoReclassify) {
    CategoryDefinitions map = mapOfCodes({0, 1});
    map.entry(1).setNewLabel("renamed");
    EXPECT_TRUE(map.isModified());
    // Codes and labels go out in different statements: a new label marks the map as modified, but
    // there is no code to reclassify.
    EXPECT_EQ(reclassifyCode(map, "x"), "");
    EXPECT_TRUE(setColLabelsCode(map, "x", "").contains("\"L0\"$|\"renamed\""));
    EXPECT_EQ(map.displayLabelFor("l1"), "renamed");
    EXPECT_EQ(map.codeForLabel("renamed"), -1); // the index keeps the old labels
}

TEST(CategoryMaps, ReclassifyListsChangedCodesAndOddValues) {
    CategoryDefinitions map = mapOfCodes({0, 1, 2});
    map.entry(0).setNewCode(2);
    map.entry(2).setNewCode(0);
    // Code 1 is unchanged and left out. The old codes 0|2 pair by position with the new codes 2|0,
    // so one call carries both halves of the swap.
    EXPECT_EQ(reclassifyCode(map, "x[., \"c\"]"), "x[., \"c\"] = reclassify(x[., \"c\"], 0|2, 2|0)");

    CategoryDefinitions odd = CategoryDefinitions::fromEntries({CategoryEntry(1234567.25, 3, "big")});
    odd.entry(0).setNewCode(4);
    EXPECT_EQ(reclassifyCode(odd, "y"), "y = reclassify(y, 1.23457e+06, 4)");
}

TEST(CategoryMaps, LookupsIgnoreCaseAndFollowRebuiltIndexes) {
    CategoryDefinitions map = CategoryDefinitions::fromLabels({{1, "Apple"}, {2, "Pear"}});
    EXPECT_EQ(map.codeForLabel("apple"), 1);
    EXPECT_EQ(map.codeForLabel("PEAR"), 2);
    CategoryDefinitions copy = map;
    copy.moveEntry(0, 1);
    copy.entry(1).setNewCode(9); // Apple, now at position 1
    EXPECT_EQ(copy.codeForLabel("apple"), 2); // the index still names position 0, now Pear
    EXPECT_EQ(copy.displayLabelFor("apple"), "Pear");
    // moveEntry and setNewCode leave the label index alone, so a caller that reorders entries has
    // to rebuild it before looking labels up. Apple then resolves to position 1 and its new code
    // 9.
    copy.rebuildIndexes();
    EXPECT_EQ(copy.codeForLabel("apple"), 9);
    EXPECT_EQ(map.codeForLabel("apple"), 1); // the original is untouched
    EXPECT_TRUE(copy.isModified());
    EXPECT_FALSE(map.isModified());
}

struct LiteralCase {
    QString label;
    const char* literal;
};

TEST(CategoryMaps, LabelsAreEscapedSoTheyNeverCloseTheirLiteral) {
    const LiteralCase cases[] = {
        {"say \"hi\"", "\"say \\\"hi\\\"\""},
        {"back\\slash", "\"back\\\\slash\""},
        {"two\nlines\ttab", "\"two\\nlines\\ttab\""},
        {QString("bell") + QChar(7) + "9", "\"bell\\0079\""},
    };
    for (const LiteralCase& c : cases) EXPECT_EQ(languageStringLiteral(c.label), c.literal);
    const CategoryDefinitions map = CategoryDefinitions::fromLabels({{0, "a\"b"}});
    // The column name goes through the same escaping as the labels.
    EXPECT_EQ(setColLabelsCode(map, "x", "c\"d"), "x = setcollabels(move(x), \"a\\\"b\", seqa(0, 1, 1), \"c\\\"d\")");
}

TEST(FilterConditions, OperationTablesFollowTheirDataFile) {
    const QMap<int, QString>& numeric = numericFilterOperations();
    const QMap<int, QString>& category = categoryFilterOperations();
    const QMap<int, QString>& text = textFilterOperations();
    EXPECT_EQ(numeric.keys(), QList<int>({0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(category.keys(), QList<int>({8, 9, 10, 11, 12, 13, 14, 15}));
    // Text operations share ids 10 to 15 with the category table, while numeric ids stay below 8.
    // The caption "Is Missing" stands under both 6 and 14, so an operation is identified by its id
    // and not by its caption.
    EXPECT_EQ(text.keys(), QList<int>({10, 11, 12, 13, 14, 15}));
    EXPECT_EQ(numeric.value(6), "Is Missing");
    EXPECT_EQ(category.value(14), "Is Missing");
    EXPECT_EQ(category.value(11), "Does Not Contain");
    EXPECT_EQ(numeric.value(5), ">=");
}

TEST(FilterConditions, NewConditionsCompletenessAndSharing) {
    EXPECT_EQ(FilterCondition(COLTYPE_CATEGORY).operation(), FilterOpEquals);
    EXPECT_EQ(FilterCondition(COLTYPE_STRING).operation(), FilterOpEquals);
    EXPECT_EQ(FilterCondition(COLTYPE_DATE).operation(), FilterOpEqual);
    FilterCondition empty(COLTYPE_STRING);
    empty.setOperation(FilterOpIsEmpty);
    EXPECT_TRUE(empty.isComplete());
    FilterCondition contains(COLTYPE_STRING);
    contains.setOperation(FilterOpContains);
    // Contains needs a value and a null string does not count as one, whereas the is-empty
    // operation above is complete with none set.
    contains.setValue(QString());
    EXPECT_FALSE(contains.isComplete());
    FilterCondition copy = contains;
    copy.setValue(QStringLiteral("x"));
    EXPECT_TRUE(copy.isComplete());
    EXPECT_FALSE(contains.isComplete());
    EXPECT_TRUE(contains.enabled());
}

} // namespace
