// datdump: prints each named file as a hex dump, 16 bytes to a line, with a character column.
// Not a reader of any file format.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

#include "stdoutclose.h"

namespace {

constexpr int LINE_BYTES = 16;
constexpr int HALF_BYTES = 8;
constexpr size_t READ_BLOCK = size_t(1) << 16;   // input bytes read at a time
constexpr size_t OUTPUT_BUFFER = size_t(1) << 16; // bytes of standard output written at a time
constexpr size_t LINE_TEXT_MAX = 128;             // one formatted line, offset to line end

const char HEX_DIGITS[] = "0123456789abcdef";

bool dumpPrintable(int c) { return c >= 32 && c <= 126; }

char* putHex(char* p, unsigned c) {
    *p++ = HEX_DIGITS[c >> 4];
    *p++ = HEX_DIGITS[c & 15];
    return p;
}

char* putText(char* p, const char* text) {
    const size_t n = std::strlen(text);
    std::memcpy(p, text, n);
    return p + n;
}

// One line of n bytes (1 to 16) at offset; a full line ends with its line break, the last
// partial one without (the file's closing breaks follow).
void dumpLine(const unsigned char* bytes, int n, unsigned long long offset) {
    char line[LINE_TEXT_MAX];
    char* p = line + std::snprintf(line, sizeof line, "%08llx:  ", offset);
    for (int i = 1; i <= n; ++i) {
        p = putHex(p, bytes[i - 1]);
        p = putText(p, i == HALF_BYTES ? " - " : i == LINE_BYTES ? "      " : " ");
    }
    if (n < LINE_BYTES) {
        for (int i = n + 1; i <= LINE_BYTES; ++i) {
            if (i == HALF_BYTES + 1 && n < HALF_BYTES) *p++ = ' ';
            p = putText(p, "   ");
        }
        p = putText(p, "     ");
    }
    for (int i = 1; i <= n; ++i) {
        *p++ = dumpPrintable(bytes[i - 1]) ? char(bytes[i - 1]) : '.';
        if (i == HALF_BYTES) p = putText(p, " - ");
    }
    if (n == LINE_BYTES) *p++ = '\n';
    std::fwrite(line, 1, size_t(p - line), stdout);
}

// false for a file that does not open or cannot be read, a folder among them (said so where its
// dump would stand, with the reason).
bool dumpFile(const char* name) {
    std::printf("(%s)", name);
    FILE* in = std::fopen(name, "rb");
    if (!in) {
        std::printf("  not found\n");
        return false;
    }
    struct stat st {};
    if (fstat(fileno(in), &st) == 0 && S_ISDIR(st.st_mode)) {
        std::printf("  cannot be read: %s\n", std::strerror(EISDIR));
        std::fclose(in);
        return false;
    }
    std::printf("\n");
    static unsigned char block[READ_BLOCK]; // a multiple of LINE_BYTES: lines never straddle two blocks
    unsigned long long offset = 0;
    for (size_t got; (got = std::fread(block, 1, sizeof block, in)) > 0; offset += got)
        for (size_t at = 0; at < got; at += LINE_BYTES)
            dumpLine(block + at, int(got - at < size_t(LINE_BYTES) ? got - at : LINE_BYTES), offset + at);
    const bool read = !std::ferror(in);
    if (!read) std::printf("\n(%s)  cannot be read past byte %llu: %s\n", name, offset, std::strerror(errno));
    std::printf("\n\n");
    std::fclose(in);
    return read;
}

const char USAGE[] = "Usage:  datdump file1 file2...\n";
const char USAGE_MORE[] = "        datdump --help      # this text\n"
                          "        datdump -- files... # names that begin with '-'\n";
constexpr int EXIT_UNKNOWN_FLAG = 1;
constexpr int EXIT_NOT_DUMPED = 1; // a file not found, or the dump not written

} // namespace

int main(int argc, char** argv) {
    static char output[OUTPUT_BUFFER];
    std::setvbuf(stdout, output, _IOFBF, sizeof output);
    if (argc < 2) {
        std::printf("%s", USAGE);
        return closeStandardOutput("datdump", "the usage") ? -1 : 1;
    }
    int first = 1;
    if (std::strcmp(argv[1], "--help") == 0) {
        std::printf("%s%s", USAGE, USAGE_MORE);
        return closeStandardOutput("datdump", "the usage") ? 0 : 1;
    }
    if (std::strcmp(argv[1], "--") == 0) {
        first = 2;
    } else {
        for (int i = 1; i < argc; ++i) {
            if (argv[i][0] == '-' && argv[i][1] != '\0') { // a flag, not a file: nothing is dumped
                std::fprintf(stderr, "datdump: unknown flag %s\n%s%s", argv[i], USAGE, USAGE_MORE);
                return EXIT_UNKNOWN_FLAG;
            }
        }
    }
    bool allFound = true;
    for (int i = first; i < argc && !std::ferror(stdout); ++i) allFound = dumpFile(argv[i]) && allFound; // a failed write ends it
    return closeStandardOutput("datdump", "the dump") && allFound ? 0 : EXIT_NOT_DUMPED;
}
