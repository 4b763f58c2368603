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

class H5Replace
{
public:
    H5Replace() = default;
    ~H5Replace();
    H5Replace(const H5Replace&) = delete;
    H5Replace& operator=(const H5Replace&) = delete;

    // Makes the copy of file (links followed, owner and mode kept) or, where there is no file, an
    // empty file that takes the name at the end. A file that a handle of the workspace holds open
    // is written in place: a rename would leave the handle on the old file. 0, or an errno value.
    int32_t begin(Workspace* ws, const char* file);
    // The name the library opens; empty before begin.
    const char* path() const { return path_; }
    // Whether the file was there at the start.
    bool existed() const { return existed_; }
    // The finished copy takes the file's place (synced first); false, with the copy removed, when
    // that fails. Call it after the library closed the file without an error.
    bool commit();

private:
    FileIoAtomic a_{-1, "", "", false, 0, false};
    bool inPlace_ = false;
    bool existed_ = false;
    char path_[sizeof FileIoAtomic::target + 16] = "";
};

// A failed write inside the library: its own clean-up at the process's end is left out then, as it
// would write the broken file again (and may crash doing so).
void h5NoteFailedWrite();
bool h5WriteFailed();
