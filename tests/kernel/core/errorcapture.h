// Test fixture: captures the calling thread's error-output and formatted-error hooks and gives
// each test a workspace whose error file lives in a fresh temporary folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "core/errors.h"
#include "state/threadslots.h"
#include "state/workspace.h"

struct ErrorCapture {
    static inline std::string errorText;
    static inline std::vector<formatted_error> records;
    static void onError(const char* t) { errorText += t; }
    static void onRecord(const formatted_error* r) { records.push_back(*r); }
};

class ErrorReportTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/orvex-errtest-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        ws = std::make_unique<Workspace>();
        errFile = dir + "/orvex.err";
        errCopyBounded(ws->errorFile, sizeof ws->errorFile, errFile.c_str());
        ErrorCapture::errorText.clear();
        ErrorCapture::records.clear();
        saved = engThreadSlots();
        engThreadSlots().errorOutput = &ErrorCapture::onError;
        engThreadSlots().formattedError = &ErrorCapture::onRecord;
    }
    void TearDown() override {
        engThreadSlots() = saved;
        std::string cmd = "rm -rf '" + dir + "'";
        (void)std::system(cmd.c_str());
    }
    static std::string readFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string fileText() const { return readFile(errFile); }
    // Clears what the hooks and the error file have seen so far.
    void clearOutputs() {
        ErrorCapture::errorText.clear();
        ErrorCapture::records.clear();
        std::remove(errFile.c_str());
    }

    std::string dir;
    std::string errFile;
    std::unique_ptr<Workspace> ws;
    EngineThreadSlots saved{};
};
