// An output file written whole or not at all: a temporary file beside the target, renamed over
// it when complete. Not a stream class: the writer gets a plain FILE*.
#pragma once

#include <cstdio>
#include <string>

class AtomicFile {
public:
    explicit AtomicFile(std::string target) : target_(std::move(target)) {}
    ~AtomicFile() { abandon(); }
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // The stream of the temporary file, or nullptr when it cannot be created.
    FILE* create();
    // Closes and renames over the target; false (and nothing left behind) when any write failed.
    bool commit();
    // Closes and removes the temporary file.
    void abandon();

private:
    std::string target_, temp_;
    FILE* f_ = nullptr;
};
