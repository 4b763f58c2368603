// Structure definitions of a workspace and the member records of structure values.
// Not the struct statement nor the member-reference translators.
//
// StructMemberDef, one member of a definition (44 bytes):
// | field       | width    | meaning                                                    |
// |-------------|----------|------------------------------------------------------------|
// | type        | i32      | member type code: 6, 13, 15, 16, 17, 19 or 38              |
// | structIndex | i32      | type 19: index of the member's definition in the same table |
// | name        | char[36] | at most 32 characters, terminated                          |
//
// StructDef, one definition (56 bytes):
// | memberCount | i32      | number of member definitions                               |
// | index       | i32      | the definition's position in its table                     |
// | name        | char[40] | at most 32 characters, terminated                          |
// | members     | pointer  | owned array of memberCount records, in declaration order   |
//
// StructMember, one member of one instance (88 bytes = 11 words): type, name, the member's cell.
// A structure value (type 19) holds rows x cols instances of memberCount records each; its scalar
// slot has the definition index in the low and the member count in the high 32 bits.
#pragma once

#include <cstddef>
#include <cstdint>

#include "values/valuecell.h"

constexpr int32_t STRUCT_NAME_LEN = 32;       // type and member names
constexpr int32_t STRUCT_MEMBER_NAME_LEN = 36; // name field of member records
constexpr int32_t STRUCT_DEF_NAME_LEN = 40;    // name field of a definition
constexpr int32_t STRUCT_MAX_MEMBERS = 1024;

struct StructMemberDef {
    int32_t type;
    int32_t structIndex;
    char name[STRUCT_MEMBER_NAME_LEN];
};
static_assert(sizeof(StructMemberDef) == 44);
static_assert(offsetof(StructMemberDef, name) == 8);

struct StructDef {
    int32_t memberCount;
    int32_t index;
    char name[STRUCT_DEF_NAME_LEN];
    StructMemberDef* members;
};
static_assert(sizeof(StructDef) == 56);
static_assert(offsetof(StructDef, members) == 48);

// Grown by one record per definition; definitions are never removed one by one.
struct StructDefTable {
    int32_t count;
    StructDef* defs;
};

struct StructMember {
    int32_t type;
    char name[STRUCT_MEMBER_NAME_LEN];
    ValueCell cell;
};
static_assert(sizeof(StructMember) == 88, "a structure value's member block is count x 11 words");
static_assert(offsetof(StructMember, cell) == 40);
