// Reading and writing globals through the interface: round trips of every kind, copied and taken,
// empty values, clearing reads, kinds, scalars, refusals and copies between workspaces.
#include <thread>

#include "progs_fixture.h"
#include "base/errortable.h"

namespace {

using Globals = HostWorkspace;

double* heap(std::initializer_list<double> v) {
    auto* d = static_cast<double*>(malloc(v.size() * sizeof(double)));
    std::copy(v.begin(), v.end(), d);
    return d;
}

std::vector<double> doubles(const double* d, size_t n) { return std::vector<double>(d, d + n); }

} // namespace

TEST_F(Globals, MatricesRoundTripCopiedAndTaken) {
    double d[6] = {1, 2, 3, 4, 5, 6};
    ApiMatrix_s m{d, 2, 3, 0, 0};
    ASSERT_EQ(ORVEX_PutMatrix(wh, &m, "a"), 0);
    d[0] = 100; // the global has its own copy
    ApiMatrix_s* back = ORVEX_GetMatrix(wh, "a");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->rows, 2);
    EXPECT_EQ(back->cols, 3);
    EXPECT_EQ(back->freeable, 1);
    EXPECT_EQ(doubles(back->data, 6), std::vector<double>({1, 2, 3, 4, 5, 6}));

    // Handing the record back: the global takes the block, the record is gone.
    ASSERT_EQ(ORVEX_PutFreeableMatrix(wh, back, "b"), 0);
    ApiMatrix_s* b = ORVEX_GetMatrix(wh, "b");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(doubles(b->data, 6), std::vector<double>({1, 2, 3, 4, 5, 6}));
    ORVEX_ReleaseMatrix(b);

    // A taken view (freeable 0) is copied; the host keeps and frees its own data.
    double* own = heap({7, 8});
    ApiMatrix_s* view = ORVEX_ViewMatrix(1, 2, own);
    ASSERT_EQ(ORVEX_PutFreeableMatrix(wh, view, "c"), 0);
    own[0] = -1;
    ApiMatrix_s* c = ORVEX_GetMatrix(wh, "c");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->data[0], 7.0);
    ORVEX_ReleaseMatrix(c);
    free(own);

    // A complex matrix: real parts, then imaginary parts.
    double z[4] = {1, 2, 10, 20};
    ApiMatrix_s zm{z, 1, 2, 1, 0};
    ASSERT_EQ(ORVEX_PutMatrix(wh, &zm, "z"), 0);
    ApiMatrix_s* zb = ORVEX_GetMatrix(wh, "z");
    ASSERT_NE(zb, nullptr);
    EXPECT_EQ(zb->complex, 1);
    EXPECT_EQ(doubles(zb->data, 4), std::vector<double>({1, 2, 10, 20}));
    ORVEX_ReleaseMatrix(zb);
    double out = 0;
    EXPECT_EQ(ORVEX_GetDouble(wh, &out, "z"), 41);
    EXPECT_EQ(ORVEX_GetDouble(wh, &out, "a"), 41);
}

TEST_F(Globals, OnlyARealEmptyMatrixIsEmpty) {
    ApiMatrix_s none{nullptr, 0, 0, 0, 0};
    ASSERT_EQ(ORVEX_PutMatrix(wh, &none, "e"), 0);
    ApiMatrix_s* e = ORVEX_GetMatrix(wh, "e");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->rows, 0);
    EXPECT_EQ(e->cols, 0);
    EXPECT_EQ(e->data, nullptr);
    EXPECT_EQ(e->freeable, 0);
    ORVEX_ReleaseMatrix(e);

    // A matrix whose first element happens to be the empty placeholder keeps its data and shape.
    double d[6] = {emptyPlaceholder(), 2, 3, 4, 5, 6};
    ApiMatrix_s m{d, 3, 2, 0, 0};
    ASSERT_EQ(ORVEX_PutMatrix(wh, &m, "p"), 0);
    ApiMatrix_s* p = ORVEX_GetMatrix(wh, "p");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->rows, 3);
    EXPECT_EQ(p->cols, 2);
    EXPECT_EQ(p->data[5], 6.0);
    ORVEX_ReleaseMatrix(p);
}

TEST_F(Globals, ArraysRoundTripWithOrdersAndImaginaryParts) {
    std::vector<double> block = {2, 3, 4};
    for (int i = 0; i < 48; ++i) block.push_back(i);
    ApiArray_s a{block.data(), 3, 24, 1, 0};
    ASSERT_EQ(ORVEX_PutArray(wh, &a, "n"), 0);
    EXPECT_EQ(ORVEX_GetSymbolType(wh, "n"), 17);
    ApiArray_s* back = ORVEX_GetArray(wh, "n");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->dims, 3);
    EXPECT_EQ(back->elements, 24);
    EXPECT_EQ(back->complex, 1);
    EXPECT_EQ(doubles(back->data, 51), block);
    ASSERT_EQ(ORVEX_PutFreeableArray(wh, back, "n2"), 0);

    // Taken over by the engine from a block the host made.
    double* own = heap({2, 3, 1, 2, 3, 4, 5, 6});
    ASSERT_EQ(ORVEX_AssignFreeableArray(wh, 2, 0, own, "n3"), 0);
    ApiArray_s* n3 = ORVEX_GetArrayAndClear(wh, "n3");
    ASSERT_NE(n3, nullptr);
    EXPECT_EQ(n3->data, own); // the block itself is handed back
    EXPECT_EQ(n3->elements, 6);
    ORVEX_ReleaseArray(n3);
    ApiArray_s* cleared = ORVEX_GetArray(wh, "n3");
    ASSERT_NE(cleared, nullptr);
    EXPECT_EQ(cleared->dims, 1);
    EXPECT_EQ(doubles(cleared->data, 2), std::vector<double>({1, 0}));
    ORVEX_ReleaseArray(cleared);

    ApiArray_s none{nullptr, 0, 0, 0, 0};
    ASSERT_EQ(ORVEX_PutArray(wh, &none, "ne"), 0);
    ApiArray_s* ne = ORVEX_GetArray(wh, "ne");
    ASSERT_NE(ne, nullptr);
    EXPECT_EQ(ne->dims, 0);
    EXPECT_EQ(ne->data, nullptr);
    ORVEX_ReleaseArray(ne);
    EXPECT_EQ(ORVEX_GetArray(wh, "nothere"), nullptr);
    EXPECT_EQ(ORVEX_GetError(), ERR_SYMBOL_NOT_FOUND);
}

TEST_F(Globals, StringsAndStringArraysRoundTrip) {
    ApiString_s s{const_cast<char*>("abc"), 4, 0};
    ASSERT_EQ(ORVEX_PutString(wh, &s, "s"), 0);
    EXPECT_EQ(ORVEX_GetSymbolType(wh, "s"), 13);
    ApiString_s* back = ORVEX_GetString(wh, "s");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->length, 4);
    EXPECT_STREQ(back->data, "abc");
    ASSERT_EQ(ORVEX_PutFreeableString(wh, back, "s2"), 0);
    ApiStringArray_s* one = ORVEX_GetStringArray(wh, "s2"); // a string read as a 1x1 string array
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->size, 3);
    EXPECT_EQ(one->tableBytes, 16);
    const auto* pair = static_cast<const uint64_t*>(one->data);
    EXPECT_EQ(pair[0], 0u);
    EXPECT_EQ(pair[1], 4u);
    EXPECT_STREQ(static_cast<const char*>(one->data) + 16, "abc");

    char* texts[] = {const_cast<char*>("x = 7"), const_cast<char*>("b"), const_cast<char*>("cc"),
                     const_cast<char*>("d")};
    ApiStringArray_s* sa = ORVEX_MakeStringArray(2, 2, texts);
    ASSERT_EQ(ORVEX_PutStringArray(wh, sa, "sa"), 0);
    EXPECT_EQ(ORVEX_GetSymbolType(wh, "sa"), 15);
    ApiStringArray_s* sb = ORVEX_GetStringArray(wh, "sa");
    ASSERT_NE(sb, nullptr);
    EXPECT_EQ(sb->rows, 2);
    EXPECT_EQ(sb->cols, 2);
    EXPECT_EQ(sb->size, sa->size);
    EXPECT_EQ(memcmp(sb->data, sa->data, size_t(16 * 4 + 11)), 0);
    ASSERT_EQ(ORVEX_PutFreeableStringArray(wh, sb, "sc"), 0);
    ORVEX_ReleaseStringArray(sa);
    ORVEX_ReleaseStringArray(one);
    EXPECT_EQ(ORVEX_GetString(wh, "sa"), nullptr); // more than one element
    EXPECT_EQ(ORVEX_GetError(), ERR_TYPE_MISMATCH);
    ApiString_s* first = ORVEX_GetString(wh, "s2") ;
    ASSERT_NE(first, nullptr);
    ORVEX_ReleaseString(first);
    EXPECT_EQ(ORVEX_GetStringArray(wh, "nothere"), nullptr);
}

TEST_F(Globals, ScalarsKindsAndClearingReads) {
    double d[9] = {};
    ApiMatrix_s m{d, 3, 3, 0, 0};
    ASSERT_EQ(ORVEX_PutMatrix(wh, &m, "q"), 0);
    ASSERT_EQ(ORVEX_PutDouble(wh, 2.5, "q"), 0); // the matrix's block is released
    EXPECT_EQ(ORVEX_GetSymbolType(wh, "q"), 6);
    EXPECT_EQ(global("Q"), 2.5);
    ApiMatrixInfo_s info{};
    ASSERT_EQ(ORVEX_GetMatrixInfo(wh, &info, "q"), 0);
    EXPECT_EQ(info.rows, 1);
    EXPECT_EQ(*info.data, 2.5);
    ApiMatrix_s* sq = ORVEX_GetMatrixAndClear(wh, "q");
    ASSERT_NE(sq, nullptr);
    EXPECT_EQ(sq->data[0], 2.5);
    ORVEX_ReleaseMatrix(sq);
    EXPECT_EQ(global("q"), 0.0);

    ASSERT_EQ(ORVEX_PutMatrix(wh, &m, "r"), 0);
    ApiMatrix_s* r = ORVEX_GetMatrixAndClear(wh, "r");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->rows, 3);
    ORVEX_ReleaseMatrix(r);
    EXPECT_EQ(global("r"), 0.0); // a 1x1 zero now

    EXPECT_EQ(ORVEX_GetSymbolType(wh, "nothere"), 0);
    std::string name32(32, 'k'), name33(33, 'k');
    EXPECT_EQ(ORVEX_PutDouble(wh, 1, name32.c_str()), 0);
    EXPECT_EQ(ORVEX_GetSymbolType(wh, name33.c_str()), -1);
    EXPECT_EQ(ORVEX_GetError(), ERR_SYMBOL_TOO_LONG);
    EXPECT_EQ(ORVEX_PutDouble(wh, 1, name33.c_str()), 91);
    ApiString_s s{const_cast<char*>("t"), 2, 0};
    ASSERT_EQ(ORVEX_PutString(wh, &s, "t"), 0);
    EXPECT_EQ(ORVEX_GetMatrix(wh, "t"), nullptr);
    EXPECT_EQ(ORVEX_GetError(), ERR_TYPE_MISMATCH);
    double out = 0;
    EXPECT_EQ(ORVEX_GetDouble(wh, &out, "t"), 71);
    EXPECT_EQ(ORVEX_GetDouble(nullptr, &out, "t"), 495);
}

TEST_F(Globals, RefusedRecordsChangeNothing) {
    ApiMatrix_s bad{nullptr, -2, 2, 0, 1};
    EXPECT_EQ(ORVEX_PutFreeableMatrix(wh, &bad, "bad"), 94); // the record is still the host's
    EXPECT_EQ(ORVEX_GetSymbolType(wh, "bad"), 0);
    EXPECT_EQ(ORVEX_PutMatrix(wh, nullptr, "bad"), 471);
    uint64_t pairs[2] = {8, 100};
    ApiStringArray_s sa{pairs, 1, 1, 2, 16, 0};
    EXPECT_EQ(ORVEX_PutStringArray(wh, &sa, "bad"), 94);
    EXPECT_EQ(ORVEX_GetSymbolType(wh, "bad"), 0);
}

TEST_F(Globals, CopiesBetweenAndWithinWorkspaces) {
    WorkspaceHandle* other = ORVEX_CreateWorkspace("other");
    ASSERT_NE(other, nullptr);
    ASSERT_EQ(ORVEX_PutDouble(wh, 4, "x"), 0);
    std::vector<double> block = {2, 3, 4};
    for (int i = 0; i < 48; ++i) block.push_back(i * 0.5);
    ApiArray_s a{block.data(), 3, 24, 1, 0};
    ASSERT_EQ(ORVEX_PutArray(wh, &a, "arr"), 0);
    char* texts[] = {const_cast<char*>("p"), const_cast<char*>("qq")};
    ApiStringArray_s* sa = ORVEX_MakeStringArray(1, 2, texts);
    ASSERT_EQ(ORVEX_PutFreeableStringArray(wh, sa, "sa"), 0); // takes the record and its block
    ApiMatrix_s none{nullptr, 0, 0, 0, 0};
    ASSERT_EQ(ORVEX_PutMatrix(wh, &none, "e"), 0);

    EXPECT_EQ(ORVEX_CopyGlobal(other, "y", wh, "x"), 0);
    ApiMatrix_s* y = ORVEX_GetMatrix(other, "y");
    ASSERT_NE(y, nullptr);
    EXPECT_EQ(y->rows * y->cols, 1);
    EXPECT_EQ(y->data[0], 4.0);
    ORVEX_ReleaseMatrix(y);
    ASSERT_EQ(ORVEX_CopyGlobal(other, "arr", wh, "arr"), 0);
    ApiArray_s* arr = ORVEX_GetArray(other, "arr");
    ASSERT_NE(arr, nullptr);
    EXPECT_EQ(doubles(arr->data, 51), block);
    ORVEX_ReleaseArray(arr);
    ASSERT_EQ(ORVEX_CopyGlobal(other, "sa", wh, "sa"), 0);
    ApiStringArray_s* s1 = ORVEX_GetStringArray(wh, "sa");
    ApiStringArray_s* s2 = ORVEX_GetStringArray(other, "sa");
    ASSERT_TRUE(s1 && s2);
    EXPECT_EQ(s1->size, s2->size);
    EXPECT_EQ(memcmp(s1->data, s2->data, 32 + 5), 0);
    ORVEX_ReleaseStringArray(s1);
    ORVEX_ReleaseStringArray(s2);
    ASSERT_EQ(ORVEX_CopyGlobal(other, "e", wh, "e"), 0);
    ApiMatrix_s* e = ORVEX_GetMatrix(other, "e");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->rows, 0); // an empty matrix arrives empty
    ORVEX_ReleaseMatrix(e);

    EXPECT_EQ(ORVEX_CopyGlobal(wh, "X", wh, "x"), 0); // the same name: nothing to do
    EXPECT_EQ(ORVEX_CopyGlobal(wh, "x2", wh, "x"), 0);
    EXPECT_EQ(global("x2"), 4.0);
    EXPECT_EQ(ORVEX_CopyGlobal(other, "z", wh, "nothere"), 470);
    std::string longName(33, 'n');
    EXPECT_EQ(ORVEX_CopyGlobal(other, "z", wh, longName.c_str()), 91);

    // Opposite copies at the same time between the same two workspaces finish.
    std::thread t1([&] {
        for (int i = 0; i < 200; ++i) ORVEX_CopyGlobal(other, "c1", wh, "x");
    });
    std::thread t2([&] {
        for (int i = 0; i < 200; ++i) ORVEX_CopyGlobal(wh, "c2", other, "y");
    });
    t1.join();
    t2.join();
    EXPECT_EQ(global("c2"), 4.0);
    ORVEX_FreeWorkspace(other);
}

TEST_F(Globals, DeletesMatchingGlobalsOfEveryKindWithoutAsking) {
    ASSERT_EQ(ORVEX_PutDouble(wh, 1, "keep"), 0);
    ASSERT_EQ(ORVEX_PutDouble(wh, 2, "x1"), 0);
    ApiString_s text{const_cast<char*>("t"), 2, 0};
    ASSERT_EQ(ORVEX_PutString(wh, &text, "x2"), 0);
    EXPECT_EQ(ORVEX_DeleteGlobals(wh, "X1"), 1); // letter case ignored
    EXPECT_EQ(ORVEX_GetSymbolType(wh, "x1"), 0);
    EXPECT_EQ(ORVEX_DeleteGlobals(wh, "x*"), 1);
    EXPECT_EQ(ORVEX_GetSymbolType(wh, "x2"), 0);
    EXPECT_EQ(ORVEX_DeleteGlobals(wh, "nothere"), 0);
    EXPECT_EQ(global("keep"), 1.0);
    EXPECT_EQ(ORVEX_DeleteGlobals(wh, nullptr), -1);
    EXPECT_EQ(ORVEX_DeleteGlobals(nullptr, "keep"), -1);
    EXPECT_EQ(ORVEX_GetError(), 495);
}
