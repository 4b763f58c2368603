// The sysstate built-in: reads and changes interpreter settings, the version vector, the current
// call's variable arguments, and developer dumps of the second parser's tokens and of the call stack.
// Not the settings themselves (state/workspace.h, state/execstate.h, state/settings.h).
#pragma once

#include <cstddef>
#include <cstdint>

struct Workspace;
struct ExecState;
struct ValueCell;
struct FreedBlockSet;
struct CallFrame;
struct ColumnMetainfo;

// Layouts of the print-format vectors of sysstate.
constexpr int32_t SYS_FORMAT_MATRIX = 0;       // case 19: 11 fields
constexpr int32_t SYS_FORMAT_STRARRAY = 1;     // case 44: 12 fields
constexpr int32_t SYS_FORMAT_FIELDS_MAX = 12;

// Modes of the token dumps.
constexpr int32_t SYS_DUMP_NONE = 0;           // scan and parse only (cases 92340, 92347)
constexpr int32_t SYS_DUMP_ERRORS = 1;         // erroneous tokens in their context (92342)
constexpr int32_t SYS_DUMP_LISTING = 2;        // numbered listing (92343)

// What sysstate needs of the layers above the core; each owner enters its part at registration.
struct SysStateServices {
    // Scans and parses text and prints the dump of the mode.
    void (*tokenDump)(Workspace* ws, const char* text, size_t len, int32_t mode) = nullptr;
    // The fields of a print-format word in a layout's order; returns the field count.
    int32_t (*formatFields)(uint32_t word, int32_t layout, double* out) = nullptr;
    // The word with a layout's fields taken from in.
    uint32_t (*formatFromFields)(uint32_t word, int32_t layout, const double* in) = nullptr;
    // The process's default thread count of the thread loops.
    int32_t (*defaultTaskThreads)() = nullptr;
    // The column metainfo of an id, or null.
    ColumnMetainfo* (*findMetainfo)(Workspace* ws, uint32_t id) = nullptr;
    // The reference count of the column record of an id; -1 when there is none.
    int32_t (*columnRecordRefs)(Workspace* ws, uint32_t id) = nullptr;
};

// Enters the non-null services of s.
void sysStateRegister(const SysStateServices& s);

int32_t intr_sysstate(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed,
                      const CallFrame* frame, int32_t top);
