// asciiconv: converts ASCII text into a data set as a command file describes.
// Not the conversion itself (acrun.cpp and the readers).
#include <cstdio>
#include <new>
#include <unistd.h>

#include "asciiconv.h"

int main(int argc, char** argv) {
    AcSettings s;
    AcWorking w;
    int status = 0;
    try {
        status = acRun(s, w, argc, argv);
    } catch (const AcStop& stop) {
        if (w.created) unlink(w.name);
        std::fputs(stop.message.c_str(), stdout);
        status = stop.status;
    } catch (const std::bad_alloc&) {
        if (w.created) unlink(w.name);
        std::fputs("ASCIICONV - Insufficient memory (1)\n", stdout);
        status = AC_STATUS_FATAL;
    }
    std::fflush(stdout);
    return status;
}
