// Database state of a workspace inside sqlgate, keyed by the workspace's serial number.
#include "files/dbconnections.h"

#include "files/dbcall.h"
#include "files/sqlgatelib.h"
#include "state/workspace.h"

// A run that never reached a database built-in has nothing in the connector to clear.
void dbClearWorkspace(Workspace* ws) {
    if (sqlgateLoaded()) sqlgate._dbClearAll(ws->serial);
}

void dbRegisterHandlers() {
    dbConnectRegisterHandlers();
    dbQueryRegisterHandlers();
}
