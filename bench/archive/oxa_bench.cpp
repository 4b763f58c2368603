// Archive write and read of a 4000x4000 matrix (128,000,000 bytes) against a plain write and read
// of the same bytes through the same file layer. Ratios: oxa time over plain time.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "archive/oxaaccess.h"
#include "archive/oxaread.h"
#include "archive/oxawrite.h"
#include "values/blockalloc.h"
#include "values/valuecell.h"
#include "files/io/fileio.h"

namespace {

constexpr int64_t N = 4000;

std::string tempPath(const char* leaf) {
    const char* t = std::getenv("TMPDIR");
    return std::string(t ? t : "/tmp") + "/" + leaf + std::to_string(getpid());
}

struct Fixture {
    std::vector<double> data = std::vector<double>(size_t(N * N));
    std::string archive = tempPath("bench_oxa_a"), plain = tempPath("bench_oxa_p");
    ValueCell file{};
    Fixture() {
        for (size_t k = 0; k < data.size(); ++k) data[k] = double(k) * 0.5;
        char* s = static_cast<char*>(std::malloc(archive.size() + 8));
        std::memcpy(s, archive.c_str(), archive.size() + 1);
        valSetString(&file, s, archive.size() + 1);
    }
    ~Fixture() {
        std::free(file.data);
        unlink(archive.c_str());
        unlink(plain.c_str());
    }
    ValueCell view() {
        ValueCell v{};
        valSetMatrix(&v, data.data(), N, N);
        v.flags |= VF_STATIC;
        return v;
    }
};

Fixture& fx() {
    static Fixture f;
    return f;
}

void BM_OxaWrite(benchmark::State& st) {
    Fixture& f = fx();
    for (auto _ : st) {
        oxaCreate(&f.file, 1);
        OxaArchive a;
        oxaOpenArchive(&f.file, FILEIO_READWRITE, &a);
        ValueCell v = f.view();
        if (oxaWriteValue(&a, &v, "m") != 0) st.SkipWithError("write failed");
    }
}

void BM_PlainWrite(benchmark::State& st) {
    Fixture& f = fx();
    for (auto _ : st) {
        int fd = fileIoOpenLocked(f.plain.c_str(), FILEIO_CREATE);
        fileIoWrite(fd, f.data.data(), f.data.size() * 8);
        fileIoSync(fd);
        fileIoClose(fd);
    }
}

void BM_OxaRead(benchmark::State& st) {
    Fixture& f = fx();
    oxaCreate(&f.file, 1);
    {
        OxaArchive a;
        oxaOpenArchive(&f.file, FILEIO_READWRITE, &a);
        ValueCell v = f.view();
        oxaWriteValue(&a, &v, "m");
    }
    for (auto _ : st) {
        OxaArchive a;
        oxaOpenArchive(&f.file, FILEIO_READ, &a);
        oxaReadDirectory(&a);
        ArchiveEntry e{};
        oxaEntryAt(&a, 0, &e);
        ValueCell v{};
        if (oxaReadValue(&a, &e, &v) != 0) st.SkipWithError("read failed");
        std::free(v.data);
    }
}

void BM_PlainRead(benchmark::State& st) {
    Fixture& f = fx();
    {
        int fd = fileIoOpenLocked(f.plain.c_str(), FILEIO_CREATE);
        fileIoWrite(fd, f.data.data(), f.data.size() * 8);
        fileIoClose(fd);
    }
    for (auto _ : st) {
        int fd = fileIoOpen(f.plain.c_str(), FILEIO_READ);
        void* buf = valBlockAlloc(f.data.size() * 8); // the allocator the reader uses
        fileIoRead(fd, buf, f.data.size() * 8);
        benchmark::DoNotOptimize(buf);
        std::free(buf);
        fileIoClose(fd);
    }
}

} // namespace

BENCHMARK(BM_OxaWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OxaRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);
