// Database state of a workspace inside sqlgate, keyed by the workspace's serial number.
#include "files/dbconnections.h"

#include "files/dbcall.h"
#include "sqlgate.h"
#include "state/workspace.h"

void dbClearWorkspace(Workspace* ws) { _dbClearAll(ws->serial); }

void dbRegisterHandlers() {
    dbConnectRegisterHandlers();
    dbQueryRegisterHandlers();
}
