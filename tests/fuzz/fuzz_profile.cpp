// Fuzz target: the profile reader and both reports on an arbitrary profile data file. A refused
// record is an ordinary end; reports and messages go to /dev/null.
#include <cstdint>
#include <cstdio>
#include <string>

#include "profreader.h"
#include "profreport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FILE* quiet = std::fopen("/dev/null", "w");
    const std::string text(reinterpret_cast<const char*>(data), size);
    ProfileTables t;
    if (profReadText(text, "fuzz.oxp", t, quiet)) {
        ReportSettings s;
        s.procOrder = "ectp";
        s.lineOrder = "tcfl";
        reportProcedures(quiet, t, s, "fuzz.oxp");
        reportLines(quiet, t, s);
    }
    return 0;
}
