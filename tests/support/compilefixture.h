// A GoogleTest fixture over one compile session: compile() lists the code words a text compiles
// to, errors() the error numbers its compile reports. The session's workspace and globals stay.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "complisting.h"

class CompileFixture : public ::testing::Test {
protected:
    CompSession s;
    std::string compile(const char* text) {
        s.resetProgram();
        s.compileText(text);
        return s.listingText();
    }
    std::vector<int32_t> errors(const char* text) {
        s.resetProgram();
        s.compileText(text);
        return s.errorNumbers();
    }
};
