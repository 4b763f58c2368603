// The struct statement: structure definitions and structure declarations of a program.
// Not the structure records and their table. This build refuses the statement.
#include "compiler/structstmt.h"

#include "compiler/comperror.h"
#include "core/errortable.h"

int32_t transStruct(CompileSession* cp, const char** cursor, int32_t fileId, int32_t line) {
    return compFail(cp, ERR_NOT_IMPLEMENTED, *cursor, fileId, line);
}
