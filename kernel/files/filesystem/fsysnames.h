// Names and listings of the file-system built-ins: file-name arguments, wildcard patterns and the
// entries a pattern matches. Not the built-ins themselves (fsyslist.cpp, fsysops.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "values/valuecell.h"

constexpr size_t FSYS_NAME_MAX = VAL_CSTRING_MAX;  // characters of a name argument
constexpr size_t FSYS_NAME_BUF = FSYS_NAME_MAX + 1;

// The text of a name argument (a string, a string array's first element, or the 8 bytes of a
// number's first element up to their first zero) into dest (FSYS_NAME_BUF bytes), backslashes
// made separators. 0, or ERR_PATH_TOO_LONG when the text has more than FSYS_NAME_MAX characters.
int32_t fsysNameText(const ValueCell* c, char* dest);
// The same for element k of a string array.
int32_t fsysElementText(const ValueCell* c, uint64_t k, char* dest);

// Whether name matches pattern: '*' any run of characters, '?' one character; a pattern ending in
// ".*" also matches the names without an extension ("*.*" matches every name).
bool fsysWildMatch(const char* pattern, const char* name);

// The folder part of a pattern (up to and with its last separator; "" for none) and its last part.
void fsysSplitPattern(const char* pattern, std::string* dir, std::string* last);

// The names in the pattern's folder that its last part matches, "." and ".." included, sorted by
// their bytes; only the first when the last part is exactly "." or "..". 0, or ERR_NOMEM.
int32_t fsysFindMatches(const char* pattern, std::vector<std::string>* names);
