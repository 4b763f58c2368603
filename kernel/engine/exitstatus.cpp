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

bool batchCloseFiles(WorkspaceHandle* wh, std::vector<std::string>* said, bool* busy) {
    const RunWriteCheck writes;
    int32_t taken = 0;
    if (busy) *busy = false;
    if (engWorkspaceEnterBusy(wh, busy ? EngLockMode::ExclusiveNoWait : EngLockMode::Exclusive, &taken) != 0) {
        if (busy) *busy = taken != 0;
        return false;
    }
    filesCloseAll(wh->body->ws, true, said);
    engWorkspaceLeave(wh);
    return writes.lostWrites();
}
