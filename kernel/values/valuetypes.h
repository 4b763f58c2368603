// The type codes of values (bits 0-6 of a cell's flags), which hosts read through the embedding
// interface. Not the cell record nor its flag bits (valuecell.h).
#pragma once

#include <cstdint>

// Value type codes (bits 0-6).
enum ValueType : uint32_t {
    VT_KEYWORD = 5,
    VT_MAT = 6,
    VT_PROC = 8,
    VT_FUN = 9,
    VT_IND = 11,
    VT_STRING = 13,
    VT_STRARRAY = 15,
    VT_SCALAR = 16,
    VT_ARRAY = 17,
    VT_OSTRUCT = 19,
    VT_POSTRUCT = 23,
    VT_SPARSEMAT = 38,
};
