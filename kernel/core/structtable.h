// The workspace's tables of structure definitions: lookup, add-or-verify, publishing and release.
// Not the struct statement that parses definitions, nor the structure values.
#pragma once

#include <cstdint>

struct Workspace;
struct StructDef;
struct StructDefTable;
struct StructMemberDef;

// Index of the definition of that name (case-insensitive), -1 when absent.
int32_t structDefFind(const StructDefTable* table, const char* name);
// Index of the member of that name (case-insensitive), -1 when absent.
int32_t structMemberFind(const StructDef* def, const char* name);
// Adds the definition to the live table, or verifies it against the one of that name:
// 0, 30 when memory runs out, or 465/466/467 for a different member count, type or name.
int32_t structDefAdd(Workspace* ws, const char* name, int32_t memberCount, const StructMemberDef* members);
// The same on any table, without reports.
int32_t structDefTableAdd(StructDefTable* table, const char* name, int32_t memberCount, const StructMemberDef* members);
// Frees every member array, then the array; the count becomes 0.
void structDefTableFree(StructDefTable* table);
// Frees the live table.
void wsStructDefsFree(Workspace* ws);
// Replaces out by a deep copy of source; out keeps what was copied when memory runs out.
void structDefTableCopy(StructDefTable* out, const StructDefTable* source);
// Replaces the published table by a copy of source under the definition lock.
void structDefsPublish(Workspace* ws, const StructDefTable* source);
