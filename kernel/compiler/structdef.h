// Structure definitions of a workspace and the member slots of structure values.
// Not the structure built-ins or the definition parser.
#pragma once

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

// One member slot of a structure value: its cell always carries the static mark.
struct StructMember {
    ValueCell cell;
};
static_assert(sizeof(StructMember) == 48);
