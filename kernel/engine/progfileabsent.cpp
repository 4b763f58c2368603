// Stand-ins for the compiled-program file services until the file module joins the build: every
// call answers "Not implemented yet" (20), so hosts get a clear error and nothing is written.
#include "engine/progfile.h"

#include "core/errortable.h"

int32_t progFileReadHeader(const char* path, char* name) {
    (void)path;
    if (name) name[0] = '\0';
    return ERR_NOT_IMPLEMENTED;
}

int32_t progFileLoad(CompiledProgram* cp, ExecState* st, const char* path, int32_t a, int32_t b) {
    (void)cp, (void)st, (void)path, (void)a, (void)b;
    return ERR_NOT_IMPLEMENTED;
}

int32_t progImageLoad(CompiledProgram* cp, const void* image) {
    (void)cp, (void)image;
    return ERR_NOT_IMPLEMENTED;
}

int32_t progFileSave(Workspace* ws, ExecState* st, const uint32_t* code, int64_t codeLength, const char* path,
                     const char* extra, WorkspaceBody* body) {
    (void)ws, (void)st, (void)code, (void)codeLength, (void)path, (void)extra, (void)body;
    return ERR_NOT_IMPLEMENTED;
}
