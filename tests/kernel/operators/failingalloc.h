// A replaced allocator for the failing-allocation tests: while `counting` is on, the failAt-th
// allocation fails, and `live` counts the blocks allocated minus the blocks freed. Include it from one
// file of a test executable only (it defines malloc and free). Under the address or thread sanitizer,
// which owns malloc, ORVEX_MALLOC_HOOK is 0 and nothing is replaced.
#pragma once

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ORVEX_MALLOC_HOOK 0 // the sanitizer owns malloc
#else
#define ORVEX_MALLOC_HOOK 1
extern "C" void* __libc_malloc(size_t n);
extern "C" void* __libc_calloc(size_t n, size_t s);
extern "C" void* __libc_realloc(void* p, size_t n);
extern "C" void __libc_free(void* p);
namespace {
// The test thread is the only one allocating while a window is open.
bool counting = false;
long failAt = 0; // the failAt-th allocation of the window fails (0: none)
long calls = 0;  // allocations of the window
long live = 0;   // blocks allocated minus blocks freed in the window
bool failNow() {
    if (!counting) return false;
    return ++calls == failAt;
}
} // namespace
extern "C" void* malloc(size_t n) {
    if (failNow()) return nullptr;
    void* p = __libc_malloc(n);
    if (p && counting) ++live;
    return p;
}
extern "C" void* calloc(size_t n, size_t s) {
    if (failNow()) return nullptr;
    void* p = __libc_calloc(n, s);
    if (p && counting) ++live;
    return p;
}
extern "C" void* realloc(void* q, size_t n) {
    if (failNow()) return nullptr;
    void* p = __libc_realloc(q, n);
    if (p && !q && counting) ++live;
    return p;
}
extern "C" void free(void* p) {
    if (p && counting) --live;
    __libc_free(p);
}
#endif
