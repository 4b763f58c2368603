// Matrix, string and procedure files: their names, the writers of the v96 and v92 layouts and the
// reader of every layout and byte order, with the statements and built-ins over them.
#pragma once

#include <cstdint>

struct Workspace;
struct ExecState;
struct ValueCell;
struct VmContext;

constexpr uint32_t MAGIC_V92_MATRIX = 0xEECDCDCDu;
constexpr uint32_t MAGIC_V92_STRING = 0xEECFCFCFu;
constexpr uint32_t MAGIC_V92_PROC = 0xEECECECEu;
constexpr uint32_t MATFILE_HEADER = 128;

// What a load asks for.
enum MatFileKind : int32_t { MF_MATRIX, MF_ARRAY, MF_STRING, MF_PROC };

// dir + "/" (when dir is not empty and lacks one) + name (when name has no folder part; else name
// alone) + ext, backslashes read as separators, into out (1024 bytes). 0, or 553 when longer.
int32_t matfileName(char* out, const char* dir, const char* name, const char* ext);

// The file-name argument (a string, a string array's first element, or the 8 bytes of a number)
// into out (VAL_CSTRING_MAX + 1 bytes): 0, or 553 for a longer name, which is never cut.
int32_t matfileNameArg(const ValueCell* arg, char* out);

// Writes value (matrix, N-d array, string, string array; procedures with layout 92) to path in
// the given layout through a temporary file renamed over it: 0, 534 cannot create, 132 short
// write, 120 an N-d array in layout 92, 162 a procedure referring to globals, 165 another type.
// A dataframe is written as its matrix of codes; the file has no place for column metadata.
int32_t matfileWrite(const char* path, const ValueCell* value, int32_t layout);

// Reads path into out (released by the caller). kind: what is asked for; magic: the v92 magic the
// file must have (0 any); dataload: the built-in's rules. 0 or an error number.
int32_t matfileRead(Workspace* ws, ExecState* st, const char* path, int32_t kind, uint32_t magic, int32_t dataload,
                    ValueCell* out);

// The statements and built-ins.
int32_t matfileSaveHandler(VmContext& ctx, int32_t top);
int32_t matfileLoadHandler(VmContext& ctx, int32_t top);
int32_t intr_datasave(VmContext& ctx, int32_t top);
int32_t intr_dataload(VmContext& ctx, int32_t top);
void matfileRegister();
