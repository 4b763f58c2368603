// asciiconv: converts ASCII text into a data set as a command file describes.
// Not the conversion itself (acrun.cpp and the readers).
#include <csignal>
#include <cstdio>
#include <new>
#include <unistd.h>

#include "asciiconv.h"

namespace {

AcWorking* working = nullptr;

// A signal that ends the run removes its working file, then ends the process as the signal would.
void removeWorkingAndEnd(int sig) {
    if (working && working->created) unlink(working->name);
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

void removeWorkingOnSignals(AcWorking* w) {
    working = w;
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) {
        struct sigaction sa {};
        sa.sa_handler = removeWorkingAndEnd;
        sigemptyset(&sa.sa_mask);
        sigaction(sig, &sa, nullptr);
    }
    // Over the file-size limit a write fails with EFBIG and takes the failed-write path.
    std::signal(SIGXFSZ, SIG_IGN);
}

} // namespace

int main(int argc, char** argv) {
    AcSettings s;
    AcWorking w;
    removeWorkingOnSignals(&w);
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
