// Shared libraries that most runs never need, opened at their first use, and their symbols
// resolved by name into a table.
#pragma once

#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

class DynLibrary {
public:
    // Fills the caller's typed table from the resolved addresses (in the order of the names) and
    // does the library's own set-up; false with *why set when that fails.
    using Fill = bool (*)(void* const* addresses, std::string* why);

    // files: tried in order until one opens; symbols: every name must resolve. globalFirst: when
    // the process's global scope already holds the first symbol (a library linked or preloaded in
    // its place), every symbol is taken from there and no file is opened.
    DynLibrary(std::vector<std::string> files, const char* const* symbols, size_t count, Fill fill,
               bool globalFirst = false);

    // Loads at the first call (other threads wait for it); every later call gives the same answer.
    // On failure *why, when given, gets error().
    bool load(std::string* why = nullptr);
    // True once load succeeded; never loads.
    bool loaded() const { return ok_; }
    // Why load failed: the file names tried and the loader's message, or the missing symbol.
    const std::string& error() const { return why_; }

private:
    std::vector<std::string> files_;
    const char* const* symbols_;
    size_t count_;
    Fill fill_;
    bool globalFirst_;
    std::once_flag once_;
    std::atomic<bool> ok_{false};
    std::string why_;

    void open();
};

// The folder of the running program with a trailing '/', or "" when it cannot be read.
std::string dynlibProgramFolder();
