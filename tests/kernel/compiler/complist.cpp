// complist: compiles a program text (or, with -f, a source file) in a fresh workspace and prints
// its code words by name, then every error report of the compile.
// Usage: complist [-c] [-l] [-g names] [-p names] [-f file | text...]
//   -c chained + and -, -l line numbers, -g/-p comma-separated globals: matrices / procedures
#include <cstdio>
#include <cstring>
#include <string>

#include "complisting.h"
#include "core/opcodes.h"

int main(int argc, char** argv) {
    CompSession s;
    std::string text;
    const char* file = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-c") == 0) s.ws->chainedOps[0].enabled = 1;
        else if (std::strcmp(argv[i], "-l") == 0) s.ws->lineNumbers = 1;
        else if (std::strcmp(argv[i], "-f") == 0 && i + 1 < argc) file = argv[++i];
        else if ((std::strcmp(argv[i], "-g") == 0 || std::strcmp(argv[i], "-p") == 0) && i + 1 < argc) {
            int32_t type = argv[i][1] == 'g' ? 6 : 8;
            std::string names = argv[++i];
            for (size_t at = 0; at <= names.size();) {
                size_t comma = names.find(',', at);
                if (comma == std::string::npos) comma = names.size();
                if (comma > at) s.declare(names.substr(at, comma - at).c_str(), type);
                at = comma + 1;
            }
        }
        else {
            if (!text.empty()) text += ' ';
            text += argv[i];
        }
    }
    int32_t r = file ? s.compileFile(file) : s.compileText(text.c_str());
    for (const std::string& line : s.listing()) std::printf("%s\n", line.c_str());
    for (const formatted_error& e : s.reports)
        std::printf("error %d (kind %d) line %d file '%s': %s '%s'\n", int(e.errnum), int(e.kind), int(e.line),
                    e.name, e.message, e.detail);
    std::printf("result %d, %lld bytes\n", int(r), (long long)s.cp->codeLength);
    return r == 0 ? 0 : 1;
}
