// The spreadsheet connector's loops over cells ask the engine for a stop request: this program
// exports the engine's stop test in its place and raises the request at a chosen poll. The
// workbook fixtures are the loader's (tests/lang/support/data, written by makebooks.py).
// Not the loader's use of the connector (tests/lang/support/loadd_sheet_*.ovs).
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <pthread.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr double SHEETIO_OK = 0;
constexpr double SHEETIO_STOPPED = 7;

int64_t polls = 0;
int64_t stopAtPoll = 0; // 0: never

} // namespace

// The engine's stop test as the connector finds it by name: counts the polls, and asks to stop
// at the chosen one and every one after it, as a pending request would.
extern "C" __attribute__((visibility("default"))) int32_t ORVEX_CheckInterrupt(void*, void*, pthread_t) {
    ++polls;
    return stopAtPoll != 0 && polls >= stopAtPoll ? 1 : 0;
}

namespace {

using SizeCall = int (*)(const char*, const double*, const char*, double*, char*);
using ReadCall = int (*)(const char*, const double*, const char*, const double*, double*, double*, double*, char*);

class SheetioStops : public ::testing::Test {
protected:
    void SetUp() override {
        lib = dlopen(ORVEX_SHEETIO_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(lib, nullptr) << dlerror();
        size = reinterpret_cast<SizeCall>(dlsym(lib, "sheetio_size"));
        read = reinterpret_cast<ReadCall>(dlsym(lib, "sheetio_read"));
        ASSERT_TRUE(size && read);
    }

    // Both calls on the range; the status of the first that fails, else of the read.
    double load(const std::string& file, const char* range, std::vector<double>* numbers) {
        const double sheet = 1;
        double info[5] = {};
        std::vector<char> message(256);
        if (size(file.c_str(), &sheet, range, info, message.data()) != 0) return info[0];
        const double dims[3] = {info[1], info[2], info[3] + 1};
        const size_t cells = size_t(info[1] * info[2]);
        std::vector<double> kinds(cells);
        numbers->assign(cells, -1);
        std::vector<char> texts(static_cast<size_t>(dims[2]));
        double status = -1;
        read(file.c_str(), &sheet, range, dims, &status, kinds.data(), numbers->data(), texts.data());
        return status;
    }

    void* lib = nullptr;
    SizeCall size = nullptr;
    ReadCall read = nullptr;
};

// A range of 16384 x 70 cells over a sheet of three: the read's loop polls many times; a request
// at its first poll, one in its middle or its last ends the call with SHEETIO_STOPPED.
TEST_F(SheetioStops, EveryLoopOverCellsEndsAtTheChosenPoll) {
    const std::string far = std::string(ORVEX_SHEET_DATA) + "/far.xlsx";
    std::vector<double> numbers;
    stopAtPoll = 0;
    polls = 0;
    ASSERT_EQ(load(far, "A1:XFD70", &numbers), SHEETIO_OK);
    EXPECT_EQ(numbers[0], 1);
    EXPECT_EQ(numbers[1], 2);
    const int64_t all = polls;
    ASSERT_GT(all, 10) << "the loop over cells polls as it goes";
    for (const int64_t at : {int64_t(1), int64_t(2), all / 2, all}) {
        polls = 0;
        stopAtPoll = at;
        EXPECT_EQ(load(far, "A1:XFD70", &numbers), SHEETIO_STOPPED) << "poll " << at << " of " << all;
        EXPECT_EQ(polls, at) << "no poll after the stop";
    }
    stopAtPoll = 0;
    const std::string formulas = std::string(ORVEX_SHEET_DATA) + "/formulas.xlsx";
    EXPECT_EQ(load(formulas, "", &numbers), SHEETIO_OK);
}

} // namespace
