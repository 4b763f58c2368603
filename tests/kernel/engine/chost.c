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

/* 0 when running text reports error want through the hook, with its number's text. */
static int firstError(WorkspaceHandle* wh, const char* program, uint32_t want, char* text) {
    errorCount = 0;
    if (runText(wh, program) == 0 || errorCount == 0) return 1;
    if (lastError.errnum != want) {
        printf("error %u, not %u\n", (unsigned)lastError.errnum, (unsigned)want);
        return 2;
    }
    return strcmp(ORVEX_ErrorText(text, (int32_t)want), lastError.message) != 0 ? 3 : 0;
}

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
    /* A run-time error and a compile error reach the host as records. */
    if (firstError(wh, "a = 1;\nb = zeros(2, 2);\nc = b[5, 1];\n", 58, text) != 0) return 5;
    if (firstError(wh, "a = 1;\nb = {}[2];\n", 8, text) != 0) return 6;
    ORVEX_FreeWorkspace(wh);
    ORVEX_Shutdown();
    ORVEX_GlobalFree();
    return 0;
}
