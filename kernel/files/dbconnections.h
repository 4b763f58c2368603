// The workspace's database state as the workspace clear and release see it, and the entry of the
// database built-ins. Not the built-ins themselves nor the SQL library behind them.
#pragma once

struct Workspace;

// Closes and forgets every database connection of the workspace (its queries with them).
void dbClearWorkspace(Workspace* ws);
// Drops the workspace's whole registry inside sqlgate.
void dbFreeWorkspace(Workspace* ws);
// Enters the database built-ins in the dispatch table.
void dbRegisterHandlers();
