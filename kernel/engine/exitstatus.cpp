#include "engine/exitstatus.h"

#include "files/io/fileio.h"

RunWriteCheck::RunWriteCheck() : before_(fileIoFailedWrites()) {}

bool RunWriteCheck::lostWrites() const { return fileIoFailedWrites() != before_; }
