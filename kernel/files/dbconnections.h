// The workspace's database connections as the workspace clear sees them.
// Not the database built-ins nor the SQL driver layer.
#pragma once

#include <cstdint>

// Closes every database connection behind the handle; flags are passed through (0). Returns 0.
int32_t _dbClearAll(void* dbHandle, int32_t flags);
