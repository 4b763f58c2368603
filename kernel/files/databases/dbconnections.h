// A workspace's database connections as the workspace clear sees them, and the entry of the
// database built-ins. Not the built-ins themselves; the release is dbReleaseOwner (colmetaregistry.h).
#pragma once

struct Workspace;

// Closes and forgets every database connection of the workspace (its queries with them).
void dbClearWorkspace(Workspace* ws);
// Enters the database built-ins in the dispatch table.
void filesDatabasesRegisterHandlers();
