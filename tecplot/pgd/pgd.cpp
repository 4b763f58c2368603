// pgd: sends the bridge's three requests once each, with fixed arguments, through the host side
// the interpreter uses. Not a viewer, nor a check of the answers: the exit status is the third's.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

#include "graphics/bridgehost.h"

namespace {

constexpr const char* HOME_VAR = "ORVEXHOME25";

// brg's folder: ORVEXHOME25, else pgd's own folder (brg is installed beside it); ends with '/'.
char* pgdHome(char* buffer) {
    buffer[0] = '\0';
    std::string home;
    if (const char* v = std::getenv(HOME_VAR); v && *v) {
        home = v;
    } else {
        char self[BRG_HOME_LEN];
        ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
        if (n <= 0) return buffer;
        home.assign(self, size_t(n));
        home.erase(home.rfind('/') + 1);
    }
    if (home.back() != '/') home += '/';
    if (home.size() < BRG_HOME_LEN) std::memcpy(buffer, home.c_str(), home.size() + 1);
    return buffer;
}

} // namespace

const char USAGE[] = "Usage: pgd [level]\n"
                     "Sends the plot bridge's three requests once each with fixed arguments; level (a\n"
                     "number) is passed on with them. The exit status is the third request's.\n"
                     "        pgd --help    # this text\n";
constexpr int EXIT_USAGE = 1;

int main(int argc, char** argv) {
    if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(USAGE, stdout);
        return 0;
    }
    char* end = nullptr;
    const double level = argc > 1 ? std::strtod(argv[1], &end) : 0.0;
    if (argc > 2 || (argc > 1 && (!*argv[1] || *end != '\0'))) {
        const char* bad = argc > 2 && end && *end == '\0' ? argv[2] : argv[1];
        std::fprintf(stderr, "pgd: unknown %s %s\n%s", bad[0] == '-' ? "option" : "argument", bad, USAGE);
        return EXIT_USAGE;
    }
    bridgeSetHomeSource(pgdHome);
    char message[BRG_MESSAGE_LEN];
    ORVEXplot("arg_homedir", "arg_macrofilename", 0, level, message, 0);
    ORVEXplotOpenLayoutFile("arg_homedir", "arg_layoutfilename", "arg_datafilename", 0, level, message, 0);
    const double zoneData[] = {1, 5, 9, 12, 15}; // one zone, five variables, the start of a block only
    std::vector<uint64_t> names = bridgeStringArrayBlock({"now", "the", "time", "to come to the aid", "country!"});
    return ORVEXplotWritePGDDataFile("arg_datafilename", "arg_datasettitle", "arg_ZoneNames", zoneData, 5,
                                     names.data(), level, message, 0);
}
