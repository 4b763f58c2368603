// Whether a Stata file holds what its header declares, checked before ReadStat reads it: the
// library reads the rows and value labels that a cut file lacks as absent rather than as damage.
// Not the reading of the file (rsbridge.cpp).
#pragma once

#include <cstddef>
#include <string>

// False when the declared rows or a value-label table do not fit in the file (releases 113-115
// and 117-119; other releases are taken as they are). A file that cannot be opened passes: the
// reader then says why.
bool dtaWhole(const std::string& path);
// The bytes of the value-label name fields of the file's release: 9 before release 110, 33 before
// 118, else 129 (9 where the release cannot be read). The library hands a field on as the file
// holds it, so a name that fills its field has no terminator.
size_t dtaLabelNameBytes(const std::string& path);
