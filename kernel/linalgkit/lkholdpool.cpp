// The hold on OpenBLAS's worker threads at load: in the program's pre-initialiser, so linked into
// every program that links the kernel as an object of its own, never into a library (a shared
// library has no pre-initialiser). Not the thread counts (lkthreads.cpp).
#include <cstring>

#include <unistd.h> // environ

#include "linalgkit/lkopenblas.h"

bool lkPoolHeld = false;

namespace {
// OpenBLAS starts its worker threads when it is loaded, as many as OPENBLAS_NUM_THREADS says (all
// processors without it), and their idle wait spins. The executable's pre-initialiser runs before
// any library's, but before the C library's too, so the environment cannot grow yet: it lends one
// slot of the start-up environment array (which the C library adopts as it is) to a count of 1,
// so that no worker starts at load; the executable's first constructor gives the slot back, and
// the first call that applies the real count starts the workers. Only a variable that no library
// reads at load is lent; without one, or with a count of the user's, OpenBLAS starts as usual.
char lkHoldText[] = "OPENBLAS_NUM_THREADS=1";
constexpr const char* LK_COUNT_PREFIX = "OPENBLAS_NUM_THREADS=";
constexpr const char* LK_LENDABLE[] = {"_=", "OLDPWD=", "SHLVL="}; // shell bookkeeping
char** lkLentSlot = nullptr; // the slot lent, null once given back or when none was
char* lkLentEntry = nullptr; // what it held

bool lkStartsWith(const char* s, const char* prefix) { return std::strncmp(s, prefix, std::strlen(prefix)) == 0; }

void lkHoldPool(int, char**, char** envp) {
    if (!envp) return;
    for (char** e = envp; *e; ++e)
        if (lkStartsWith(*e, LK_COUNT_PREFIX)) return; // the user's count
    for (const char* name : LK_LENDABLE)
        for (char** e = envp; *e; ++e)
            if (lkStartsWith(*e, name)) {
                lkLentSlot = e;
                lkLentEntry = *e;
                *e = lkHoldText;
                lkPoolHeld = true;
                return;
            }
}
[[gnu::section(".preinit_array"), gnu::used]] void (*const lkHoldPoolAtLoad)(int, char**, char**) = lkHoldPool;

// The lent slot back, in the start-up array and in the environment (a copy once a library set a variable).
[[gnu::constructor(101)]] void lkReturnSlot() {
    if (!lkLentSlot) return;
    if (*lkLentSlot == lkHoldText) *lkLentSlot = lkLentEntry;
    for (char** e = environ; e && *e; ++e)
        if (*e == lkHoldText) *e = lkLentEntry;
    lkLentSlot = nullptr;
}
} // namespace
