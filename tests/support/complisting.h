// Test support: a fresh workspace with a program handle, a compile of text or a file, the code words
// listed by name, and a run of what compiled with its output and globals read back. Not part of
// the interpreter library.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "compiler/compsession.h"
#include "state/program.h"
#include "core/errors.h"
#include "state/workspace.h"
#include "values/valuecell.h"

struct CompSession {
    Workspace* ws = nullptr;
    WorkspaceHandle* wh = nullptr;
    ProgramBody* pb = nullptr;
    ProgramHandle* ph = nullptr;
    CompiledProgram* cp = nullptr;
    CompileSessionPtr cs; // the last compile's session, kept for a look at its tables
    std::string errorFile;
    std::vector<formatted_error> reports; // every formatted_error of the compile
    std::string output;                    // what the last run wrote, program and error output in order
    void (*programOutput)(const char*) = nullptr; // when set, the run's program output goes here instead

    CompSession();
    ~CompSession();
    CompSession(const CompSession&) = delete;
    CompSession& operator=(const CompSession&) = delete;

    // A fresh CompiledProgram for the next compile (the workspace and its symbols stay).
    void resetProgram();
    // An empty session on the program and workspace, for calling translators directly.
    CompileSession* blankSession();
    // The kept session, or a blank one when there is none.
    CompileSession* session() { return cs ? cs.get() : blankSession(); }
    int32_t compileText(const char* text);
    int32_t compileFile(const char* path);
    // Creates a global of the given type (a procedure, a keyword, a structure...).
    int64_t declare(const char* name, int32_t type);
    // One line per record: "MAT+OP_TARGET x", "INTSCAL 2", "CHAINADD 3 MINUS MINUS"...; a jump
    // names where it lands: "GOTO ->5" (record 5), "ITERATE ->3.slot" (the slot in record 3).
    std::vector<std::string> listing() const;
    std::string listingText() const; // the lines joined with "; "
    std::vector<std::string> scalarPrograms() const; // the guarded scalar assignments' programs
    std::vector<int32_t> errorNumbers() const;
    std::string errorFileText() const;

    // Rows under the outermost frame's base: the stack's rows 0..rows hold cell, the frame's
    // top is rows; kept tells afterwards whether every one of them still holds it.
    struct RunBase {
        int32_t rows = 0;
        ValueCell cell{};
        bool kept = true;
    };
    // Runs the compiled program through the executor on a fresh run state and stack; the
    // executor's status. top (when given) receives the final stack top.
    int32_t run(int32_t* top = nullptr, RunBase* base = nullptr);
    // A global's cell, or null when there is none.
    const ValueCell* global(const char* name) const;
    // A global read as one double: its scalar or 1x1 value, NaN when absent or of another shape.
    double globalScalar(const char* name) const;

private:
    int32_t compile(int32_t kind, const char* text, const char* path);
};

// While it lives, the program output of this thread (compile-time listings among it) goes to text.
struct CompileOutput {
    static std::string text;
    CompileOutput();
    ~CompileOutput();
    CompileOutput(const CompileOutput&) = delete;
    CompileOutput& operator=(const CompileOutput&) = delete;

private:
    void (*saved)(const char*);
};

// Lists len bytes of code words starting at the buffer's base; a guarded scalar assignment as the
// general code it stands before, its program ("x: push a; mul 2") into programs when given.
std::vector<std::string> compListCode(const Workspace* ws, const uint8_t* base, int64_t len,
                                      std::vector<std::string>* programs = nullptr);
