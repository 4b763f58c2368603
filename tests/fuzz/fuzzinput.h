// Reads a fuzz input as a stream of small choices, numbers and texts, and builds value cells
// from it. Not a format of its own: a short input simply reads as zeros and empty texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "values/valuecell.h"

struct Workspace;

struct FuzzInput {
    const uint8_t* p;
    const uint8_t* end;

    FuzzInput(const uint8_t* data, size_t size) : p(data), end(data + size) {}
    bool empty() const { return p >= end; }
    uint8_t byte();
    uint32_t word();
    // A double: a byte below the special-value count picks one (infinities, NaNs, the missing
    // value, denormals, 2^40...), any other takes the next eight bytes as they are.
    double number();
    // Text up to the stop byte (consumed) or the end; NUL bytes end the text early.
    std::string text(char stop);
    // A text of at most `most` bytes, its length taken from one byte.
    std::string shortText(size_t most);
};

// Fills c with a value chosen by the input: a scalar, a small real or complex matrix, a string,
// a small string array or an empty matrix. False when no memory could be had (c stays empty).
bool fuzzMakeValue(FuzzInput& in, ValueCell* c);

// A file of this process under TMPDIR (or /tmp) for targets that read through files, named by tag;
// removed at exit.
const std::string& fuzzFilePath(const char* tag);
