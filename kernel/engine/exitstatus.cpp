#include "engine/exitstatus.h"

#include "core/errors.h"
#include "engine/handles.h"
#include "files/io/closeall.h"
#include "files/io/fileio.h"
#include "state/enginelock.h"
#include "state/workspace.h"

RunWriteCheck::RunWriteCheck() : before_(fileIoFailedWrites()), errorsBefore_(errErrorReports()) {}

bool RunWriteCheck::lostWrites() const { return fileIoFailedWrites() != before_; }

bool RunWriteCheck::errorsReported() const { return errErrorReports() != errorsBefore_; }

bool batchCloseFiles(WorkspaceHandle* wh) {
    const RunWriteCheck writes;
    if (engWorkspaceEnter(wh, EngLockMode::Exclusive) != 0) return false;
    filesCloseAll(wh->body->ws, true);
    engWorkspaceLeave(wh);
    return writes.lostWrites();
}
