/* A host written in C99 against the embedding interface: it sets the engine up on the build's
   home folder, runs a statement given as text and reads its value, and takes the errors of
   failing texts through the formatted-error hook. Usage: chost <home folder>; status 0 when every check
   holds, else the number of the first failed check. Standard error must stay empty: while an error
   hook is set, errors go to it alone. */
#include <stdio.h>
#include <string.h>

#include "engine/orvex.h"

static formatted_error lastError;
static int errorCount;

static void takeError(const formatted_error* e) {
    if (e->kind == ERR_KIND_ERROR && errorCount++ == 0) lastError = *e;
}

static void ignoreOutput(const char* text) { (void)text; }

static int runText(WorkspaceHandle* wh, const char* text) {
    ProgramHandle* ph = ORVEX_CompileString(wh, text, 0, 0);
    int32_t status;
    if (!ph) return -1;
    status = ORVEX_Execute(ph);
    ORVEX_FreeProgram(ph);
    return status;
}

/* 0 when running text reports error want through the hook, with its number's text and, for a
   line other than -1, the line within the text, which the line the engine writes for the record
   leaves out. */
static int firstError(WorkspaceHandle* wh, const char* program, uint32_t want, int32_t line, char* text) {
    char written[ERR_NAME_LEN + 2 * ERR_TEXT_LEN];
    errorCount = 0;
    if (runText(wh, program) == 0 || errorCount == 0) return 1;
    if (lastError.errnum != want || (line != -1 && lastError.line != line)) {
        printf("error %u at line %d, not %u at %d\n", (unsigned)lastError.errnum, (int)lastError.line,
               (unsigned)want, (int)line);
        return 2;
    }
    if (strcmp(ORVEX_ErrorText(text, (int32_t)want), lastError.message) != 0) return 3;
    ORVEX_FormatErrorLine(&lastError, written, (int64_t)sizeof written);
    if (lastError.name[0] != '\0' || strstr(written, "line") != NULL) {
        printf("written as: %s", written);
        return 4;
    }
    return 0;
}

struct failing {
    const char* program;
    uint32_t error;
    int32_t line;
};

/* Run-time errors (of the loop and of a built-in) and compile errors on line 2 of three, after
   two statements on line 1, after comments, and in a text of one line. */
static const struct failing failingTexts[] = {
    {"b = zeros(2, 2);\nc = b[5, 1];\nd = 3;\n", 58, 2},
    {"a = 1;\nb = {}[2];\nc = 3;\n", 8, 2},
    {"a = 1; b = zeros(2, 2);\nc = 3; d = b[5, 1];\n", 58, 2},
    {"a = 1; b = 2;\nc = 3; d = {}[2];\n", 8, 2},
    {"a = 1;\n/* two\nlines */\n\nb = {}[2];\n", 8, 5},
    {"a = 1;\n// one\nb = zeros(2, 2); c = b[5, 1];", 58, 3},
    {"b = {}[2];", 8, 1},
    {"b = zeros(2, 2); c = b[5, 1];", 58, 1},
    {"x = 1;\nc = chol(-eye(2));\n", 121, 2},
};

int main(int argc, char** argv) {
    WorkspaceHandle* wh;
    ApiMatrix_s* m;
    char text[ORVEX_ERROR_TEXT_LEN];
    if (argc != 2 || ORVEX_GlobalInit() != 0 || ORVEX_SetHome(argv[1]) != 0 || ORVEX_Initialize() != 0) return 1;
    ORVEX_SetOutputHook(ignoreOutput);
    ORVEX_SetFmtErrorOutputHook(takeError);
    wh = ORVEX_CreateWorkspace("chost");
    if (!wh) return 2;
    if (runText(wh, "x = 6 * 7;") != 0) return 3;
    m = ORVEX_GetMatrix(wh, "x");
    if (!m || m->rows != 1 || m->cols != 1 || m->data[0] != 42) return 4;
    ORVEX_ReleaseMatrix(m);
    /* Run-time and compile errors reach the host as records. */
    for (size_t i = 0; i < sizeof failingTexts / sizeof failingTexts[0]; ++i) {
        const struct failing* f = &failingTexts[i];
        int e = firstError(wh, f->program, f->error, f->line, text);
        if (e != 0) {
            printf("text %u: check %d\n", (unsigned)i, e);
            return 5;
        }
    }
    ORVEX_FreeWorkspace(wh);
    ORVEX_Shutdown();
    ORVEX_GlobalFree();
    return 0;
}
