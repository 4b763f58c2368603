#include "values/blockalloc.h"

#include <cstdint>
#include <cstdlib>
#include <mutex>

#include <malloc.h>
#include <sys/mman.h>

namespace {
// Blocks below this come from the heap and are reused after free; glibc's own sliding threshold
// stops at 32 MiB, below a 4000 x 4000 matrix.
constexpr int MMAP_THRESHOLD = 256 << 20;
// Free memory at the top of the heap kept for reuse before it is given back to the system.
constexpr int TRIM_THRESHOLD = 512 << 20;
// Blocks from this size on are advised for transparent huge pages (2 MiB pages).
constexpr size_t HUGE_ADVICE_BYTES = size_t(8) << 20;
constexpr uintptr_t HUGE_PAGE = uintptr_t(2) << 20;

std::once_flag tuned;
} // namespace

void memManagerInit() {
    std::call_once(tuned, [] {
        mallopt(M_MMAP_THRESHOLD, MMAP_THRESHOLD);
        mallopt(M_TRIM_THRESHOLD, TRIM_THRESHOLD);
    });
}

void* valBlockAlloc(size_t bytes) {
    void* p = std::malloc(bytes ? bytes : 1);
#ifdef MADV_HUGEPAGE
    if (p && bytes >= HUGE_ADVICE_BYTES) {
        const uintptr_t a = (reinterpret_cast<uintptr_t>(p) + HUGE_PAGE - 1) & ~(HUGE_PAGE - 1);
        const uintptr_t e = (reinterpret_cast<uintptr_t>(p) + bytes) & ~(HUGE_PAGE - 1);
        if (e > a) madvise(reinterpret_cast<void*>(a), e - a, MADV_HUGEPAGE); // advice only
    }
#endif
    return p;
}
