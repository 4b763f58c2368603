// Structure files (.fsr): the workspace's structure definitions, then one structure value with
// its member records and their data; savestruct and loadstruct, and the definition checks the
// archive readers share.
#pragma once

#include <cstdint>

struct Workspace;
struct ValueCell;
struct StructDef;
struct VmContext;

constexpr uint32_t STRUCTFILE_HEADER = 128;

// 0 when the stored definition matches the workspace's (names without case, member types and
// names, nested definitions recursively); each matched stored record's index is then set to its
// workspace counterpart's. 1 otherwise.
int32_t structDefsDiffer(StructDef* stored, int32_t storedCount, StructDef* storedDef, const StructDef* wsTable,
                         int32_t wsCount, const StructDef* wsDef);
// Replaces the definition index of the cell and of every nested structure member by the index
// the stored table records for it.
void structValueRemapDefs(const StructDef* stored, int32_t storedCount, ValueCell* c);
// Frees each definition's member list, then the table; null.
StructDef* structDefArrayFree(StructDef* table, int32_t count);

// Writes the structure value to path: 0, 1 the file cannot be created, 132 a write failed.
int32_t structFileWrite(Workspace* ws, const char* path, const ValueCell* value);
// Reads a structure of the workspace definition defIndex from path into out: 0, or 1 (out then
// empty) when the file cannot be read, is damaged or holds another definition.
int32_t structFileRead(Workspace* ws, const char* path, int32_t defIndex, ValueCell* out);

int32_t intr_savestruct(VmContext& ctx, int32_t top);
int32_t intr_loadstruct(VmContext& ctx, int32_t top);
void structFileRegister();
