// Entry of the matrix, string, procedure, structure and ASCII number file built-ins in the dispatch table.
#include "files/matfiles/asciiload.h"
#include "files/matfiles/matfile.h"
#include "files/matfiles/structfile.h"

void filesMatfilesRegisterHandlers() {
    matfileRegister();
    asciiLoadRegister();
    structFileRegister();
}
