// The reader program's side of a reader process: the stream to its standard output and the limit
// on its memory, so that a file that makes the library ask for more gets an allocation failure
// instead of the machine's memory.
// Not the parent's side (readerproc.h), nor any format.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The stream on the standard output, buffered.
class StreamOut {
public:
    void byte(uint8_t v) { put(&v, 1); }
    void u32(uint32_t v) { put(&v, sizeof v); }
    void u64(uint64_t v) { put(&v, sizeof v); }
    void f64(double v) { put(&v, sizeof v); }
    void text(const std::string& s) {
        u32(uint32_t(s.size()));
        put(s.data(), s.size());
    }
    void put(const void* p, size_t n);
    // Writes out what is buffered; false once a write has failed.
    bool flush();

private:
    std::string buf;
    bool failed = false;
};

#if defined(__SANITIZE_ADDRESS__)
#define READER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define READER_ASAN 1
#endif
#endif

// The reader's memory in MB: room for the largest sheet FreeXL keeps as a full grid (under 600
// MB) and for the HDF5 library's caches and a block of values on its way out. Under the address
// sanitizer a reader program links readeroptions.cpp, which sets the sanitizer's bounds to it.
#define READER_MEMORY_MB 4096

// Ends the reader with its parent (a reader whose open of a pipe waits would otherwise stay):
// the parent's end kills it, and a parent already gone ends it here.
void readerEndWithParent();

// Limits the process's address space to the reader's memory (not under the address sanitizer,
// whose own bounds stand in); an allocation past it ends the reader with READER_EXIT_NO_MEMORY.
void readerLimitMemory();
