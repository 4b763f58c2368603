// The HDF5 library writes a file in place: a by-name write instead works on a copy beside the
// file (a reflink where the file system shares blocks) and renames it over the file once the
// library closed it without an error, so a failure or a kill midway leaves the old file whole
// (a kill leaves the copy, under the file's name with the writer's process id, a hex tag and "~",
// which the next by-name writer of the file removes once that process has gone).
// Not the handles of h5open, whose rows are written in place as the program asked.
#pragma once

#include <cstdint>

#include "files/io/fileio.h"

struct Workspace;

// The exclusion of writers of one file: an exclusive lock on the file's folder, which every
// by-name writer of a file in it holds for its whole read-modify-write (the file is replaced by a
// rename, so a lock on the file itself would not outlive it), and a shared lock on the file as it
// is, which the exclusive lock of a writer in place (a handle opened for writing, here or in
// another program, as the library takes it) keeps out. Readers take shared locks of the file and
// are never kept out. Released when it goes.
class H5WriteLock
{
public:
    H5WriteLock() = default;
    ~H5WriteLock();
    H5WriteLock(const H5WriteLock&) = delete;
    H5WriteLock& operator=(const H5WriteLock&) = delete;

    // The folder's lock for the file (links followed), waiting up to FILEIO_WRITER_WAIT_MS: 0,
    // EWOULDBLOCK when another writer held it all that time, EINTR for a stop request, or errno.
    int32_t folder(const char* file);
    // The shared lock of the file as it is now, waiting as folder() does; 0 when there is no file.
    int32_t share(const char* file);
    // Waits as share() does until no writer in place of another program holds the file, then
    // lets it go again (a writer in place of this workspace takes its own lock): 0, or as share().
    int32_t awaitWritersInPlace(Workspace* ws, const char* file);
    bool held() const { return folder_ >= 0; }

private:
    int folder_ = -1, file_ = -1;
};

class H5Replace
{
public:
    H5Replace() = default;
    ~H5Replace();
    H5Replace(const H5Replace&) = delete;
    H5Replace& operator=(const H5Replace&) = delete;

    // Makes the copy of file (links followed, owner and mode kept) or, where there is no file, an
    // empty file that takes the name at the end, under the writers' lock (H5WriteLock), held until
    // this goes. A file that a handle of the workspace holds open is written in place: a rename
    // would leave the handle on the old file. 0, or an errno value (EWOULDBLOCK and EINTR as
    // H5WriteLock gives them).
    int32_t begin(Workspace* ws, const char* file);
    // Takes the folder's lock of the writers before begin (which takes it otherwise), so that what
    // the writer reads of the file first is what it then replaces: 0, or as H5WriteLock::folder.
    int32_t lock(const char* file) { return lock_.held() ? 0 : lock_.folder(file); }
    // The name the library opens; empty before begin.
    const char* path() const { return path_; }
    // Whether the file was there at the start.
    bool existed() const { return existed_; }
    // The finished copy takes the file's place (synced first); false, with the copy removed, when
    // that fails. Call it after the library closed the file without an error.
    bool commit();

private:
    H5WriteLock lock_; // first: released after the rest
    FileIoAtomic a_{-1, "", "", false, 0, false};
    bool inPlace_ = false;
    bool existed_ = false;
    char path_[sizeof FileIoAtomic::tmpPath] = "";
};

// A failed write inside the library: its own clean-up at the process's end is left out then, as it
// would write the broken file again (and may crash doing so).
void h5NoteFailedWrite();
bool h5WriteFailed();
