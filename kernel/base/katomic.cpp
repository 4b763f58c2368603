// Spin-loop atomic counters on plain 32-bit integers (the column-metadata reference counts).
// Not a lock; the counters are the one piece of shared state here that several threads change.
#include "base/katomic.h"

#include <atomic>

static inline void katomicPause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

// Wrapping arithmetic: a counter that overflows wraps as the 32-bit word does, without undefined behaviour.
static int32_t katomicChange(int32_t* counter, uint32_t delta) {
    std::atomic_ref<int32_t> ref(*counter);
    int32_t seen = ref.load(std::memory_order_relaxed);
    for (;;) {
        int32_t next = int32_t(uint32_t(seen) + delta);
        if (ref.compare_exchange_weak(seen, next, std::memory_order_acq_rel, std::memory_order_relaxed)) return seen;
        katomicPause(); // seen now holds the value another thread wrote
    }
}

int32_t atomicAddInt(int32_t* counter, int32_t amount) { return katomicChange(counter, uint32_t(amount)); }

int32_t atomicSubInt(int32_t* counter, int32_t amount) { return katomicChange(counter, 0u - uint32_t(amount)); }
