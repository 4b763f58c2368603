// dos, ed, exec and execbg: their arguments, and the start of the program they name. Only `dos` with a
// command line runs a shell; the editor and exec's programs start with argument vectors.
#include "core/processbuiltins.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "state/callframe.h"
#include "core/calls.h"
#include "base/errortable.h"
#include "core/messages.h"
#include "base/process.h"
#include "core/shellcommand.h"
#include "core/stackwhack.h"
#include "values/valuecell.h"
#include "state/execstate.h"
#include "state/workspace.h"

namespace {

constexpr size_t ELEMENT_CHARS = 8; // a character element's text

// Rows above this one are the current call's arguments; a null frame counts from row 0.
int32_t frameTop(const CallFrame* frame) { return frame ? frame->top : 0; }

// The text of a character element: its eight bytes up to the first zero.
void elementText(const void* bytes, char* out) {
    // `out` must hold ELEMENT_CHARS + 1 bytes: an element with all eight characters in use has no
    // zero of its own, so the terminator goes in the ninth.
    memcpy(out, bytes, ELEMENT_CHARS);
    out[ELEMENT_CHARS] = '\0';
}

// Counts up to the first zero but never past `cols`, so a string without a terminator is not
// overrun. Bytes `abc\0` with cols 4 give 3; null data or no columns give 0.
size_t stringLength(const ValueCell* c) {
    const char* s = static_cast<const char*>(c->data);
    return s && c->cols > 0 ? strnlen(s, size_t(c->cols)) : 0;
}

// Every format gets both `arg` and `n`, so a conversion for text must come before one for a
// number; a format with fewer conversions ignores the rest. Longer messages are cut to
// PROC_TEXT_MAX.
void messagef(const char* fmt, const char* arg, int32_t n = 0) {
    char text[PROC_TEXT_MAX + 1];
    snprintf(text, sizeof text, fmt, arg, n);
    writeErrorText(text);
}

// The argument text of exec: a scalar's or a matrix's first element's characters, or a string.
// 0, or the error number.
int32_t execArgText(const ValueCell* c, std::string* out) {
    char element[ELEMENT_CHARS + 1];
    switch (valType(c)) {
    case VT_SCALAR:
        elementText(&c->value, element);
        *out = element;
        return 0;
    case VT_MAT:
        if (!c->data) return ERR_ARG_TYPE;
        elementText(c->data, element);
        *out = element;
        return 0;
    case VT_STRING: {
        const size_t n = stringLength(c);
        if (n > size_t(RUN_STRING_MAX)) return ERR_EXEC_COMMAND_STRING_TOO;
        out->assign(static_cast<const char*>(c->data), n);
        return 0;
    }
    default: return ERR_ARG_TYPE;
    }
}

} // namespace

// Splits its own copy of the setting in place: blanks become zeros and argv points at the words
// between them. Setting `vi -n` with file `a b.txt` gives `vi`, `-n`, `a b.txt`; the file name is
// never split, and quotes in the setting mean nothing.
void edStartEditor(const char* editor, const char* file) {
    try {
        std::string words(editor ? editor : "");
        std::vector<char*> argv;
        for (size_t i = 0; i < words.size();) {
            while (i < words.size() && (words[i] == ' ' || words[i] == '\t')) words[i++] = '\0';
            if (i >= words.size()) break;
            // This points into `words`, which must not be resized or destroyed before procStart
            // returns.
            argv.push_back(&words[i]);
            while (i < words.size() && words[i] != ' ' && words[i] != '\t') ++i;
        }
        if (argv.empty()) {
            messagef("File not found: %s\n", editor ? editor : "");
            return;
        }
        std::string fileArg(file ? file : "");
        if (!fileArg.empty()) argv.push_back(fileArg.data());
        // procStart gets no count, so the null marks the end of the list.
        argv.push_back(nullptr);
        char path[PROC_PATH_MAX];
        if (!findExecutableOnPath(argv[0], path, sizeof path)) {
            messagef("File not found: %s\n", argv[0]);
            return;
        }
        const int32_t r = procStart(path, argv.data(), true);
        switch (r) {
        case 0: break;
        case EXEC_NOT_FOUND: messagef("File not found: %s\n", argv[0]); break;
        case EXEC_NOT_EXECUTABLE: messagef("File not executable: %s\n", argv[0]); break;
        case EXEC_NO_MEMORY: messagef("Not enough memory\n", ""); break;
        case EXEC_OTHER: messagef("Unknown error running %s\n", argv[0]); break;
        default: messagef("%s exit status %d\n", argv[0], r); break;
        }
    } catch (const std::bad_alloc&) {
        messagef("Not enough memory\n", "");
    }
}

int32_t intr_ed(Workspace* ws, ExecState* exec, ValueCell* stack, FreedBlockSet** freed, const CallFrame* frame,
                const uint32_t*& pc, int32_t top) {
    // The mode is read here, but pc moves only at the end; the error returns leave it at the mode
    // word.
    const uint32_t mode = pc[0];
    const bool hasArg = top > frameTop(frame);
    char text[PROC_TEXT_MAX + 1] = "";
    if (hasArg) {
        ValueCell* c = &stack[top];
        // A scalar keeps its characters in the cell itself; as a matrix it has them behind `data`,
        // where the code below reads them.
        if (valType(c) == VT_SCALAR && valScalarToMatrix(c) != 0)
            return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
        const char* bytes = static_cast<const char*>(c->data);
        if (mode != ED_DOS_WINDOW && bytes && bytes[0] != '\0') {
            switch (valType(c)) {
            case VT_STRING: {
                const size_t n = stringLength(c);
                // This limit also keeps the copy inside `text`, which relies on PROC_TEXT_MAX
                // being no smaller than RUN_STRING_MAX.
                if (n > size_t(RUN_STRING_MAX)) {
                    reportErrorf(ws, "Command line too long.\n");
                    // The message is already written, so 0 is passed in place of an error number.
                    return StackWhackError(ws, stack, freed, top, 0);
                }
                memcpy(text, bytes, n);
                text[n] = '\0';
                break;
            }
            case VT_MAT: elementText(bytes, text); break;
            default: return StackWhackError(ws, stack, freed, top, ERR_ARG_TYPE);
            }
        }
    }
    switch (mode) {
    case ED_DOS_WINDOW:
    // In window mode `text` is still empty, as any argument was passed over above.
    case ED_DOS_COMMAND: shellRunCommand(ws, exec, text); break;
    case ED_EDIT_FILE: edStartEditor(ws->editor, text); break;
    case ED_SET_EDITOR:
        snprintf(ws->editor, sizeof ws->editor, "%s", text);
        break;
    case ED_SHOW_EDITOR: {
        // The fixed text around the setting takes 16 characters, so 32 extra bytes leave room for
        // the longest setting.
        char line[sizeof ws->editor + 32];
        snprintf(line, sizeof line, "alt_editor = '%s'\n", ws->editor);
        writeOutputText(line);
        break;
    }
    default: break;
    }
    pc += 1;
    return stmt_call(ws, stack, frame, top);
}

// Bad arguments end in StackWhackError, but a command that is too long or a program that is not
// found still yields a result code on the stack.
int32_t execProgram(Workspace* ws, ExecState* exec, ValueCell* stack, FreedBlockSet** freed, const CallFrame* frame,
                    int32_t top, bool wait) {
    if (top - frameTop(frame) < 2) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    try {
        std::string args;
        std::string program;
        // The argument text was pushed last, so it is on top with the program just below.
        if (int32_t err = execArgText(&stack[top], &args)) return StackWhackError(ws, stack, freed, top, err);
        ValueCell* progCell = &stack[top - 1];
        if (valType(progCell) != VT_STRING) return StackWhackError(ws, stack, freed, top, ERR_ARG_TYPE);
        if (stringLength(progCell) > size_t(RUN_STRING_MAX))
            return StackWhackError(ws, stack, freed, top, ERR_EXEC_COMMAND_STRING_TOO);
        program.assign(static_cast<const char*>(progCell->data), stringLength(progCell));
        // Both texts have been copied by now, as the release may free their bytes. Lowering top
        // with it keeps later error returns from releasing the two cells again.
        valRelease(ws, &stack[top]);
        valRelease(ws, progCell);
        top -= 2;

        if (program.empty()) {
            reportErrorf(ws, "No executable specified.\n");
            return StackWhackError(ws, stack, freed, top, 0);
        }
        int32_t result;
        char path[PROC_PATH_MAX];
        if (program.size() + 1 + args.size() > PROC_TEXT_MAX) {
            result = EXEC_TOO_LONG;
        } else if (!findExecutableOnPath(program.c_str(), path, sizeof path)) {
            result = EXEC_NOT_FOUND;
        } else {
            // Two extra slots hold the program path and the closing null; filling with nulls ends
            // the list after however many arguments the split stores.
            std::vector<char*> argv(size_t(EXEC_MAX_ARGS) + 2, nullptr);
            argv[0] = path;
            int32_t argc = 0;
            const char* rest = nullptr;
            // `args` has to stay alive and unchanged until procStart returns, since argv may point
            // into its buffer.
            switch (execSplitArguments(args.data(), argv.data() + 1, EXEC_MAX_ARGS, &argc, &rest)) {
            case EXEC_SPLIT_UNMATCHED:
                reportErrorf(ws, "Unmatched `\"'.\n");
                return StackWhackError(ws, stack, freed, top, 0);
            case EXEC_SPLIT_SYNTAX:
                reportErrorf(ws, "Syntax error: %s.\n", rest);
                return StackWhackError(ws, stack, freed, top, 0);
            default: break;
            }
            result = procStart(path, argv.data(), wait);
        }
        exec->lastExecResult = result;
        // The result takes the program's old row: entered with top 7, top is now 5, the result
        // goes in row 6 and 6 is returned.
        ValueCell* out = &stack[top + 1];
        valSetScalar(out, double(result));
        out->data = nullptr;
        out->size = 1;
        out->rows = 1;
        out->cols = 1;
        return top + 1;
    } catch (const std::bad_alloc&) {
        // top fits either side of the release: it still covers the arguments before it and leaves
        // them out after.
        return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    }
}

int32_t intr_exec(Workspace* ws, ExecState* exec, ValueCell* stack, FreedBlockSet** freed, const CallFrame* frame,
                  int32_t top) {
    return execProgram(ws, exec, stack, freed, frame, top, true);
}

int32_t intr_execbg(Workspace* ws, ExecState* exec, ValueCell* stack, FreedBlockSet** freed,
                    const CallFrame* frame, int32_t top) {
    return execProgram(ws, exec, stack, freed, frame, top, false);
}
