// The desktop program's crash dumps: on a fatal signal a dump file is written and the crash reporter started.
// Not a recovery: after the dump the process dies of its signal as it would have without the handler.
#pragma once

#include <QString>

class BreakpadQt
{
public:
    // The first call installs the handler of SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT on its own stack.
    static BreakpadQt& instance();

    // The folder of the dumps, relative to the program's folder unless absolute; created, the user's only.
    void setDumpPath(const QString& path);
    // The program started with the dump file as its one argument, relative to the program's folder unless absolute.
    void setReporter(const QString& path);

    BreakpadQt(const BreakpadQt&) = delete;
    BreakpadQt& operator=(const BreakpadQt&) = delete;

private:
    BreakpadQt();
};
