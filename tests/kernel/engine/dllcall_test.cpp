// dllcallInvoke: every call form from 1 to 100 arguments passes the array's pointers in order as
// integer-class parameters and reads the int result; other counts make no call.
#include <gtest/gtest.h>

#include <cstddef>
#include <utility>

#include "engine/foreignlibcall.h"

namespace {

char cells[100];
int calls = 0;

// A callee of K pointer parameters: 0 when parameter i is &cells[i] for every i, else i + 1.
template <size_t... I>
int checkOrder(decltype((void)I, static_cast<void*>(nullptr))... p) {
    ++calls;
    void* got[] = {p...};
    for (size_t i = 0; i < sizeof...(I); ++i)
        if (got[i] != &cells[i]) return int(i) + 1;
    return -int(sizeof...(I)); // the count, negative: a result read as a signed 32-bit int
}

template <size_t... I>
void* calleeOf(std::index_sequence<I...>) {
    return reinterpret_cast<void*>(&checkOrder<I...>);
}

template <size_t... K>
void checkAll(std::index_sequence<K...>) {
    void* args[101];
    for (int i = 0; i < 100; ++i) args[i] = &cells[i];
    args[100] = nullptr;
    const int results[] = {dllcallInvoke(calleeOf(std::make_index_sequence<K + 1>{}), args, int32_t(K + 1))...};
    for (size_t k = 0; k < sizeof...(K); ++k) EXPECT_EQ(results[k], -int(k + 1)) << "form " << k + 1;
}

TEST(DllcallInvoke, EveryFormPassesItsArgumentsInOrder) {
    checkAll(std::make_index_sequence<100>{});
    EXPECT_EQ(calls, 100);
}

TEST(DllcallInvoke, CountsOutsideTheFormsMakeNoCall) {
    void* args[1] = {nullptr};
    calls = 0;
    void* f = calleeOf(std::make_index_sequence<1>{});
    EXPECT_EQ(dllcallInvoke(f, args, 0), 1);
    EXPECT_EQ(dllcallInvoke(f, args, 101), 1);
    EXPECT_EQ(dllcallInvoke(f, args, -3), 1);
    EXPECT_EQ(calls, 0);
}

} // namespace
