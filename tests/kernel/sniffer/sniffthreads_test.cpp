// Sniffing from several threads at once gives what sniffing one at a time gives. The threads
// are the first users of the shared tables in this process, so they also race to build them.
#include <gtest/gtest.h>

#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "cells.h"
#include "hashpool/hashtables.h"
#include "sniffer/columndetect.h"
#include "sniffer/dateformats.h"
#include "sniffer/sniffentry.h"
#include "sniffertestfiles.h"

namespace {

// The start latch counts THREADS as well, so with fewer threads than this it would never open.
constexpr int THREADS = 8;
constexpr int ROUNDS = 20;

// Everything one round sniffs, flattened to text for comparison.
std::string sniffRound(const std::vector<std::string>& paths, const std::vector<std::string>& texts,
                       const SniffTable& table, const ValueCell& cells) {
    std::string out;
    // Characters go in as numbers, so an unprintable or zero one still shows in the comparison.
    auto dialect = [&out](const CSVDialect& d) {
        out += std::to_string(int(d.delimiter)) + "/" + std::to_string(int(d.quoteChar)) + "/" +
               std::to_string(d.doubleQuote) + "/" + std::to_string(d.skipInitialSpace) + "/" +
               std::to_string(d.skippedLines) + ";";
    };
    for (const std::string& p : paths) dialect(sniffDialectOfFile(p.c_str(), 200));
    for (const std::string& t : texts) dialect(sniffDialectOfText(t.c_str()));
    for (const std::string& t : texts) out += dateFormatOf(t) + ";";
    const ImportHeaderColumnInfo info = analyzeColumns(table, "NA", 1);
    out += std::to_string(info.startRow()) + "/" + std::to_string(info.hasHeader()) + ";";
    for (int32_t t : info.columnTypes()) out += std::to_string(t) + ",";
    // The format found under key 2 is copied into out before freeSniffDataResult releases the
    // table it came from.
    SniffDataResult r = sniffColumnsOfValue(&cells, ".", 1);
    out += std::to_string(r.columnCount) + ":";
    if (const char* f = tbbIntStrHashValue(r.dateFormats, 2)) out += f;
    freeSniffDataResult(&r);
    return out;
}

} // namespace

TEST(SniffThreads, ConcurrentResultsEqualSequentialOnes) {
    SnifferFiles files;
    // The last path is never written, so each round also sniffs a file that does not exist.
    const std::vector<std::string> paths = {
        files.write("a.csv", "a,b,c\n1,2,3\n4,5,6\n"),
        files.write("b.csv", "\n\nx; \"a\"; y\nz; \"b\"; w\n"),
        files.write("c.csv", "x,\"he said \"\"hi\"\"\",y\nz,\"w\",v\n"),
        files.dir() + "/missing.csv",
    };
    const std::vector<std::string> texts = {"'a'|'b'\n'c'|'d'\n", "2020-01-31", "31 JANUARY 2020",
                                            "\"q\"(\"r\"\n", "2020-01-31T10:20:30.5Z", "\xff\xfe\xfd"};
    SniffTable table{{"day", "n", "group"}};
    // The day stays between 10 and 29, so each date has two digits and exists: i = 20 gives
    // 2020-01-10.
    for (int i = 1; i < 60; ++i)
        table.push_back({"2020-01-" + std::to_string(10 + i % 20), std::to_string(i), "g" + std::to_string(i % 4)});
    ValueCell cells = stringArrayCell(3, 2, {"id", "date", "1", "2020-01-31", "2", "2020-02-29"});

    // Sized before the threads start and never resized, so they write without a lock: round 5 of
    // thread 2 goes to slot 2 * 20 + 5 = 45.
    std::vector<std::string> results(THREADS * ROUNDS);
    std::latch start(THREADS);
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t)
        threads.emplace_back([&, t] {
            // Holds each thread back until the last has started, so that the first rounds overlap.
            start.arrive_and_wait();
            for (int r = 0; r < ROUNDS; ++r) results[size_t(t * ROUNDS + r)] = sniffRound(paths, texts, table, cells);
        });
    for (std::thread& th : threads) th.join();

    // Must stay after the joins: run earlier, it would build the shared tables before the threads
    // could race for them.
    const std::string alone = sniffRound(paths, texts, table, cells);
    // Rules out that the rounds agree only because none of them found a date format.
    EXPECT_NE(alone.find("%Y-%m-%d"), std::string::npos);
    for (const std::string& r : results) EXPECT_EQ(r, alone);
    freeCell(cells);
}
