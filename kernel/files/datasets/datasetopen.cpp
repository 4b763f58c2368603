// open, close and closeall of data sets, and the header queries over file handles.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>

#include "state/callframe.h"
#include "core/assign.h"
#include "core/callsupport.h"
#include "core/codewords.h"
#include "core/dispatch.h"
#include "base/errortable.h"
#include "base/memlimit.h"
#include "core/messages.h"
#include "core/opcodes.h"
#include "base/paths.h"
#include "core/pushops.h"
#include "core/stackwhack.h"
#include "core/symtable.h"
#include "core/trap.h"
#include "values/strelems.h"
#include "values/valuecell.h"
#include "files/io/closeall.h"
#include "files/datasets/datasetformat.h"
#include "files/datasets/datasethandlers.h"
#include "files/dataframes/dfargs.h"
#include "files/io/fileio.h"
#include "files/io/filetable.h"
#include "files/hdf5/h5data.h"
#include "files/statpkg/rsfiles.h"
#include "files/io/probe.h"
#include "files/io/streamargs.h"
#include "state/execstate.h"
#include "state/interrupts.h"
#include "state/workspace.h"

namespace {

constexpr uint32_t MAGIC_V92_MATRIX_WORD = 0xEECDCDCDu;
constexpr uint16_t OLD_MATRIX_MAGIC_A = 0xEEDD;
constexpr uint16_t OLD_MATRIX_MAGIC_B = 0xDDDD;
constexpr uint16_t OLD_MATRIX_COMPLEX_BIT = 0x8000;
constexpr uint32_t OLD_MATRIX_HEADER_SIZE = 16;
constexpr int32_t NAME_MAX_CHARS = 1023;
constexpr int32_t OPEN_MODE_APPEND = 1;
constexpr int32_t OPEN_MODE_UPDATE = 2;

uint32_t word32(const uint8_t* p, uint32_t off, int32_t swapped) {
    uint32_t w;
    std::memcpy(&w, p + off, 4);
    return swapped ? swap32(w) : w;
}

uint16_t word16(const uint8_t* p, uint32_t off) {
    uint16_t w;
    std::memcpy(&w, p + off, 2);
    return w;
}

// The position of the extension's '.' in a name, or null when there is none after the last separator.
const char* extensionDot(const char* name) {
    const char* dot = std::strrchr(name, '.');
    if (!dot) return nullptr;
    if (std::strchr(dot, '\\') || std::strchr(dot, '/')) return nullptr;
    return dot;
}

// name with its extension replaced by ext (".dht").
bool withExtension(const char* name, const char* ext, char* out, size_t size) {
    const char* dot = extensionDot(name);
    const size_t stem = dot ? size_t(dot - name) : std::strlen(name);
    if (stem + std::strlen(ext) >= size) return false;
    std::memcpy(out, name, stem);
    std::strcpy(out + stem, ext);
    return true;
}

int64_t readAt(int fd, int64_t off, void* buf, uint64_t n) {
    if (fileIoSeek(fd, off, 0) != off) return -1;
    return fileIoRead(fd, buf, n);
}

// The parsed header of a data set.
struct Header {
    int32_t kind = 0;
    int64_t rows = 0;
    uint64_t cols = 0;
    int32_t elementSize = 0;
    uint32_t dataOffset = 0;
    int32_t swapped = 0;
    bool complex = false;
    uint32_t width = 8;
    int namesFd = -1;       // where the names are: the data set or the .dht
    int64_t fileSize = 0;
};

// Size checks common to every layout: 0, or 302.
int32_t checkSizes(Header* h, int64_t fileSize, bool v89) {
    uint64_t rowSize = 0;
    if (h->cols == 0 || !datasetRowSize(h->cols, h->elementSize, h->complex, &rowSize)) return ERR_FILE_HAS_BEEN_TRUNCATED;
    if (v89) {
        h->rows = fileSize / int64_t(rowSize);
        h->fileSize = h->rows * int64_t(rowSize);
        return 0;
    }
    uint32_t least = 0;
    if (!datasetDataOffset(h->cols, h->width, &least)) return ERR_FILE_HAS_BEEN_TRUNCATED;
    // The names and type bytes lie before the data; both must be in the file.
    if (h->dataOffset < DATASET_HEADER_SIZE + h->cols * (h->width + 1) || int64_t(h->dataOffset) > fileSize)
        return ERR_FILE_HAS_BEEN_TRUNCATED;
    if (h->rows < 0) return ERR_FILE_HAS_BEEN_TRUNCATED;
    h->fileSize = fileSize;
    return 0;
}

// A matrix file opened as a data set: read-only, real, doubles, the shape from the dimension kind.
int32_t matrixHeader(int fd, int32_t mode, int32_t swapped, bool complex, uint32_t dimKind, uint32_t dataOffset,
                     int32_t kind, int64_t fileSize, Header* h) {
    if (mode != 0) return ERR_INVALID_FILE_TYPE;
    uint8_t d[8] = {};
    int64_t rows = 1, cols = 1;
    if (dimKind == 1 || dimKind == 2) {
        if (readAt(fd, DATASET_HEADER_SIZE, d, 4 * dimKind) != int64_t(4 * dimKind)) return ERR_FILE_HAS_BEEN_TRUNCATED;
        if (dimKind == 1) cols = word32(d, 0, swapped);
        else rows = word32(d, 0, swapped), cols = word32(d, 4, swapped);
    } else if (dimKind != 0) {
        return ERR_INVALID_FILE_TYPE;
    }
    h->kind = kind;
    h->swapped = swapped;
    h->complex = complex;
    h->rows = rows;
    h->cols = uint64_t(cols);
    h->elementSize = 8;
    h->dataOffset = dataOffset;
    h->namesFd = -1;
    if (cols == 0 || int64_t(dataOffset) > fileSize) return ERR_FILE_HAS_BEEN_TRUNCATED;
    // No names bound the width of a matrix file: one row at least must be in the file before
    // the column types (or the names getnamef makes) are sized by it.
    if (uint64_t(cols) * 8 > uint64_t(fileSize) - dataOffset) return ERR_FILE_HAS_BEEN_TRUNCATED;
    // Both blocks of a complex file must be addressable in 64 bits: readr finds the imaginary one
    // from the real one's size.
    uint64_t bytes = 0;
    if (complex && (__builtin_mul_overflow(uint64_t(rows) * uint64_t(cols), uint64_t(16), &bytes) || // 32-bit factors
                    bytes > uint64_t(INT64_MAX) - dataOffset))
        return ERR_FILE_HAS_BEEN_TRUNCATED;
    h->fileSize = fileSize;
    return 0;
}

// The old matrix layouts 0xDDDD and 0xEEDD of a .fmt file: a 16-byte header in this system's byte
// order, then the real block and the imaginary one. The file size is the size the header implies.
int32_t oldMatrixHeader(int fd, int32_t mode, int64_t fileSize, Header* h) {
    uint8_t b[OLD_MATRIX_HEADER_SIZE] = {};
    const int64_t got = readAt(fd, 0, b, sizeof b);
    if (got < 2) return ERR_INVALID_FILE_TYPE;
    const uint16_t magic = word16(b, 0);
    if (magic != OLD_MATRIX_MAGIC_A && magic != OLD_MATRIX_MAGIC_B) return ERR_INVALID_FILE_TYPE;
    if (mode != 0) return ERR_INVALID_FILE_TYPE;
    if (got < int64_t(sizeof b)) return ERR_FILE_HAS_BEEN_TRUNCATED;
    uint64_t rows, cols;
    bool complex;
    if (magic == OLD_MATRIX_MAGIC_B) {
        rows = word16(b, 2);
        cols = word16(b, 4);
        complex = word16(b, 8) & OLD_MATRIX_COMPLEX_BIT;
    } else {
        complex = word16(b, 2) & OLD_MATRIX_COMPLEX_BIT;
        rows = word32(b, 4, 0) & 0xFFFFu;
        cols = word32(b, 8, 0) & 0xFFFFu;
    }
    // At most 65535 x 65535 elements of 16 bytes: no overflow in 64 bits.
    const uint64_t need = OLD_MATRIX_HEADER_SIZE + rows * cols * 8 * (complex ? 2 : 1);
    if (cols == 0 || uint64_t(fileSize) < need) return ERR_FILE_HAS_BEEN_TRUNCATED;
    h->kind = magic == OLD_MATRIX_MAGIC_B ? FILE_KIND_MATRIX_OLD_B : FILE_KIND_MATRIX_OLD_A;
    h->swapped = 0;
    h->complex = complex;
    h->rows = int64_t(rows);
    h->cols = cols;
    h->elementSize = 8;
    h->dataOffset = OLD_MATRIX_HEADER_SIZE;
    h->namesFd = -1;
    h->fileSize = int64_t(need);
    return 0;
}

// Reads the header of an open data set (fd) named path: 0 or an error number. *dhtFd gets the
// .dht descriptor of a v89 pair.
int32_t readHeader(int fd, const char* path, int32_t mode, Header* h, int* dhtFd, char* dhtName, size_t dhtSize) {
    uint8_t b[DATASET_HEADER_SIZE] = {};
    const int64_t fileSize = fileIoSize(fd);
    if (fileSize < 0) return ERR_FILE_HAS_BEEN_TRUNCATED;
    int64_t got = readAt(fd, 0, b, PROBE_SIZE);
    if (got == int64_t(PROBE_SIZE)) {
        int32_t swapped = 0, bitOrder = 0;
        if (checkByteOrderProbe(b, &swapped, &bitOrder)) {
            if (bitOrder) return ERR_FILE_HAS_WRONG_BIT;
            const uint32_t magic = word32(b, PROBE_MAGIC_OFFSET, swapped);
            if (magic != DATASET_V96_MAGIC && magic != MAGIC_MATRIX_FILE) return ERR_INVALID_FILE_TYPE;
            if (fileIoRead(fd, b + PROBE_SIZE, DATASET_HEADER_SIZE - PROBE_SIZE) != int64_t(DATASET_HEADER_SIZE - PROBE_SIZE))
                return ERR_FILE_HAS_BEEN_TRUNCATED;
            if (magic == MAGIC_MATRIX_FILE)
                return matrixHeader(fd, mode, swapped, word32(b, 52, swapped) & 1, word32(b, 60, swapped),
                                    word32(b, 72, swapped), FILE_KIND_MATRIX_V96, fileSize, h);
            h->kind = FILE_KIND_DATASET_V96;
            h->swapped = swapped;
            h->elementSize = int32_t(word32(b, 48, swapped));
            h->complex = word32(b, 52, swapped) & 1;
            h->dataOffset = word32(b, 72, swapped);
            h->rows = int64_t(word32(b, 80, swapped));
            h->cols = word32(b, 84, swapped);
            h->width = DATASET_V96_NAME_WIDTH;
            h->namesFd = fd;
            return checkSizes(h, fileSize, false);
        }
        const uint32_t magic = word32(b, 4, 0);
        if (magic == MAGIC_V92_MATRIX_WORD || magic == swap32(MAGIC_V92_MATRIX_WORD)) {
            const int32_t swapped = magic != MAGIC_V92_MATRIX_WORD;
            return matrixHeader(fd, mode, swapped, word32(b, 20, swapped) & 1, word32(b, 24, swapped),
                                word32(b, 28, swapped), FILE_KIND_MATRIX_V92, fileSize, h);
        }
        if (magic == DATASET_V92_MAGIC || magic == DATASET_V92_MAGIC_SWAPPED) {
            const int32_t swapped = magic == DATASET_V92_MAGIC_SWAPPED;
            if (fileIoRead(fd, b + PROBE_SIZE, DATASET_HEADER_SIZE - PROBE_SIZE) < 0) return ERR_FILE_HAS_BEEN_TRUNCATED;
            h->kind = FILE_KIND_DATASET_V92;
            h->swapped = swapped;
            h->rows = int64_t(int32_t(word32(b, 20, swapped)));
            const int32_t cols = int32_t(word32(b, 24, swapped));
            if (cols <= 0) return ERR_FILE_HAS_BEEN_TRUNCATED;
            h->cols = uint64_t(cols);
            h->complex = word32(b, 28, swapped) != 0;
            h->elementSize = int32_t(word32(b, 32, swapped));
            h->dataOffset = word32(b, 36, swapped);
            h->width = DATASET_V92_NAME_WIDTH;
            h->namesFd = fd;
            return checkSizes(h, fileSize, false);
        }
    }
    // v89: the header lies in the .dht beside the rows; a .fmt file may hold an old matrix layout.
    const char* dot = extensionDot(path);
    if (dot && strcasecmp(dot, ".fmt") == 0) return oldMatrixHeader(fd, mode, fileSize, h);
    if (!withExtension(path, ".dht", dhtName, dhtSize)) return ERR_FILE_NOT_FOUND;
    *dhtFd = fileIoOpen(dhtName, FILEIO_READ);
    if (*dhtFd < 0) return ERR_FILE_NOT_FOUND;
    std::memset(b, 0, sizeof b);
    if (fileIoRead(*dhtFd, b, 30) < 2) return ERR_INVALID_FILE_TYPE;
    const uint16_t magic = word16(b, 0);
    uint32_t flags;
    if (magic == DATASET_DHT_DADA) {
        h->cols = word16(b, 6);
        h->elementSize = word16(b, 12);
        flags = word16(b, 22);
    } else if (magic == DATASET_DHT_EEDA) {
        h->elementSize = word16(b, 2);
        h->cols = word32(b, 8, 0);
        flags = word16(b, 28);
    } else {
        return ERR_INVALID_FILE_TYPE;
    }
    h->kind = FILE_KIND_DATASET_V89;
    h->complex = flags & DATASET_DHT_COMPLEX;
    h->dataOffset = 0;
    h->width = 8;
    h->namesFd = *dhtFd;
    return checkSizes(h, fileSize, true);
}

// Reads name j (0-based) of width W into out (W + 1 bytes): false on a short read.
bool readName(int fd, uint32_t width, uint64_t j, char* out) {
    std::memset(out, 0, width + 1);
    return readAt(fd, int64_t(DATASET_HEADER_SIZE + j * width), out, width) == int64_t(width);
}

// VARINDX: the global I<name> of every column gets its number plus offset, assigned through
// the two stack cells above top. 0, an error number, or -1 after the assignment reported.
int32_t assignIndexVariables(VmContext& ctx, int32_t top, const Header& h, double offset, char* badName) {
    Workspace* ws = ctx.ws;
    char name[DATASET_V96_NAME_WIDTH + 1];
    for (uint64_t j = 0; j < h.cols; ++j) {
        if (!readName(h.namesFd, h.width, j, name)) return ERR_FILE_HAS_BEEN_TRUNCATED;
        char sym[SYM_NAME_BUF] = "I";
        size_t n = 1;
        for (size_t i = 0; name[i] && n < size_t(SYM_NAME_LEN); ++i) sym[n++] = char(std::toupper(uint8_t(name[i])));
        sym[n] = 0;
        const int64_t off = symLookup(ws, sym, 1);
        SymbolValue* v = off > 0 ? symValueByOffset(ws, off) : nullptr;
        if (!v) return ERR_VARINDX_FAILED_DURING_OPEN;
        if (v->kind == int16_t(VT_PROC) || v->kind == int16_t(VT_FUN) || v->kind == int16_t(VT_KEYWORD)) {
            std::snprintf(badName, SYM_NAME_BUF, "%s", sym);
            return ERR_ILLEGAL_ATTEMPT_REDEFINE_SYMBOL;
        }
        if (top + 2 >= ws->stackSize) return ERR_VARINDX_FAILED_DURING_OPEN;
        ValueCell* target = &ctx.stack[top + 1];
        ValueCell* value = &ctx.stack[top + 2];
        *target = ValueCell{};
        target->flags = vmRefFlags(OPC_MAT + OP_TARGET);
        target->rows = off;
        *value = ValueCell{};
        valSetScalar(value, double(j + 1) + offset);
        if (vmAssign(ws, ctx.state, ctx.state->callDepth, ctx.stack, ctx.freed, ctx.frame, target, value, top + 2) < 0)
            return -1;
    }
    return 0;
}

// Column types of v96/v92 (bytes after the names) and v89 (from the names' case); null on failure.
uint8_t* readColumnTypes(const Header& h, int32_t* err) {
    if (h.kind == FILE_KIND_MATRIX_V92 || h.kind == FILE_KIND_MATRIX_OLD_A || h.kind == FILE_KIND_MATRIX_OLD_B)
        return nullptr; // no types: every element is numeric
    auto* types = static_cast<uint8_t*>(std::malloc(h.cols));
    if (!types) {
        *err = ERR_TYPE_VECTOR_MALLOC_FAILED;
        return nullptr;
    }
    if (h.kind == FILE_KIND_MATRIX_V96) {
        std::memset(types, 1, h.cols);
        return types;
    }
    if (h.kind == FILE_KIND_DATASET_V89) {
        char name[9];
        for (uint64_t j = 0; j < h.cols; ++j) {
            if (!readName(h.namesFd, 8, j, name)) {
                std::free(types);
                *err = ERR_FILE_HAS_BEEN_TRUNCATED;
                return nullptr;
            }
            types[j] = datasetV89ColumnType(name);
        }
        return types;
    }
    if (readAt(h.namesFd, int64_t(DATASET_HEADER_SIZE + h.cols * h.width), types, h.cols) != int64_t(h.cols)) {
        std::free(types);
        *err = ERR_FILE_HAS_BEEN_TRUNCATED;
        return nullptr;
    }
    return types;
}

// The cell that the handle's target operand at pc names; null for an unknown form.
const ValueCell* targetValue(VmContext& ctx) {
    const uint32_t* pc = *ctx.pc;
    const uint32_t kind = *pc++;
    const int64_t ref = codeTakeQword(pc);
    if ((kind & ~OP_TARGET) == OPC_LMAT) {
        if (!ctx.frame || ref < 1) return nullptr;
        return &ctx.stack[int64_t(ctx.frame->argBase) + ref];
    }
    const SymbolValue* v = symValueByOffset(ctx.ws, ref);
    return v ? &v->cell : nullptr;
}

int32_t stackBase(VmContext& ctx) { return ctx.state->frame ? ctx.state->frame->top : 0; }

int32_t raise(VmContext& ctx, int32_t top, int32_t err, const char* detail) {
    vmRaiseAtRun(ctx.state, err, detail);
    return StackWhackError(ctx.ws, ctx.stack, ctx.freed, top, 0);
}

// The exclusion of writers in place of a data set opened to append or update, before its header
// is read: a handle of another program (or converter), or of another thread task, holds the file's
// lock while it writes, and the open waits for it; a handle that would append beside a writing
// handle of the same run is refused, as it would wait for itself (a second updating handle goes
// under the first one's lock). 0, or the error number after its message.
int32_t lockForWriting(Workspace* ws, const ExecState* run, FileHandleRecord& r, int32_t mode, const char* given) {
    struct stat file{};
    if (fstat(r.fd, &file) != 0) return ERR_FILE_NOT_FOUND;
    auto writer = [&r](const FileHandleRecord& o) {
        return &o != &r && o.kind != FILE_KIND_HDF5 && o.kind != FILE_KIND_RSBRIDGE && (o.flags & FILE_FLAG_WRITABLE);
    };
    auto refuse = [&](int32_t own) {
        reportErrorf(ws, FILE_OPEN_HERE_TEXT, "open", given, mode == OPEN_MODE_APPEND ? "appending" : "updating",
                     ws->files[own].flags & FILE_FLAG_APPEND ? "appending" : "writing");
        return ERR_FILE_ALREADY_OPEN;
    };
    if (const int32_t own = fileTableHandleOf(ws, file, writer)) {
        const FileHandleRecord& o = ws->files[own];
        if (mode == OPEN_MODE_UPDATE && !(o.flags & FILE_FLAG_APPEND)) return 0;
        if (o.opener == run) return refuse(own);
    }
    const int32_t e = fileIoLockInPlace(&r.fd, r.name, O_RDWR);
    if (e == EINTR) return ERR_USER_INTERRUPT;
    if (e == EWOULDBLOCK) { // another task of this program, or another program, kept it all the wait
        if (const int32_t own = fileTableHandleOf(ws, file, writer)) return refuse(own);
        reportErrorf(ws, FILE_BUSY_TEXT, "open", "open", given);
        return ERR_FILE_OPEN_ERROR;
    }
    return e == 0 ? 0 : ERR_FILE_NOT_FOUND;
}

} // namespace

bool datasetHandleVariableOpen(VmContext& ctx) {
    const ValueCell* c = targetValue(ctx);
    if (!c) return false;
    double h;
    if (argOneElement(c, ERR_ARG_TYPE, &h)) return false;
    return std::trunc(h) == h && h >= 1 && h <= FILE_HANDLE_SLOTS && fileTableInUse(ctx.ws, int32_t(h));
}

int32_t datasetPushHandle(VmContext& ctx, int32_t top, double handle) {
    const uint32_t kind = **ctx.pc;
    ++*ctx.pc;
    int32_t t = vmPushOperand(ctx.ws, ctx.state, ctx.stack, ctx.freed, *ctx.pc, top, int32_t(kind));
    if (t < 0) return t;
    if (**ctx.pc == OPC_INTSCAL) *ctx.pc += 2; // the close words: ASSIGN runs next
    valSetScalar(&ctx.stack[t + 1], handle);
    return t + 1;
}

void datasetWriteRowCount(FileHandleRecord* r) {
    uint32_t off;
    if (r->kind == FILE_KIND_DATASET_V96) off = DATASET_V96_ROWS_OFFSET;
    else if (r->kind == FILE_KIND_DATASET_V92) off = DATASET_V92_ROWS_OFFSET;
    else return;
    if (r->state != FILE_STATE_OS || r->mode == 0) return; // a file opened for reading cannot take it
    uint32_t w = uint32_t(uint64_t(r->rows));
    if (r->swapped) w = swap32(w);
    if (fileIoSeek(r->fd, off, 0) != off || fileIoWrite(r->fd, &w, 4) != 4) r->writeFailed = 1;
}

int32_t datasetHandleArg(const ValueCell* c, int32_t* slot) {
    if (c->flags & VF_REFERENCE) return ERR_MISSING_ARGS;
    double h;
    if (int32_t e = argFirstElement(c, ERR_ARG_TYPE, &h)) return e;
    if (!(std::trunc(h) == h)) return ERR_FILE_HANDLE_MUST_INTEGER;
    if (h < 1 || h > FILE_HANDLE_SLOTS) return ERR_BAD_FILE_HANDLE;
    *slot = int32_t(h);
    return 0;
}

int32_t datasetFileNameArg(ValueCell* c, const char* ext, char* out, size_t size) {
    const uint32_t t = valType(c);
    if (c->flags & VF_REFERENCE) return ERR_MISSING_ARGS;
    if (t == VT_STRING || t == VT_STRARRAY) {
        int32_t err = 0;
        const char* s = t == VT_STRING ? static_cast<const char*>(c->data) : valElementToCStr(nullptr, c, 0, &err);
        if (!s || err) return ERR_ARG_TYPE;
        const size_t n = std::strlen(s);
        if (n > size_t(NAME_MAX_CHARS) || n + std::strlen(ext) >= size) return ERR_PATH_TOO_LONG;
        std::memcpy(out, s, n + 1);
    } else if (t == VT_SCALAR || t == VT_MAT) {
        valToCString(out, c);
    } else {
        return ERR_ARG_TYPE;
    }
    if (!out[0] || !extensionDot(out)) std::strcat(out, ext);
    return 0;
}

namespace {

// Bytes that n default names take at least while they are made: the texts with their ends, a
// pointer to each, and the string array's element for each.
constexpr uint64_t DEFAULT_NAME_BYTES = 3 + 8 + 8;

// Whether n names can be made in the memory this process may have.
bool defaultNamesFit(int64_t n) { return uint64_t(n) <= memProcessMost() / DEFAULT_NAME_BYTES; }

} // namespace

int32_t datasetDefaultColumnNames(int64_t n, ValueCell* out) {
    if (n < 0 || !defaultNamesFit(n)) return ERR_NOMEM;
    if (n == 0) return valSetStringArray(out, 0, 1, nullptr);
    // The names X1..Xn straight into the string array's block, a stop poll at each.
    uint64_t chars = 0;
    for (uint64_t digits = 1, from = 1; from <= uint64_t(n); ++digits, from *= 10)
        chars += (std::min(uint64_t(n), from * 10 - 1) - from + 1) * (digits + 2); // X, the digits, the end
    uint64_t words = 0;
    char* block = strArrayBlockNew(uint64_t(n), chars, &words);
    if (!block) return ERR_NOMEM;
    auto* table = reinterpret_cast<StrArrayEntry*>(block);
    char* text = block + STRARRAY_ENTRY_BYTES * uint64_t(n);
    uint64_t at = 0;
    for (int64_t j = 1; j <= n; ++j) {
        if (engStopPollAt(j)) {
            std::free(block);
            return ERR_USER_INTERRUPT;
        }
        const int len = std::snprintf(text + at, chars - at, "X%lld", static_cast<long long>(j));
        table[j - 1] = {at, uint64_t(len) + 1};
        at += uint64_t(len) + 1;
    }
    strArraySetCell(out, block, words, n, 1);
    return 0;
}

bool datasetBeginCall(DfCall* call, VmContext& ctx, int32_t top, uint32_t opcode, int32_t args, int32_t* exit) {
    return dfBeginCall(call, ctx.ws, ctx.state, ctx.stack, ctx.freed, ctx.frame, top, int32_t(opcode), args, args,
                       false, exit);
}

int32_t stmt_open(VmContext& ctx, int32_t top) {
    Workspace* ws = ctx.ws;
    const int32_t mode = int32_t(*(*ctx.pc)++);
    const int32_t w32 = int32_t(*(*ctx.pc)++);
    const int32_t varindx = int32_t(*(*ctx.pc)++);
    const int32_t base = stackBase(ctx);
    if (top <= base) return raise(ctx, top, ERR_MISSING_ARGS, nullptr);
    char path[PATH_ABS_MAX + 8];
    if (int32_t e = datasetFileNameArg(&ctx.stack[top], ".dat", path, sizeof path)) return raise(ctx, top, e, nullptr);
    double offset = 0;
    int32_t operands = 1;
    if (varindx && top - 1 > base) {
        int32_t e = 0;
        offset = std::trunc(valAsDouble(&ctx.stack[top - 1], &e));
        if (e) offset = 0;
        operands = 2;
    }
    if (datasetHandleVariableOpen(ctx)) return raise(ctx, top, ERR_FILE_ALREADY_OPEN, nullptr);
    char given[PATH_ABS_MAX + 8]; // the name as the program gave it, for messages
    std::snprintf(given, sizeof given, "%s", path);
    pathMakeAbsolute(path);
    for (int32_t k = 0; k < operands; ++k) valRelease(ws, &ctx.stack[top - k]);
    top -= operands;
    const int32_t fmode = mode == 0 ? 0 : 2;
    const int32_t slot = w32 ? fileTableOpenFd(ws, ctx.state, path, fmode) : fileTableOpen(ws, ctx.state, path, fmode);
    if (slot < 0) return datasetPushHandle(ctx, top, -1);
    FileHandleRecord& r = ws->files[slot];
    if (const int32_t e = mode == 0 ? 0 : lockForWriting(ws, ctx.state, r, mode, given)) {
        fileTableClose(ws, ctx.state, slot);
        return raise(ctx, top, e, e == ERR_FILE_NOT_FOUND ? given : nullptr);
    }
    Header h;
    int dhtFd = -1;
    char dhtName[PATH_ABS_MAX + 8] = "";
    int32_t err = readHeader(r.fd, path, mode, &h, &dhtFd, dhtName, sizeof dhtName);
    char badName[SYM_NAME_BUF] = "";
    if (!err && h.kind != FILE_KIND_DATASET_V89 && h.kind != FILE_KIND_MATRIX_OLD_A && h.kind != FILE_KIND_MATRIX_OLD_B) {
        uint64_t rowSize = 0;
        datasetRowSize(h.cols, h.elementSize, h.complex, &rowSize);
        const uint64_t rows = uint64_t(h.rows);
        const bool exact = rowSize == 0 || rows <= (uint64_t(INT64_MAX) - h.dataOffset) / rowSize;
        if (!exact || int64_t(h.dataOffset + rows * rowSize) != h.fileSize)
            reportErrorf(ws, "WARNING: file may be corrupted:  '%s'\n", given);
    }
    if (!err && varindx && h.namesFd >= 0) err = assignIndexVariables(ctx, top, h, offset, badName);
    uint8_t* types = nullptr;
    if (!err) {
        int32_t terr = 0;
        types = readColumnTypes(h, &terr);
        if (terr == ERR_TYPE_VECTOR_MALLOC_FAILED) vmRaiseAtRun(ctx.state, terr, nullptr); // goes on without types
        else if (terr) err = terr;
    }
    if (dhtFd >= 0) fileIoClose(dhtFd);
    if (err) {
        fileTableClose(ws, ctx.state, slot);
        if (err < 0) return VM_REPORTED;
        // under trap 1 a file that is no data set, or a damaged one, gives its code as the handle
        if (ctx.state->trapFlags & TRAP_RETURN_CODES) {
            const int32_t t = datasetPushHandle(ctx, top, -1);
            if (t >= 0) valSetErrorCode(ws, &ctx.stack[t], err);
            return t;
        }
        return raise(ctx, top, err, err == ERR_FILE_NOT_FOUND ? dhtName : badName[0] ? badName : nullptr);
    }
    r.kind = h.kind;
    r.rows = h.rows;
    r.cols = int64_t(h.cols);
    r.elementSize = h.elementSize;
    r.dataOffset = h.dataOffset;
    r.swapped = h.swapped;
    r.fileSize = h.fileSize;
    r.columnTypes = types;
    r.flags = h.complex ? FILE_FLAG_COMPLEX : 0;
    r.opener = ctx.state;
    if (mode == OPEN_MODE_APPEND) {
        r.flags |= FILE_FLAG_WRITABLE | FILE_FLAG_APPEND;
        r.position = h.fileSize;
    } else {
        r.flags |= FILE_FLAG_READABLE;
        if (mode == OPEN_MODE_UPDATE) r.flags |= FILE_FLAG_WRITABLE;
        r.position = h.dataOffset;
    }
    fileIoSeek(r.fd, r.position, 0);
    return datasetPushHandle(ctx, top, slot);
}

int32_t stmt_closeallHandler(VmContext& ctx, int32_t top) {
    stmt_closeall(ctx.ws, ctx.state);
    return top;
}

namespace {

constexpr double CLOSE_NOTHING = -1; // close's result for a handle that holds nothing

// close's result: 0, or the system's error number of a failed write-out or close (never -1,
// which says there was nothing to close).
double closeResult(int32_t c) {
    if (c == 0) return 0;
    return errno > 0 ? double(errno) : double(EIO);
}

} // namespace

int32_t intr_close(VmContext& ctx, int32_t top) {
    DfCall call;
    int32_t exit;
    if (!datasetBeginCall(&call, ctx, top, OPC_CLOSEF, 1, &exit)) return exit;
    ValueCell* a = call.arg(1);
    if (a->flags & VF_REFERENCE) return call.fail(a, ERR_MISSING_ARGS);
    double h;
    if (int32_t e = argOneElement(a, ERR_ARG_TYPE, ERR_NOT_SCALAR, &h)) return call.fail(a, e);
    if (!(std::trunc(h) == h)) return call.fail(a, ERR_FILE_HANDLE_MUST_INTEGER);
    double rc = CLOSE_NOTHING;
    if (h >= FILE_FIRST_USER_HANDLE && h <= FILE_HANDLE_SLOTS && fileTableInUse(ctx.ws, int32_t(h))) {
        const auto slot = int32_t(h);
        FileHandleRecord& r = ctx.ws->files[slot];
        int32_t c;
        if (r.state == FILE_STATE_STREAM) {
            StreamErrno keep;
            const std::string name = r.name;
            const bool warned = r.writeFailed; // by the write that failed
            c = fileTableStreamClose(ctx.ws, ctx.state, slot);
            rc = closeResult(c);
            if (c != 0 && !warned) reportWriteFailure(ctx.ws, int32_t(OPC_CLOSEF), name.c_str(), errno); // its rest is lost
            keep.done(ctx.state, c != 0);
        } else {
            const std::string name = r.name;
            const bool written = (r.flags & FILE_FLAG_WRITABLE) && !r.writeFailed; // else warned by the write
            datasetWriteRowCount(&r);
            errno = 0;
            c = fileTableClose(ctx.ws, ctx.state, slot);
            rc = closeResult(c);
            if (c != 0 && written) { // what the close was to write out is lost
                const int e = errno;
                fileIoNoteFailedWrite();
                reportWriteFailure(ctx.ws, int32_t(OPC_CLOSEF), name.c_str(), e);
            }
        }
    }
    ValueCell result{};
    valSetScalar(&result, rc);
    valRelease(ctx.ws, a);
    return call.finish(&result);
}

namespace {

enum class Query { Cols, Rows, Type, Complex, VarTypes };

int32_t query(VmContext& ctx, int32_t top, uint32_t opcode, Query q) {
    DfCall call;
    int32_t exit;
    if (!datasetBeginCall(&call, ctx, top, opcode, 1, &exit)) return exit;
    ValueCell* a = call.arg(1);
    if ((q == Query::Cols || q == Query::Rows) && valType(a) == VT_MAT && !(a->flags & VF_REFERENCE) &&
        valElementCount(a) > 1) {
        reportErrorf(ctx.ws, "Error in '%s': input must be a scalar file handle\n", call.name());
        return call.fail(nullptr, ERR_INCORRECT_INPUT);
    }
    int32_t slot = 0;
    if (int32_t e = datasetHandleArg(a, &slot)) return call.fail(a, e);
    if (!fileTableInUse(ctx.ws, slot)) return call.fail(a, ERR_BAD_FILE_HANDLE);
    const FileHandleRecord& r = ctx.ws->files[slot];
    const int32_t kind = r.kind;
    const bool isStream = r.state == FILE_STATE_STREAM || kind == FILE_KIND_C_STREAM || kind == FILE_KIND_PLAIN;
    if (isStream) return call.fail(a, ERR_INVALID_FILE_TYPE);
    ValueCell result{};
    switch (q) {
    case Query::Cols: valSetScalar(&result, double(r.cols)); break;
    case Query::Rows: valSetScalar(&result, double(r.rows)); break;
    case Query::Type:
    case Query::Complex:
        if (kind == FILE_KIND_RSBRIDGE) return call.fail(a, ERR_INVALID_FILE_TYPE);
        if (kind == FILE_KIND_HDF5) valSetScalar(&result, 0);
        else if (q == Query::Type) valSetScalar(&result, double(r.elementSize));
        else valSetScalar(&result, (r.flags & FILE_FLAG_COMPLEX) ? 1 : 0);
        break;
    case Query::VarTypes: {
        if (kind != FILE_KIND_DATASET_V96 && kind != FILE_KIND_DATASET_V92 && kind != FILE_KIND_DATASET_V89 &&
            kind != FILE_KIND_MATRIX_V96 && kind != FILE_KIND_HDF5 && kind != FILE_KIND_RSBRIDGE)
            return call.fail(a, ERR_INVALID_FILE_TYPE);
        if (r.cols == 0) { // a file of no columns (a damaged one's header says so): the empty matrix
            if (valSetEmptyMatrix(&result) != 0) return call.fail(nullptr, ERR_NOMEM);
            break;
        }
        auto* d = datasetAllocDoubles(uint64_t(r.cols));
        if (!d) return call.fail(nullptr, ERR_NOMEM);
        for (int64_t j = 0; j < r.cols; ++j) d[j] = r.columnTypes ? double(r.columnTypes[j]) : 1.0;
        valSetMatrix(&result, d, r.cols, 1);
        break;
    }
    }
    valRelease(ctx.ws, a);
    return call.finish(&result);
}

} // namespace

int32_t intr_colsf(VmContext& ctx, int32_t top) { return query(ctx, top, OPC_COLSF, Query::Cols); }
int32_t intr_rowsf(VmContext& ctx, int32_t top) { return query(ctx, top, OPC_ROWSF, Query::Rows); }
int32_t intr_typef(VmContext& ctx, int32_t top) { return query(ctx, top, OPC_TYPEF, Query::Type); }
int32_t intr_iscplxf(VmContext& ctx, int32_t top) { return query(ctx, top, OPC_ISCPLXF, Query::Complex); }
int32_t intr_vartypef(VmContext& ctx, int32_t top) {
    return query(ctx, top, OPC_VARTYPEF, Query::VarTypes);
}

int32_t intr_getnamef(VmContext& ctx, int32_t top) {
    DfCall call;
    int32_t exit;
    if (!datasetBeginCall(&call, ctx, top, OPC_GETNAMEF, 1, &exit)) return exit;
    ValueCell* a = call.arg(1);
    int32_t slot = 0;
    if (int32_t e = datasetHandleArg(a, &slot)) return call.fail(a, e);
    if (!fileTableInUse(ctx.ws, slot)) return call.fail(a, ERR_BAD_FILE_HANDLE);
    FileHandleRecord& r = ctx.ws->files[slot];
    if (r.kind == FILE_KIND_HDF5) {
        ValueCell names{};
        // A headers attribute that holds no names is the error code under trap 1.
        if (int32_t e = h5ColumnNames(ctx.ws, slot, &names))
            return e == ERR_ERROR_READING_FILE ? call.failTrappable(e) : call.fail(nullptr, e);
        valRelease(ctx.ws, a);
        return call.finish(&names);
    }
    if (r.kind == FILE_KIND_RSBRIDGE) {
        ValueCell names{};
        if (int32_t e = rsHandleHeaders(ctx.ws, slot, &names)) return call.fail(nullptr, e);
        valRelease(ctx.ws, a);
        return call.finish(&names);
    }
    if (r.kind == FILE_KIND_MATRIX_V96) {
        ValueCell result{};
        if (int32_t e = datasetDefaultColumnNames(r.cols, &result)) return call.fail(nullptr, e);
        valRelease(ctx.ws, a);
        return call.finish(&result);
    }
    int fd = r.fd;
    int dht = -1;
    uint32_t width = 8;
    char dhtName[PATH_ABS_MAX + 8];
    if (r.kind == FILE_KIND_DATASET_V96) {
        width = DATASET_V96_NAME_WIDTH;
    } else if (r.kind == FILE_KIND_DATASET_V89) {
        if (!withExtension(r.name, ".dht", dhtName, sizeof dhtName) || (dht = fileIoOpen(dhtName, FILEIO_READ)) < 0)
            return call.failf(ERR_FILE_NOT_FOUND, "%s", dhtName);
        fd = dht;
    } else if (r.kind != FILE_KIND_DATASET_V92) {
        return call.fail(a, ERR_INVALID_FILE_TYPE);
    }
    const auto n = uint64_t(r.cols);
    char** names = static_cast<char**>(std::calloc(n ? n : 1, sizeof(char*)));
    char* text = static_cast<char*>(std::calloc(n ? n : 1, width + 1));
    bool ok = names && text;
    for (uint64_t j = 0; ok && j < n; ++j) {
        names[j] = text + j * (width + 1);
        ok = readName(fd, width, j, names[j]);
    }
    if (dht >= 0) fileIoClose(dht);
    else fileIoSeek(r.fd, r.position, 0);
    ValueCell result{};
    int32_t err = !names || !text ? ERR_NOMEM : !ok ? ERR_FILE_HAS_BEEN_TRUNCATED : 0;
    if (!err) err = valSetStringArray(&result, int64_t(n), 1, names);
    std::free(names);
    std::free(text);
    if (err == ERR_FILE_HAS_BEEN_TRUNCATED) return call.failf(err, "%s", r.name);
    if (err) return call.fail(nullptr, err);
    valRelease(ctx.ws, a);
    return call.finish(&result);
}

int32_t intr_getname(VmContext& ctx, int32_t top) {
    DfCall call;
    int32_t exit;
    if (!datasetBeginCall(&call, ctx, top, OPC_GTNAM, 1, &exit)) return exit;
    ValueCell* a = call.arg(1);
    char path[PATH_ABS_MAX + 8];
    if (int32_t e = datasetFileNameArg(a, ".dat", path, sizeof path)) return call.fail(a, e);
    pathMakeAbsolute(path);
    const int fd = fileIoOpen(path, FILEIO_READ);
    if (fd < 0) return call.failf(ERR_FILE_NOT_FOUND, "%s", path);
    Header h;
    int dht = -1;
    char dhtName[PATH_ABS_MAX + 8] = "";
    int32_t err = readHeader(fd, path, 0, &h, &dht, dhtName, sizeof dhtName);
    double* d = nullptr;
    if (!err && h.namesFd < 0) err = ERR_INVALID_FILE_TYPE; // a matrix file has no names
    if (!err) {
        d = datasetAllocDoubles(h.cols);
        if (!d) err = ERR_NOMEM;
    }
    char name[DATASET_V96_NAME_WIDTH + 1];
    for (uint64_t j = 0; !err && j < h.cols; ++j) {
        if (!readName(h.namesFd, h.width, j, name)) err = ERR_FILE_HAS_BEEN_TRUNCATED;
        else std::memcpy(&d[j], name, 8);
    }
    if (dht >= 0) fileIoClose(dht);
    fileIoClose(fd);
    if (err) {
        std::free(d);
        if (err == ERR_FILE_NOT_FOUND) return call.failf(err, "%s", dhtName);
        if (err == ERR_FILE_HAS_BEEN_TRUNCATED) return call.failf(err, "%s", path);
        return call.fail(a, err);
    }
    ValueCell result{};
    valSetMatrix(&result, d, int64_t(h.cols), 1);
    valRelease(ctx.ws, a);
    return call.finish(&result);
}
