// A small foreign library for the tests of the foreign-library table and of dllcall: every
// function takes its arguments by address. Built twice; the copy named "other" answers 2 in dlt_which.
#include <cstdint>
#include <cstring>
#include <dlfcn.h>

#define DLT_EXPORT extern "C" __attribute__((visibility("default")))

DLT_EXPORT int dlibtest_answer() { return 42; }

// Which copy of the library answered.
DLT_EXPORT int dlt_which(double* out) {
#ifdef DLIBTEST_OTHER
    *out = 2;
#else
    *out = 1;
#endif
    return 0;
}

// Stores 2.5 into a scalar in place.
DLT_EXPORT int dlt_store(double* x) {
    *x = 2.5;
    return 0;
}

// Copies n doubles (the matrix as it lies in memory) to dst, each plus 100.
DLT_EXPORT int dlt_copy(const double* src, const double* n, double* dst) {
    for (int64_t i = 0; i < int64_t(*n); ++i) dst[i] = src[i] + 100;
    return 0;
}

// The length of a NUL-terminated string.
DLT_EXPORT int dlt_strlen(const char* s, double* out) {
    *out = double(std::strlen(s));
    return 0;
}

// A string array's block: {offset, length with NUL} pairs, then the characters; the count of
// n elements' characters and the first element's first letter code.
DLT_EXPORT int dlt_sacount(const uint64_t* block, const double* n, double* out) {
    const int64_t k = int64_t(*n);
    const char* chars = reinterpret_cast<const char*>(block + 2 * k);
    double total = 0;
    for (int64_t i = 0; i < k; ++i) total += double(std::strlen(chars + block[2 * i]));
    out[0] = total;
    out[1] = double(static_cast<unsigned char>(chars[block[0]]));
    return 0;
}

// Returns the code given, as an error code.
DLT_EXPORT int dlt_return(const double* code) { return int(*code); }

// With -v: the one argument is the null-terminated address list; its count goes to the first.
DLT_EXPORT int dlt_vcount(void** args) {
    int n = 0;
    while (args[n]) ++n;
    *static_cast<double*>(args[0]) = n;
    return 0;
}

// Without arguments.
DLT_EXPORT int dlt_none() { return 0; }

// The sum of the addresses' first doubles, into the first of ten arguments.
DLT_EXPORT int dlt_sum10(double* a, double* b, double* c, double* d, double* e, double* f, double* g, double* h,
                         double* i, double* j) {
    *a = *a + *b + *c + *d + *e + *f + *g + *h + *i + *j;
    return 0;
}

// Calls back into the interpreter that called it: runs the statement text through its eval.
DLT_EXPORT int dlt_eval(const char* text) {
    using Eval = int32_t (*)(const char*);
    auto eval = reinterpret_cast<Eval>(dlsym(RTLD_DEFAULT, "ORVEX_EvalFromForeign"));
    return eval ? int(eval(text)) : -99;
}
