// Shared set-up of the engine tests: each test process gets its own TMPDIR, so the engine log
// and temporary files never mix with other processes.
#include "engine_test_env.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/orvex.h"

namespace {
std::string tempDir;
thread_local std::string hookErrors;

void captureError(const char* text) { hookErrors += text; }

class EngineEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/orvex-engine-XXXXXX";
        std::string buf = pattern;
        if (!mkdtemp(buf.data())) std::abort();
        tempDir = buf + "/";
        unsetenv("TEMP");
        setenv("TMPDIR", buf.c_str(), 1);
        unsetenv("ORVEX25_CFG");
        ORVEX_GlobalInit();
        ORVEX_SetLogStream(nullptr); // keep test output clean; the file still receives every line
    }
    // The process's folder goes when its tests are done, so runs leave nothing in TMPDIR.
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(tempDir, ignored);
    }
};

const auto* registered = ::testing::AddGlobalTestEnvironment(new EngineEnvironment);
} // namespace

const std::string& testTempDir() { return tempDir; }

std::string makeTestFolder(const char* tag) {
    std::string buf = tempDir + tag + "-XXXXXX";
    if (!mkdtemp(buf.data())) std::abort();
    return buf + "/";
}

std::string readWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void writeWholeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

std::string engineLogPath() {
    return tempDir + "orvex-" + std::to_string(geteuid()) + "/mteng." + std::to_string(getpid()) + ".log";
}

std::string takeHookErrors() {
    std::string s;
    s.swap(hookErrors);
    return s;
}

void installCapturingErrorHook() { ORVEX_SetErrorOutputHook(captureError); }
