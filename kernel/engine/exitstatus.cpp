#include "engine/exitstatus.h"

#include "engine/handles.h"
#include "files/io/closeall.h"
#include "files/io/fileio.h"
#include "state/enginelock.h"
#include "state/workspace.h"

RunWriteCheck::RunWriteCheck() : before_(fileIoFailedWrites()) {}

bool RunWriteCheck::lostWrites() const { return fileIoFailedWrites() != before_; }

bool batchCloseFiles(WorkspaceHandle* wh, std::vector<std::string>* said) {
    const RunWriteCheck writes;
    if (engWorkspaceEnter(wh, EngLockMode::Exclusive) != 0) return false;
    filesCloseAll(wh->body->ws, true, said);
    engWorkspaceLeave(wh);
    return writes.lostWrites();
}
