// Text dumps of the source scanner's records, for the dump tool and the scanner tests.
#pragma once

#include <string>
#include <vector>

#include "parser/scanresult.h"

// One record as "kind error text" and, with positions, " line:col-line:col"; the text is quoted.
std::string srcDumpRecord(const TokenRecord& rec, bool positions);
// Every record of a scan of text (no workspace), one line each.
std::vector<std::string> srcDumpText(const std::string& text, bool positions);
