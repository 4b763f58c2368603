// Structure definitions of a workspace and the member slots of structure values.
// Not the structure built-ins or the definition parser.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/valuecell.h"

constexpr int32_t STRUCT_NAME_LEN = 32;

struct StructMemberDef {
    char name[STRUCT_NAME_LEN + 1];
    int32_t type;        // value type code of the member
    int32_t structIndex; // definition index for structure members, else -1
};

struct StructDef {
    char name[STRUCT_NAME_LEN + 1];
    int32_t memberCount;
    StructMemberDef* members;
    int32_t id;          // what structure values and pointers name it by in listings
};

constexpr int32_t STRUCT_MEMBER_NAME_LEN = 36; // at most 35 characters and a terminator

// One member record of a structure value (11 words): its cell always carries the static mark.
struct StructMember {
    int32_t type;                        // declared type code; 16: held as a scalar
    char name[STRUCT_MEMBER_NAME_LEN];
    ValueCell cell;
};
static_assert(sizeof(StructMember) == 88, "a structure value's member block is count x 11 words");
static_assert(offsetof(StructMember, cell) == 40);
