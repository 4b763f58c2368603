// Database connections of a workspace. No database built-in opens a connection yet, so a workspace
// holds none and the clear has nothing to close.
#include "files/dbconnections.h"

int32_t _dbClearAll(void* dbHandle, int32_t flags) {
    (void)dbHandle;
    (void)flags;
    return 0;
}
