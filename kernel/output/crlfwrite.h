// Text written to a stream with every line feed as CR LF.
#pragma once

#include <cstdio>

// True when every byte was written.
bool writeCrlf(FILE* fp, const char* text);
