// White space as the sniffer trims it: blank, tab, line feed, vertical tab, form feed, carriage return.
#pragma once

inline bool sniffIsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
