// A temporary folder of small text files for the sniffer's tests, removed with the object.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

class SnifferFiles {
public:
    SnifferFiles() {
        std::string pattern = ::testing::TempDir() + "sniffXXXXXX";
        if (char* d = mkdtemp(pattern.data())) dir_ = d;
    }
    ~SnifferFiles() {
        std::error_code ec;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
    }
    // Writes the bytes to a file of the folder; its path.
    std::string write(const std::string& name, const std::string& bytes) const {
        const std::string path = dir_ + "/" + name;
        if (FILE* f = std::fopen(path.c_str(), "wb")) {
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
        return path;
    }
    const std::string& dir() const { return dir_; }

private:
    std::string dir_;
};
