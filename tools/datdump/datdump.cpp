// datdump: prints each named file as a hex dump, 16 bytes to a line, with a character column.
// Not a reader of any file format.
#include <cstdio>

namespace {

constexpr int LINE_BYTES = 16;
constexpr int HALF_BYTES = 8;

bool dumpPrintable(int c) { return c >= 32 && c <= 126; }

// The character column of n bytes read from the second handle.
void dumpColumn(FILE* chars, int n, bool endLine) {
    for (int i = 1; i <= n; ++i) {
        const int c = std::fgetc(chars);
        if (dumpPrintable(c)) std::printf("%c", c);
        else std::printf(".");
        if (i == HALF_BYTES) std::printf(" - ");
        if (i == LINE_BYTES && endLine) std::printf("\n");
    }
}

void dumpFile(const char* name) {
    std::printf("(%s)", name);
    FILE* hex = std::fopen(name, "rb");
    FILE* chars = hex ? std::fopen(name, "rb") : nullptr;
    if (!hex || !chars) {
        std::printf("  not found\n");
        if (hex) std::fclose(hex);
        return;
    }
    std::printf("\n");
    unsigned long long offset = 0;
    int inLine = 0;
    for (int c; (c = std::fgetc(hex)) != EOF; ++offset) {
        if (inLine == 0) std::printf("%08llx:  ", offset);
        ++inLine;
        if (inLine == HALF_BYTES) std::printf("%02x - ", c);
        else if (inLine == LINE_BYTES) std::printf("%02x      ", c);
        else std::printf("%02x ", c);
        if (inLine == LINE_BYTES) {
            dumpColumn(chars, LINE_BYTES, true);
            inLine = 0;
        }
    }
    if (inLine > 0) {
        for (int i = inLine + 1; i <= LINE_BYTES; ++i) {
            if (i == HALF_BYTES + 1 && inLine < HALF_BYTES) std::printf(" ");
            std::printf("   ");
        }
        std::printf("     ");
        dumpColumn(chars, inLine, false);
    }
    std::printf("\n\n");
    std::fclose(hex);
    std::fclose(chars);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::printf("Usage:  datdump file1 file2...\n");
        return -1;
    }
    for (int i = 1; i < argc; ++i) dumpFile(argv[i]);
    return 0;
}
