// The compiler's entry points into the symbol table: global symbols of the workspace and the
// locals of the procedure being compiled. Not the autoloader passes or the symbol list files.
#pragma once

#include <cstdint>

struct CompileSession;
struct SymbolValue;

// Create modes of compSymbolDeclare.
constexpr int32_t SYM_FIND = 0;
constexpr int32_t SYM_FIND_OR_CREATE = 1;
constexpr int32_t SYM_MUST_BE_NEW = 2;
constexpr int32_t SYM_FIND_QUIET = 3;

// Flags of compLocalLookup.
constexpr int32_t LOCAL_CREATE = 1;
constexpr int32_t LOCAL_ASSIGN = 2;
constexpr int32_t LOCAL_NO_COUNT = 4;

constexpr int32_t COMP_DEFAULT_MAX_LOCALS = 2000;

// Autoload marks in a symbol's flags.
constexpr uint32_t SYMF_REFERENCED = 0x80u;
constexpr uint32_t SYMF_LIBRARY_VAR = 0x100u;
constexpr uint32_t SYMF_MARK_200 = 0x200u;
constexpr uint32_t SYMF_USED_VAR = 0x400u;

// The value offset of the symbol, or -1.
int64_t compSymbolDeclare(CompileSession* cp, const char* name, int32_t createMode, int32_t useMode,
                          const char* srcPath, int32_t srcLine, int32_t inProc, int32_t fileId,
                          int32_t line);
// The symbol's value entry at an offset returned above.
SymbolValue* compSymbolValue(CompileSession* cp, int64_t offset);
// Sets the kind of a symbol and the type code of its cell alike.
void compSymbolSetKind(CompileSession* cp, int64_t offset, int32_t kind);
// The local's number from 1, or -1.
int32_t compLocalLookup(CompileSession* cp, const char* name, int32_t flags, int32_t* type,
                        int32_t* structIndex, int32_t fileId, int32_t line);
// The value offset of an existing global, or -1; no marks, no counts, no reports.
int64_t compSymbolFind(const CompileSession* cp, const char* name);
