// The memory this process may have: the machine's pages and the address-space limit.
#include "base/memlimit.h"

#include <sys/resource.h>
#include <unistd.h>

uint64_t memProcessMost() {
    uint64_t most = UINT64_MAX;
    const long pages = sysconf(_SC_PHYS_PAGES), page = sysconf(_SC_PAGE_SIZE);
    if (pages > 0 && page > 0) most = uint64_t(pages) * uint64_t(page);
    struct rlimit lim{};
    if (getrlimit(RLIMIT_AS, &lim) == 0 && lim.rlim_cur != RLIM_INFINITY && uint64_t(lim.rlim_cur) < most)
        most = uint64_t(lim.rlim_cur);
    return most;
}
