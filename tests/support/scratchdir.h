// A fresh folder for one test's files, made in the working folder and removed with everything in
// it when the test ends. Header-only, for tests that link nothing of the interpreter. Not a
// temporary-file facility of the system.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

struct ScratchDir {
    std::filesystem::path dir;

    explicit ScratchDir(const std::string& tag) {
        std::string tmpl = tag + "_XXXXXX";
        const char* made = mkdtemp(tmpl.data());
        dir = std::filesystem::absolute(made ? made : tag + "_failed");
    }
    ~ScratchDir() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::string path(const std::string& name) const { return (dir / name).string(); }
    // Writes text to the named file and gives its path.
    std::string write(const std::string& name, const std::string& text) const {
        const std::string p = path(name);
        if (FILE* f = std::fopen(p.c_str(), "wb")) {
            std::fwrite(text.data(), 1, text.size(), f);
            std::fclose(f);
        }
        return p;
    }
};
