// The collector files of profiled runs: orvexprof_NNNN.oxp in the current folder, created
// exclusively under the first free number, announced, and begun with the file table.
// Not the records of the run, nor the reader.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "core/profrecords.h"
#include "engine/consoleapi.h"
#include "engine/handles.h"
#include "files/io/fileio.h"
#include "state/workspace.h"

namespace {

constexpr int32_t COLLECTOR_LAST_NUMBER = 9999; // four digits in the name

// Why the file was not made, on standard error: its path in the current folder and the reason.
void reportNotCreated(const char* name, const char* reason) {
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd)) std::snprintf(cwd, sizeof cwd, ".");
    std::fprintf(stderr, "Can't create profiler data file %s/%s: %s\n", cwd, name, reason);
}

FILE* createNext(Workspace* ws, char* name, int32_t size) {
    for (int32_t n = 1; n <= COLLECTOR_LAST_NUMBER; ++n) {
        std::snprintf(name, size_t(size), "orvexprof_%04d.oxp", n);
        // Exclusive creation: an existing file, readable or not, is never written over.
        const int fd = open(name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            reportNotCreated(name, std::strerror(errno));
            name[0] = '\0';
            return nullptr;
        }
        FILE* f = fdopen(fd, "w");
        if (!f) {
            const int error = errno;
            close(fd);
            unlink(name);
            reportNotCreated(name, std::strerror(error));
            name[0] = '\0';
            return nullptr;
        }
        std::printf("\nCollector data file: %s\n\n", name);
        writeSourceFileTable(f, ws->sourceFiles);
        return f;
    }
    char reason[64];
    std::snprintf(reason, sizeof reason, "every number up to %d is taken", int(COLLECTOR_LAST_NUMBER));
    reportNotCreated("orvexprof_NNNN.oxp", reason);
    name[0] = '\0';
    return nullptr;
}

} // namespace

FILE* openCollectorFile(WorkspaceHandle* wh, char* name, int32_t size) {
    if (size < int32_t(sizeof "orvexprof_0000.oxp")) return nullptr;
    name[0] = '\0';
    if (engWorkspaceEnter(wh, EngLockMode::Shared) != 0) return nullptr;
    FILE* f = createNext(wh->body->ws, name, size);
    engWorkspaceLeave(wh);
    return f;
}

bool closeCollectorFile(FILE* f, const char* name) {
    const bool closed = std::fclose(f) == 0;
    const uint64_t lost = profileWriteFailures() + (closed ? 0 : 1);
    if (lost == 0) return true;
    std::fprintf(stderr, "Profile data file %s is truncated: %llu failed writes\n", name,
                 static_cast<unsigned long long>(lost));
    fileIoNoteFailedWrite(); // the run lost its profile: with exit codes it fails
    return false;
}
