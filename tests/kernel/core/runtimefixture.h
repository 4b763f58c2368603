// Test fixture of the runtime built-ins: the symbol fixture's workspace, run state and value stack,
// with a stop code for the run and a private folder for files and helper programs.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include <sys/stat.h>

#include "symfixture.h"

class RuntimeTest : public SymbolTest {
protected:
    void SetUp() override {
        SymbolTest::SetUp();
        exec->stopCode = &stopCode;
        exec->frame->top = 0;
    }
    // Error numbers of the reports the formatted-error hook has seen.
    std::vector<uint32_t> reportedErrors() const {
        std::vector<uint32_t> v;
        for (const formatted_error& r : ErrorCapture::records) v.push_back(r.errnum);
        return v;
    }
    // An executable /bin/sh script in the private folder.
    std::string writeScript(const std::string& name, const std::string& body) {
        std::string path = dir + "/" + name;
        std::ofstream(path) << "#!/bin/sh\n" << body;
        chmod(path.c_str(), 0700);
        return path;
    }
    void pushStringArray(std::initializer_list<const char*> items) {
        std::vector<const char*> v(items);
        ASSERT_EQ(valSetStringArray(&stack[++top], int64_t(v.size()), 1, v.data()), 0);
    }
    int32_t stopCode = 0;
};
