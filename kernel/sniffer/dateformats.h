// The date-format table of the sniffer: 42 patterns with the date format each stands for, matched
// in one pass through one compiled set. Not the date parsing of the date built-ins (dates/).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/orveximport.h" // the table's rows and guessDateFormat, which hosts call

constexpr double DATE_FORMAT_SHARE = 0.15; // share of values the best format must match

// The format of a row whose pattern matches the whole text (the first such row); empty when none.
std::string dateFormatOf(const std::string& text);
