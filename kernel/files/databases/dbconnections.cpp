// Database state of a workspace inside sqlgate, keyed by the workspace's serial number.
#include "files/databases/dbconnections.h"

#include "files/databases/dbcall.h"
#include "files/databases/sqlgatelib.h"
#include "state/workspace.h"

// A run that never reached a database built-in has nothing in the connector to clear.
void dbClearWorkspace(Workspace* ws) {
    if (sqlgateLoaded()) sqlgate._dbClearAll(ws->serial);
}

void filesDatabasesRegisterHandlers() {
    dbConnectRegister();
    dbQueryRegister();
}
