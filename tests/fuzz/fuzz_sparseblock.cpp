// Fuzz target: the sparse block readers on arbitrary bytes, the descriptor form in either byte
// order and layout, and the stream form that compiled-program files use.
// Input: a selector byte (bit 0 swapped, bit 1 complex, bits 2-3 the revision 7, 0, 8 or 9), then the block.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "archive/oxablockio.h"
#include "fuzzinput.h"
#include "archive/oxasparse.h"
#include "values/valuecell.h"
#include "files/io/fileio.h"
#include "sparselib/sparsematrix.h"

namespace {

const std::string& filePath() { return fuzzFilePath("sparseblock"); }

void release(SparseMatrix* m) {
    auto* h = static_cast<SparseMatrix*>(std::malloc(sizeof *m));
    if (!h) return;
    *h = *m;
    sparseFree(h);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    FILE* f = std::fopen(filePath().c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data + 1, 1, size - 1, f);
    std::fclose(f);
    const bool swapped = data[0] & 1, complex = data[0] & 2;
    static const uint32_t revisions[4] = {7, 0, 8, 9};
    const uint32_t revision = revisions[(data[0] >> 2) & 3];
    const int fd = fileIoOpen(filePath().c_str(), FILEIO_READ);
    if (fd < 0) return 0;
    OxaBlockIn in;
    in.fd = fd;
    in.swapped = swapped;
    in.end = size - 1;
    SparseMatrix m;
    if (sparseBlockRead(&in, revision, &m, complex) == 0) {
        // What was read is written again whole: every reference it holds is sound.
        ValueCell c{};
        c.flags = VT_SPARSEMAT | (complex ? VF_COMPLEX : 0);
        c.data = &m;
        FILE* out = std::fopen("/dev/null", "wb");
        uint64_t count = 0;
        if (out && sparseBlockWriteStream(out, &m, &count, complex) == 0 && count != sparseBlockSize(&c)) std::abort();
        if (out) std::fclose(out);
        release(&m);
    }
    fileIoClose(fd);
    if (!swapped && revision == 8) {
        FILE* s = std::fopen(filePath().c_str(), "rb");
        if (s && sparseBlockReadStream(s, &m, complex) == 0) release(&m);
        if (s) std::fclose(s);
    }
    return 0;
}
