// A stand-in for the .xls reader program in the book layer's tests: writes the bytes of the file
// named by its argument after the first to its standard output, then ends as that first byte
// says: '0' exits with status 0, '3' with status 3, 'k' kills itself, 'w' writes zeros without end,
// 'p' waits without end.
// Not a reader of any workbook.
#include <signal.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    std::ifstream in(argv[1], std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.empty()) return 2;
    for (size_t done = 1; done < bytes.size();) {
        const ssize_t n = write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
        if (n <= 0) return 1;
        done += size_t(n);
    }
    switch (bytes[0]) {
    case '0':
        return 0;
    case 'k':
        raise(SIGKILL);
        return 0;
    case 'p':
        for (;;) pause();
    case 'w': {
        const char zeros[4096] = {};
        while (write(STDOUT_FILENO, zeros, sizeof zeros) > 0) {
        }
        return 1;
    }
    default:
        return 3;
    }
}
