// Text written to a stream with every line feed as CR LF; a CR already before the LF is kept single.
#include "output/crlfwrite.h"

#include <cstring>

bool writeCrlf(FILE* fp, const char* text) {
    const char* p = text;
    while (*p) {
        const char* nl = strchr(p, '\n');
        size_t n = nl ? size_t(nl - p) : strlen(p);
        bool hasCr = nl && n > 0 && p[n - 1] == '\r';
        if (n && fwrite(p, 1, n, fp) != n) return false;
        if (!nl) break;
        if (!hasCr && fputc('\r', fp) == EOF) return false;
        if (fputc('\n', fp) == EOF) return false;
        p = nl + 1;
    }
    return fflush(fp) == 0;
}
