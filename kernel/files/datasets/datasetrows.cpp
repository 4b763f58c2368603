// readr, writer and seekr: rows of open data sets as matrices of doubles.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/dispatch.h"
#include "base/errortable.h"
#include "core/messages.h"
#include "core/opcodes.h"
#include "values/valuecell.h"
#include "files/datasets/datasetformat.h"
#include "files/datasets/datasethandlers.h"
#include "files/dataframes/dfargs.h"
#include "files/io/fileio.h"
#include "files/io/filetable.h"
#include "files/hdf5/h5data.h"
#include "state/interrupts.h"
#include "state/workspace.h"

namespace {

bool isDataset(int32_t kind) {
    return kind == FILE_KIND_DATASET_V96 || kind == FILE_KIND_DATASET_V92 || kind == FILE_KIND_DATASET_V89;
}

bool isMatrixFile(int32_t kind) {
    return kind == FILE_KIND_MATRIX_V96 || kind == FILE_KIND_MATRIX_V92 || kind == FILE_KIND_MATRIX_OLD_A ||
           kind == FILE_KIND_MATRIX_OLD_B;
}

constexpr int64_t READ_STOPPED = -2;

// fileTableRead in pieces of FILEIO_PIECE bytes with a stop poll before each: the total read,
// -1 when a read fails, or READ_STOPPED at a stop request (the file back at the record's position).
int64_t readPolled(Workspace* ws, int32_t slot, uint8_t* buf, uint64_t size) {
    uint64_t done = 0;
    while (done < size) {
        if (engStopPoll()) {
            fileTableSeek(ws, slot, ws->files[slot].position, 0);
            return READ_STOPPED;
        }
        const uint64_t piece = size - done < FILEIO_PIECE ? size - done : FILEIO_PIECE;
        const int64_t got = fileTableRead(ws, slot, buf + done, piece);
        if (got < 0) return done ? int64_t(done) : -1;
        done += uint64_t(got);
        if (uint64_t(got) < piece) break;
    }
    return int64_t(done);
}

// Matrix files opened as data sets (read-only doubles) read and seek as data sets do.
bool readsAsDataset(int32_t kind) { return isDataset(kind) || isMatrixFile(kind); }

// A complex matrix file holds the real block, then the imaginary one; its rows are those of the
// real block, which is where reading and seeking end.
bool isComplexMatrixFile(const FileHandleRecord& r) { return isMatrixFile(r.kind) && (r.flags & FILE_FLAG_COMPLEX); }

// Bytes of one row as seekr counts them: matrix files count the real part only.
bool seekRowSize(const FileHandleRecord& r, uint64_t* size) {
    return datasetRowSize(uint64_t(r.cols), r.elementSize, (r.flags & FILE_FLAG_COMPLEX) && !isMatrixFile(r.kind),
                          size);
}

// Where the rows end: the file size, or the end of a complex matrix file's real block.
int64_t rowsEnd(const FileHandleRecord& r) {
    if (!isComplexMatrixFile(r)) return r.fileSize;
    return int64_t(r.dataOffset) + r.rows * r.cols * 8;
}

// Reads up to n rows of a complex matrix file at the record's position: the real parts from the
// real block, the imaginary parts from the same rows of the imaginary block. 0 or an error number.
int32_t readMatrixFileRows(Workspace* ws, int32_t slot, int64_t n, ValueCell* out) {
    FileHandleRecord& r = ws->files[slot];
    const auto cols = uint64_t(r.cols);
    const uint64_t rowSize = cols * 8;
    const int64_t left = (rowsEnd(r) - r.position) / int64_t(rowSize); // never into the imaginary block
    if (n > left) n = left;
    const int64_t held = (r.fileSize - r.position) / int64_t(rowSize); // nor beyond the file's whole rows
    if (n > held) n = held;
    const uint64_t elements = uint64_t(n) * cols;
    if (n > 0 && elements / uint64_t(n) != cols) return ERR_NOMEM;
    double* d = datasetAllocDoubles(elements * 2);
    if (!d) return ERR_NOMEM;
    const uint64_t size = elements * 8;
    const int64_t imagOffset = r.position + r.rows * r.cols * 8;
    int64_t gotRe = size ? fileTableRead(ws, slot, d, size) : 0;
    int64_t gotIm = -1;
    if (gotRe >= int64_t(rowSize) && fileTableSeek(ws, slot, imagOffset, 0) == imagOffset)
        gotIm = fileTableRead(ws, slot, d + elements, size);
    if (gotRe > gotIm) gotRe = gotIm;
    if (gotRe < int64_t(rowSize)) {
        std::free(d);
        fileTableSeek(ws, slot, r.position, 0);
        return ERR_READ_PAST_END_FILE;
    }
    const uint64_t rowsRead = uint64_t(gotRe) / rowSize;
    const uint64_t k = rowsRead * cols;
    if (rowsRead < uint64_t(n)) {
        std::memmove(d + k, d + elements, k * 8);
        if (void* shrunk = std::realloc(d, k * 16)) d = static_cast<double*>(shrunk);
    }
    if (r.swapped) datasetSwapAfterRead(d, rowsRead * 2, cols, 8, nullptr, false);
    r.position += int64_t(k * 8);
    fileTableSeek(ws, slot, r.position, 0);
    valSetMatrix(out, d, int64_t(rowsRead), int64_t(cols));
    out->size = k * 2;
    out->flags |= VF_COMPLEX;
    return 0;
}

// A count or row argument: a scalar or a matrix's first element, truncated; 0 or 165.
int32_t countArg(const ValueCell* c, int64_t* out) {
    double x;
    if (c->flags & VF_REFERENCE) return ERR_ARG_TYPE;
    if (int32_t e = argFirstElement(c, ERR_ARG_TYPE, &x)) return e;
    if (std::isnan(x)) return ERR_ARG_TYPE;
    x = std::trunc(x);
    *out = x >= 9.2e18 ? INT64_MAX : x <= -9.2e18 ? INT64_MIN : int64_t(x);
    return 0;
}

// Reads up to n rows at the record's position into a new result; 0 or an error number.
int32_t readRows(Workspace* ws, int32_t slot, int64_t n, ValueCell* out) {
    FileHandleRecord& r = ws->files[slot];
    const bool complex = r.flags & FILE_FLAG_COMPLEX;
    const auto cols = uint64_t(r.cols);
    const int32_t s = r.elementSize;
    uint64_t rowSize = 0;
    if (!datasetRowSize(cols, s, complex, &rowSize) || rowSize == 0) return ERR_INVALID_FILE_TYPE;
    if (n < 0) return ERR_NOMEM;
    if (n > r.rows) n = r.rows;
    if (isComplexMatrixFile(r)) return readMatrixFileRows(ws, slot, n, out);
    // No more rows than the file still holds: a header's row count never sizes the buffer beyond
    // the file. A data set's last incomplete row is read (its bytes count in the position); a
    // matrix file's row, whose width no names bound, only when it is whole.
    const uint64_t remaining = r.fileSize > r.position ? uint64_t(r.fileSize - r.position) : 0;
    const uint64_t left = remaining / rowSize + (isMatrixFile(r.kind) || remaining % rowSize == 0 ? 0 : 1);
    if (uint64_t(n) > left) n = int64_t(left);
    if (n == 0) return ERR_READ_PAST_END_FILE;
    const uint64_t elements = uint64_t(n) * cols;
    if (n > 0 && elements / uint64_t(n) != cols) return ERR_NOMEM;
    double* d = datasetAllocDoubles(complex ? elements * 2 : elements);
    if (!d) return ERR_NOMEM;
    const uint64_t size = uint64_t(n) * rowSize; // complex: both halves
    uint64_t rowsRead;
    if (!complex) {
        const uint64_t offset = elements * 8 - size;
        auto* raw = reinterpret_cast<uint8_t*>(d) + offset;
        const int64_t got = size ? readPolled(ws, slot, raw, size) : 0;
        if (got <= 0) {
            std::free(d);
            return got == READ_STOPPED ? ERR_USER_INTERRUPT : ERR_READ_PAST_END_FILE;
        }
        r.position += got;
        rowsRead = uint64_t(got) / rowSize;
        if (r.swapped) datasetSwapAfterRead(raw, rowsRead, cols, s, r.columnTypes, false);
        datasetStoredToDoublesInPlace(d, rowsRead * cols, s, offset);
    } else {
        auto* raw = static_cast<uint8_t*>(std::malloc(size ? size : 1));
        if (!raw) {
            std::free(d);
            return ERR_NOMEM;
        }
        const int64_t got = size ? readPolled(ws, slot, raw, size) : 0;
        if (got <= 0) {
            std::free(raw);
            std::free(d);
            return got == READ_STOPPED ? ERR_USER_INTERRUPT : ERR_READ_PAST_END_FILE;
        }
        r.position += got;
        rowsRead = uint64_t(got) / rowSize;
        if (r.swapped) {
            if (int32_t e = datasetSwapAfterRead(raw, rowsRead, cols, s, r.columnTypes, true)) {
                std::free(raw);
                std::free(d);
                return e;
            }
        }
        const uint64_t k = rowsRead * cols;
        for (uint64_t i = 0; i < k; ++i) {
            d[i] = datasetStoredToDouble(raw + (2 * i) * uint64_t(s), s);
            d[k + i] = datasetStoredToDouble(raw + (2 * i + 1) * uint64_t(s), s);
        }
        std::free(raw);
    }
    if (rowsRead == 0) { // only part of a row was left
        std::free(d);
        return ERR_READ_PAST_END_FILE;
    }
    if (rowsRead < uint64_t(n)) {
        const uint64_t k = rowsRead * cols * (complex ? 2 : 1);
        if (void* shrunk = std::realloc(d, k * 8)) d = static_cast<double*>(shrunk);
    }
    valSetMatrix(out, d, int64_t(rowsRead), int64_t(cols));
    if (complex) {
        out->size = rowsRead * cols * 2;
        out->flags |= VF_COMPLEX;
    }
    return 0;
}

// Writes the rows of x at the record's position; 0 or an error number, *written the whole rows.
int32_t writeRows(Workspace* ws, int32_t slot, const ValueCell* x, uint64_t* written) {
    FileHandleRecord& r = ws->files[slot];
    const bool complex = r.flags & FILE_FLAG_COMPLEX;
    const auto cols = uint64_t(r.cols);
    const int32_t s = r.elementSize;
    uint64_t rowSize = 0;
    if (!datasetRowSize(cols, s, complex, &rowSize) || rowSize == 0) return ERR_INVALID_FILE_TYPE;
    const auto rows = uint64_t(x->rows);
    const uint64_t n = rows * cols;
    const auto* src = static_cast<const double*>(x->data);
    const bool xComplex = valIsComplex(x);
    if (!complex && xComplex) return ERR_ATTEMPT_WRITE_COMPLEX_DATA;
    if (rows && (n / rows != cols || rowSize > UINT64_MAX / rows)) return ERR_NOMEM;
    const uint64_t total = rows * rowSize;
    void* buf = nullptr;
    const void* data = src;
    if (complex) {
        buf = std::malloc(total ? total : 1);
        if (!buf) return ERR_NOMEM;
        auto* o = static_cast<uint8_t*>(buf);
        for (uint64_t i = 0; i < n; ++i) {
            const double parts[2] = {src[i], xComplex ? src[n + i] : 0.0};
            datasetDoublesToStored(parts, 2, s, o + 2 * i * uint64_t(s));
        }
        data = buf;
    } else if (s != 8 || r.swapped) { // the reversal never touches the program's value
        buf = std::malloc(total ? total : 1);
        if (!buf) return ERR_NOMEM;
        datasetDoublesToStored(src, n, s, buf);
        data = buf;
    }
    if (r.swapped && buf) {
        if (int32_t e = datasetSwapForWrite(buf, rows, cols, s, r.columnTypes, complex)) {
            std::free(buf);
            return e;
        }
    }
    const int64_t oldSize = r.fileSize;
    const uint64_t got = total ? fileTableWriteOrWhy(ws, slot, data, total) : 0;
    const int why = errno;
    std::free(buf);
    const uint64_t whole = got / rowSize;
    int32_t err = 0;
    if (got < total) {
        // A short write: cut the file back to the last whole row it now holds, never below what it held.
        const int64_t end = r.position + int64_t(whole * rowSize);
        if (end < r.position + int64_t(got)) fileIoTruncate(r.fd, end > oldSize ? end : oldSize);
        reportWriteFailure(ws, int32_t(OPC_WRITER), r.name, why);
        err = ERR_DISK_FULL;
    }
    r.position += int64_t(whole * rowSize);
    fileIoSeek(r.fd, r.position, 0);
    if (r.position > r.fileSize) {
        r.rows += (r.position - r.fileSize) / int64_t(rowSize);
        r.fileSize = r.position;
    }
    *written = whole;
    return err;
}

} // namespace

int32_t intr_readr(VmContext& ctx, int32_t top) {
    DfCall call;
    int32_t exit;
    if (!datasetBeginCall(&call, ctx, top, OPC_READR, 2, &exit)) return exit;
    ValueCell* fh = call.arg(1);
    ValueCell* nArg = call.arg(2);
    if (fh->flags & VF_REFERENCE) return call.fail(fh, ERR_MISSING_ARGS);
    int64_t n = 0;
    if (int32_t e = countArg(nArg, &n)) return call.fail(nArg, e);
    int32_t slot = 0;
    if (int32_t e = datasetHandleArg(fh, &slot)) return call.fail(fh, e);
    const FileHandleRecord& r = ctx.ws->files[slot];
    if (!fileTableInUse(ctx.ws, slot)) return call.fail(fh, ERR_FILE_HANDLE_NOT_OPEN);
    ValueCell result{};
    if (r.kind == FILE_KIND_HDF5) {
        if (n > r.rows) n = r.rows;
        // A set whose values cannot be read (a damaged file, a filter this build lacks) or held
        // in memory is the error code under trap 1.
        if (int32_t e = h5ReadRows(ctx.ws, slot, n < 0 ? INT64_MAX : n, &result))
            return e == ERR_ERROR_READING_FILE || e == ERR_NOMEM ? call.failTrappable(e) : call.fail(fh, e);
        valRelease(ctx.ws, fh);
        return call.finish(&result);
    }
    if (!readsAsDataset(r.kind)) return call.fail(fh, ERR_INVALID_FILE_TYPE);
    if (!(r.flags & FILE_FLAG_READABLE)) return call.fail(fh, ERR_FILE_NOT_OPEN_READ);
    if (r.position >= rowsEnd(r)) return call.fail(fh, ERR_READ_PAST_END_FILE);
    if (int32_t e = readRows(ctx.ws, slot, n, &result)) return call.fail(e == ERR_NOMEM ? nullptr : fh, e);
    valRelease(ctx.ws, fh);
    return call.finish(&result);
}

int32_t intr_writer(VmContext& ctx, int32_t top) {
    DfCall call;
    int32_t exit;
    if (!datasetBeginCall(&call, ctx, top, OPC_WRITER, 2, &exit)) return exit;
    ValueCell* fh = call.arg(1);
    ValueCell* x = call.arg(2);
    if (fh->flags & VF_REFERENCE) return call.fail(fh, ERR_MISSING_ARGS);
    if (valType(fh) == VT_MAT && fh->data && (fh->rows != 1 || fh->cols != 1))
        return call.fail(fh, ERR_FILE_HANDLE_MUST_SCALAR);
    int32_t slot = 0;
    if (int32_t e = datasetHandleArg(fh, &slot)) return call.fail(fh, e);
    if (x->flags & VF_REFERENCE) return call.fail(x, ERR_MISSING_ARGS);
    if (valType(x) == VT_SCALAR && valScalarToMatrix(x)) return call.fail(nullptr, ERR_NOMEM);
    if (valType(x) != VT_MAT) return call.fail(x, ERR_ARG_TYPE);
    const FileHandleRecord& r = ctx.ws->files[slot];
    const int64_t xcols = valIsEmpty(x) ? 0 : x->cols;
    if (xcols != r.cols || !fileTableInUse(ctx.ws, slot)) return call.fail(x, ERR_COLUMNS);
    if (!(r.flags & FILE_FLAG_WRITABLE)) return call.fail(fh, ERR_FILE_NOT_OPEN_WRITE);
    uint64_t written = 0;
    if (r.kind == FILE_KIND_HDF5) {
        if (valIsComplex(x)) return call.fail(x, ERR_ARG_TYPE);
        if (int32_t e = h5WriteRows(ctx.ws, slot, x)) return call.fail(fh, e);
        written = uint64_t(x->rows);
    } else if (!isDataset(r.kind)) {
        return call.fail(fh, ERR_INVALID_FILE_TYPE);
    } else if (int32_t e = writeRows(ctx.ws, slot, x, &written)) {
        return call.fail(e == ERR_NOMEM ? nullptr : fh, e);
    }
    ValueCell result{};
    valSetScalar(&result, double(written));
    valRelease(ctx.ws, fh);
    return call.finish(&result);
}

int32_t intr_seekr(VmContext& ctx, int32_t top) {
    DfCall call;
    int32_t exit;
    if (!datasetBeginCall(&call, ctx, top, OPC_SEEKR, 2, &exit)) return exit;
    ValueCell* fh = call.arg(1);
    ValueCell* rArg = call.arg(2);
    int64_t row = 0;
    if (int32_t e = countArg(rArg, &row)) return call.fail(rArg, e);
    int32_t slot = 0;
    if (int32_t e = datasetHandleArg(fh, &slot)) return call.fail(fh, e);
    FileHandleRecord& r = ctx.ws->files[slot];
    if (fileTableInUse(ctx.ws, slot) && r.kind == FILE_KIND_HDF5) {
        if (row < -1) return call.fail(rArg, ERR_CANT_SEEK_NEGATIVE_ROW);
        if (row == 0) r.position = r.rows;
        else if (row >= 1) r.position = row - 1;
        ValueCell result{};
        valSetScalar(&result, double(r.position + 1));
        valRelease(ctx.ws, fh);
        return call.finish(&result);
    }
    if (!fileTableInUse(ctx.ws, slot) || !readsAsDataset(r.kind)) return call.fail(fh, ERR_CANT_SEEKR_THIS_TYPE);
    uint64_t rowSize = 0;
    if (!seekRowSize(r, &rowSize) || rowSize == 0) return call.fail(fh, ERR_CANT_SEEKR_THIS_TYPE);
    if (row < -1) return call.fail(rArg, ERR_CANT_SEEK_NEGATIVE_ROW);
    int64_t pos;
    if (row == 0) {
        pos = isComplexMatrixFile(r) ? fileIoSeek(r.fd, rowsEnd(r), 0) : fileIoSeek(r.fd, 0, 2);
    } else if (row == -1) {
        pos = fileIoSeek(r.fd, 0, 1);
    } else {
        const uint64_t k = uint64_t(row - 1);
        const uint64_t limit = (uint64_t(INT64_MAX) - r.dataOffset) / rowSize;
        pos = fileIoSeek(r.fd, int64_t(r.dataOffset + (k < limit ? k : limit) * rowSize), 0);
    }
    if (pos < 0) return call.fail(rArg, ERR_CANT_SEEK_NEGATIVE_ROW);
    r.position = pos;
    ValueCell result{};
    valSetScalar(&result, double((pos - int64_t(r.dataOffset)) / int64_t(rowSize) + 1));
    valRelease(ctx.ws, fh);
    return call.finish(&result);
}
