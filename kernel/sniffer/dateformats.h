// The date-format table of the sniffer: 42 patterns with the date format each stands for, matched
// in one pass through one compiled set. Not the date parsing of the date built-ins (dates/).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "sniffer/sniftables.h"

constexpr double DATE_FORMAT_SHARE = 0.15; // share of values the best format must match

// The format of a row whose pattern matches the whole text (the first such row); empty when none.
std::string dateFormatOf(const std::string& text);
// The format that most values match, when at least trunc(threshold x values) do; else empty.
std::string guessDateFormat(const std::vector<std::string>& values, double threshold);
