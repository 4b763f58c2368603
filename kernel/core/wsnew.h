// The workspace clear of `new` (also used by `system` and when a workspace is freed) and the registry
// of cleanup handlers that it runs. Not workspace creation.
#pragma once

#include <cstdint>

struct Workspace;
struct ValueCell;
struct FreedBlockSet;
struct CallFrame;
struct ExecState;

// A native cleanup function; it runs on the thread that clears the workspace.
using WsCleanupHandler = void (*)();

// Native code declares a function that programs may then register with registercleanuphandler by its
// address. 0, or 30 when memory runs out.
int32_t wsPermitCleanupHandler(WsCleanupHandler fn);

// The subsystems' parts of the workspace clear; each owner registers its own, and the first clear
// runs the registrations.
struct WsServiceOps {
    void (*resetPlots)(Workspace* ws) = nullptr; // subplot layout and canvas size
    void (*clearData)(Workspace* ws) = nullptr;  // database connections, then the column-metadata registry
    void (*closeFiles)(Workspace* ws, ExecState* exec) = nullptr; // user file handles 4-100
};

// Enters the non-null parts of ops.
void wsRegisterServices(const WsServiceOps& ops);
// Closes the user file handles 4-100 by the registered part.
void wsCloseFiles(Workspace* ws, ExecState* exec);

// Resets the plot layout and canvas, closes database connections, clears the column-metadata registry,
// runs every registered cleanup handler once and empties the registry.
void wsClearServices(Workspace* ws);
// Releases the value of every symbol after the reserved one, clears their value entries and leaves
// only the reserved symbol.
void wsReleaseSymbols(Workspace* ws);
// wsClearServices, then closes files 4-100, releases every symbol's value, the structure definitions
// and the source-file table (a new empty one replaces it) and leaves only the reserved symbol. -1.
int32_t wsNew(Workspace* ws);

// registercleanuphandler(address): registers a handler that native code permitted (else error 117).
int32_t intr_registercleanuphandler(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                                    int32_t top);
