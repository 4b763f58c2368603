// The address sanitizer's bounds on a reader program's memory, in place of the address-space
// limit (readerchild.h). Linked into the reader programs only: a program that runs a reader's
// code in a child of its own keeps its own sanitizer options.
#include "readerchild.h"

#ifdef READER_ASAN
#define READER_TEXT(x) #x
#define READER_NUMBER(x) READER_TEXT(x)
extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options() {
    return "hard_rss_limit_mb=" READER_NUMBER(READER_MEMORY_MB) ":max_allocation_size_mb=" READER_NUMBER(
        READER_MEMORY_MB);
}
#endif
