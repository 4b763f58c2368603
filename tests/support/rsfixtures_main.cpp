// rsfixtures <folder>: writes the statistical-package fixtures there (tests/lang/files/statpkg/data/
// holds a copy).
#include <cstdio>

#include "rsfixtures.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: rsfixtures <folder>\n");
        return 2;
    }
    if (rsWriteFixtures(argv[1])) return 0;
    std::fprintf(stderr, "rsfixtures: could not write the files in %s\n", argv[1]);
    return 1;
}
