// The rows of the lexer's option table (lexeroptions.def) and how a property text is stored in OptionsORVEX.
// Not the properties' meaning: the runs read OptionsORVEX directly.
#pragma once

#include <string>
#include <vector>

#include "codeedit/lexer/lexerorvex.h"

struct LexOptionORVEX {
    const char* name;
    bool isString;
    const char* defaultValue;
    const char* description;
    bool OptionsORVEX::*flag;        // boolean properties
    std::string OptionsORVEX::*text; // string properties
};

const std::vector<LexOptionORVEX>& lexOptionTable();
const LexOptionORVEX* lexOptionFind(const char* name);
// Stores value (a boolean is true when its integer value is not 0); false when nothing changed.
bool lexOptionStore(OptionsORVEX& options, const LexOptionORVEX& option, const char* value);
