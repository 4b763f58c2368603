// Entry of the files built-ins in the dispatch table: each sub-directory's own, in one place.
// Not the workspace-clear services (closeall.cpp).
#include "files/databases/dbconnections.h"
#include "files/datasets/datasethandlers.h"
#include "files/filesystem/fsyshandlers.h"
#include "files/hdf5/h5data.h"
#include "files/io/streamhandlers.h"
#include "files/statpkg/rsfiles.h"

void filesDataframesRegisterHandlers();
void filesMatfilesRegisterHandlers();
void filesDelimitedRegisterHandlers();

void filesRegisterHandlers() {
    filesDataframesRegisterHandlers();
    filesMatfilesRegisterHandlers();
    filesFilesystemRegisterHandlers();
    filesIoRegisterHandlers();
    filesDatabasesRegisterHandlers();
    filesDatasetsRegisterHandlers();
    filesHdf5RegisterHandlers();
    filesStatpkgRegisterHandlers();
    filesDelimitedRegisterHandlers();
}
