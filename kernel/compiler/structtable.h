// The workspace's table of structure definitions as a whole.
// Not the definition parser nor the structure values.
#pragma once

struct Workspace;

// Frees each definition's member list, then the definition array; the count becomes 0.
void structTableFree(Workspace* ws);
