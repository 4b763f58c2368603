// orvexprof: procedure and line reports of the profile data files that profcollect writes.
// Not the reader nor the reports (profreader.cpp, profreport.cpp).
#include "stdoutclose.h"
#include "profreport.h"

int main(int argc, char** argv) {
    const int status = orvexprofMain(argc, argv, stdout, stderr);
    return closeStandardOutput("orvexprof", "the report") ? status : 1;
}
