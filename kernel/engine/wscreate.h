// Creating, initialising and freeing workspaces. Not the configuration file (configfile.h)
// nor the symbol operations.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>

struct Workspace;
struct WorkspaceBody;

constexpr int32_t WS_DEFAULT_PROC_LOCALS = 2000;
constexpr int32_t WS_DEFAULT_DECL_BUFFER = 1000000;
constexpr int32_t WS_DEFAULT_LPWIDTH = 80;
constexpr int32_t WS_PAGING_GUARD = 20; // positive: show lists without pausing
constexpr int32_t WS_DEFAULT_DAT_FMT = 96;
constexpr int32_t WS_DEFAULT_BASE_YEAR = 1900;
constexpr double WS_DEFAULT_IMAG_TOL = 2.23e-16;
constexpr double WS_DEFAULT_CORELEFT = 1000000.0;
constexpr uint32_t WS_LCG_MULTIPLIER = 1664525u;
constexpr uint32_t WS_LCG_INCREMENT = 1013904223u;

// The imaginary-part tolerance of the last workspace created.
extern std::atomic<double> engImagTolerance;

int32_t wsInitialize(WorkspaceBody* body);
// Fills one slot of the table of open files with a C stream; caller holds the table's mutex.
void wsStdStreamSlot(Workspace* ws, const char* name, FILE* stream, int32_t slot);
