// The header line's fields against the rows'.
#include "delimtext/delimheader.h"

int64_t delimHeaderFit(const int64_t* fields, int64_t n, int64_t want) {
    if (n < 2 || fields[0] == want) return 0;
    for (int64_t k = 1; k < n; ++k)
        if (fields[k] != want) return 0;
    const int64_t d = fields[0] - want;
    return d == -1 || d > 0 ? d : 0;
}
