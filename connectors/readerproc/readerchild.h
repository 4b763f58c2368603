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

// Limits the process's address space to the reader's memory (not under the address sanitizer,
// whose own bounds stand in); an allocation past it ends the reader with READER_EXIT_NO_MEMORY.
void readerLimitMemory();
