// JSON reading and writing kernels over the metadata registry: the cell texts of the writer, the
// codes and labels of category columns, and dataframes through a write and a read.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "values/valuecell.h"
#include "extdata/jsondump.h"
#include "extdata/jsonparse.h"
#include "files/dataframes/colmetaregistry.h"
#include "files/dataframes/dfrecords.h"
#include "files/dataframes/dfregistry.h"
#include "hashpool/hashtables.h"
#include "state/workspace.h"

namespace {

struct Json : ::testing::Test {
    std::unique_ptr<Workspace> box = std::make_unique<Workspace>();
    Workspace* ws = box.get();
    std::vector<ValueCell> cells;

    void SetUp() override {
        ws->lruCapacity = 8;
        std::strcpy(ws->missingPrint, ".");
        ASSERT_EQ(dfRegistryCreate(ws), 0);
    }
    void TearDown() override {
        for (ValueCell& c : cells) valRelease(ws, &c);
        dfRegistryFree(ws);
    }

    ValueCell& read(const std::string& text, JsonReadMode how = {}, std::vector<std::string> keys = {}) {
        cells.emplace_back();
        EXPECT_EQ(jsonExtractKeys(text, keys, how, ws, &cells.back()), 0) << text;
        return cells.back();
    }
    std::string write(ValueCell& value, int32_t indent = -1) {
        ValueCell out{};
        EXPECT_EQ(jsonDumpValue(ws, &value, &out, indent), 0);
        std::string s(static_cast<const char*>(out.data));
        valRelease(ws, &out);
        return s;
    }
    // code -> label of a column.
    std::map<int32_t, std::string> labels(ValueCell& df, int64_t j) {
        std::map<int32_t, std::string> out;
        const ColumnMetadata* r = dfCellRecord(ws, &df, j);
        int32_t* codes;
        const char** texts;
        int64_t n;
        if (!r || !r->labels || tbbIntStrHashPairs(r->labels->map, &codes, &texts, &n)) return out;
        for (int64_t k = 0; k < n; ++k) out[codes[k]] = texts[k];
        free(codes);
        free(texts);
        return out;
    }
    std::vector<double> column(const ValueCell& df, int64_t j) {
        std::vector<double> out;
        for (int64_t i = 0; i < df.rows; ++i) out.push_back(static_cast<const double*>(df.data)[i * df.cols + j]);
        return out;
    }
};

TEST(JsonParseText, OnlyValidJsonAfterABracketIsEmbedded) {
    struct Case {
        const char* text;
        const char* dumped;
    } cases[] = {
        {"[1,2]", "[1,2]"}, {"{\"k\":null}", "{\"k\":null}"}, {"{bad", "\"{bad\""},
        {"[1] trailing", "\"[1] trailing\""}, {"42", "\"42\""}, {"", "\"\""}, {" [1]", "\" [1]\""},
    };
    for (const Case& c : cases) {
        nlohmann::json v;
        jsonParseText(v, c.text);
        EXPECT_EQ(jsonSerialize(v, -1), c.dumped) << c.text;
    }
}

// Every label has its own code, and each cell's code names the text it came from.
TEST_F(Json, StringsAndNestedValuesNeverShareACode) {
    ValueCell& df = read(R"([{"v":"b"},{"v":[1]},{"v":"a"},{"v":{"k":0}},{"v":[1]},{"v":"b"}])");
    ASSERT_TRUE(valIsDataframe(&df));
    EXPECT_EQ(dfCellRecord(ws, &df, 0)->kind, DF_KIND_CATEGORY);
    const auto lab = labels(df, 0);
    const std::map<int32_t, std::string> want = {{0, "a"}, {1, "b"}, {2, "[1]"}, {3, "{\"k\":0}"}};
    EXPECT_EQ(lab, want);
    const std::vector<std::string> rows = {"b", "[1]", "a", "{\"k\":0}", "[1]", "b"};
    const std::vector<double> codes = column(df, 0);
    for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(lab.at(int32_t(codes[i])), rows[i]) << "row " << i;
}

TEST_F(Json, NestedValuesAloneKeepTheirRowCodes) {
    ValueCell& df = read(R"([[1, [2]], [3, {"a":1}]])");
    EXPECT_EQ(column(df, 1), (std::vector<double>{0, 1}));
    EXPECT_EQ(labels(df, 1), (std::map<int32_t, std::string>{{0, "[2]"}, {1, "{\"a\":1}"}}));
}

TEST_F(Json, RowsAreCutOrPaddedToTheFirstRow) {
    ValueCell& df = read(R"([{"a":1,"b":2},{"b":3,"c":9},{"a":4}])");
    ASSERT_EQ(df.cols, 2);
    const std::vector<double> a = column(df, 0), b = column(df, 1);
    EXPECT_EQ(a[0], 1);
    EXPECT_TRUE(std::isnan(a[1]));
    EXPECT_EQ(a[2], 4);
    EXPECT_EQ(b[1], 3);
    EXPECT_TRUE(std::isnan(b[2]));
}

// A dataframe read from JSON writes back the same document: names, kinds, labels and missing values.
TEST_F(Json, DataframesRoundTrip) {
    const char* docs[] = {
        R"([{"id":1.0,"name":"x","price":2.5},{"id":2.0,"name":"y","price":"."},{"id":3.0,"name":"x","price":4.0}])",
        R"({"a":1.0,"b":"text"})",
        R"({"only":[3.0,1.0,2.0]})",
        R"([{"k":1.0,"v":"b"},{"k":2.0,"v":[1]},{"k":3.0,"v":"a"}])",
    };
    for (const char* doc : docs) {
        ValueCell& df = read(doc);
        ASSERT_TRUE(valIsDataframe(&df)) << doc;
        EXPECT_EQ(write(df), doc);
    }
}

TEST_F(Json, NumericKeysAndModes) {
    StrIntHash* keys = tbbGenericStrIntHashCreate();
    ASSERT_EQ(tbbGenericStrIntHashInsert(keys, "price", 1), 0);
    ValueCell& df = read(R"([{"price":"1.5","id":"a"},{"price":"2x","id":"b"},{"price":"abc","id":"a"}])",
                         {JSON_MODE_NONE, keys});
    EXPECT_EQ(dfCellRecord(ws, &df, 1)->kind, DF_KIND_NUMBER);
    const std::vector<double> price = column(df, 1);
    EXPECT_EQ(price[0], 1.5);
    EXPECT_EQ(price[1], 2.0); // the leading number; the rest is ignored
    EXPECT_TRUE(std::isnan(price[2]));
    tbbGenericStrIntHashFree(keys);

    ValueCell& one = read(R"(["12.5","abc","1e999"])", {JSON_MODE_NUMBERS, nullptr});
    const std::vector<double> n = column(one, 0);
    EXPECT_EQ(n[0], 12.5);
    EXPECT_TRUE(std::isnan(n[1]));
    EXPECT_TRUE(std::isnan(n[2])); // out of the range of a double
}

TEST_F(Json, KeyPathFailuresCarryTheKey) {
    for (const char* text : {R"({"a":{"b":1}})", R"([1,2])"}) {
        ValueCell out{};
        EXPECT_EQ(jsonExtractKeys(text, {"a", "zz"}, {}, ws, &out), ERR_JSON_PARSE_ERROR);
        const std::string message(static_cast<const char*>(out.data));
        EXPECT_EQ(message, std::string(text[0] == '[' ? "failed to find requested key: 'a'"
                                                       : "failed to find requested key: 'zz'"));
        valRelease(ws, &out);
    }
}

} // namespace
