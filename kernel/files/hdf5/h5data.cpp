// HDF5 data sets: h5create, h5open, h5read, h5write, their attributes, and the rows and names of
// handles of kind 3. Every read goes through the reader process of the file (h5reader.h); the
// writers and the handles opened for writing use the library in-process, on a file that opened
// cleanly in a reader first.
// Not the reader program, nor the table of open files.
#include "files/hdf5/h5data.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <unistd.h>

#include "core/dispatch.h"
#include "base/errortable.h"
#include "core/messages.h"
#include "core/opcodes.h"
#include "base/paths.h"
#include "core/trap.h"
#include "values/valuecell.h"
#include "files/datasets/datasethandlers.h"
#include "files/dataframes/dfargs.h"
#include "files/io/filetable.h"
#include "files/hdf5/h5lib.h"
#include "files/hdf5/h5reader.h"
#include "files/hdf5/h5replace.h"
#include "h5read/h5wide.h"
#include "values/ndlayout.h"
#include "state/execstate.h"
#include "state/workspace.h"

namespace {

constexpr int32_t H5_MAX_RANK = 32;

// The four ids of a handle opened for writing: data set, file, file space, memory space.
struct H5Ids {
    hid_t dset, file, fspace, mspace;
};

// The body of a handle: a handle opened for reading keeps the reader of its file; one opened for
// writing the library's ids. Both keep the "headers" attribute as it was read at the open.
struct H5Handle {
    H5Ids ids{-1, -1, -1, -1};
    std::unique_ptr<H5Reader> reader;
    int32_t rank = 0;
    H5Answer headersAnswer = H5Answer::OK;
    H5Step headersStep = H5_STEP_ATTR_OPEN;
    H5AttrValue headers;
    std::string lackedFilter; // of the last read that failed for it, as the reader named it
    std::vector<H5Rounded> rounded; // of the last read
    uint64_t roundedRow = 0;        // the row that read began at
    std::string set;          // the data set's path inside the file, without leading '/'
};
static_assert(sizeof(H5Handle*) <= sizeof(FileHandleRecord::kindIds));

H5Handle* handleOf(const FileHandleRecord& r) {
    H5Handle* h;
    std::memcpy(&h, r.kindIds, sizeof h);
    return h;
}

int32_t closeIds(const H5Ids& ids) {
    int32_t rc = 0;
    if (ids.mspace >= 0 && h5.Sclose(ids.mspace) < 0) rc = 1;
    if (ids.fspace >= 0 && h5.Sclose(ids.fspace) < 0) rc = 1;
    if (ids.dset >= 0 && h5.Dclose(ids.dset) < 0) rc = 1;
    if (ids.file >= 0 && h5.Fclose(ids.file) < 0) rc = 1;
    return rc;
}

int32_t closeHandle(FileHandleRecord* r) {
    H5Handle* h = handleOf(*r);
    if (!h) return 0;
    const int32_t rc = closeIds(h->ids);
    if (rc != 0 && h->ids.file >= 0) {
        const int e = errno;
        h5NoteFailedWrite(); // the library holds the file half written (see h5WriteRows)
        errno = e;
    }
    delete h; // a reader ends with it
    std::memset(r->kindIds, 0, sizeof r->kindIds);
    return rc;
}

// A string argument's text, or null.
const char* stringArg(const ValueCell* c) {
    if (valType(c) != VT_STRING || !c->data) return nullptr;
    return static_cast<const char*>(c->data);
}

// The file argument made absolute into out (more than PATH_MAX bytes): 0, or the error of a
// value that is not a string or a path longer than the system's.
int32_t fileNameArg(const ValueCell* c, char* out, size_t size) {
    const char* s = stringArg(c);
    if (!s) return ERR_INPUT_1_MUST_STRING;
    const size_t n = std::strlen(s);
    if (n >= PATH_MAX || n >= size) return ERR_PATH_TOO_LONG;
    std::memcpy(out, s, n + 1);
    if (pathMakeAbsolute(out) == 0 || out[0] == '/') return 0;
    // Longer than a normalised path: the current folder before it as it stands.
    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof cwd)) return 0; // used as given, relative to the current folder
    const std::string full = std::string(cwd) + '/' + s;
    if (full.size() >= PATH_MAX || full.size() >= size) return ERR_PATH_TOO_LONG;
    std::memcpy(out, full.c_str(), full.size() + 1);
    return 0;
}

// The numbers of a scalar or matrix argument; false for another kind.
bool numbersArg(const ValueCell* c, std::vector<double>* out) {
    if (valType(c) == VT_SCALAR) {
        out->assign(1, c->value);
        return true;
    }
    if (valType(c) != VT_MAT || valIsComplex(c)) return false;
    const int64_t n = valIsEmpty(c) || !c->data ? 0 : c->rows * c->cols;
    const auto* d = static_cast<const double*>(c->data);
    out->assign(d, d + n);
    return true;
}

int32_t failMsg(const DfCall& call, int32_t err, const char* fmt, const char* a = "", const char* b = "",
                const char* c = "") {
    reportErrorf(call.ws, fmt, call.name(), a, b, c);
    return call.fail(nullptr, err);
}

// failMsg for a failure of the file's contents, which trap 1 turns into the error code.
int32_t failMsgTrappable(const DfCall& call, int32_t err, const char* fmt, const char* a = "", const char* b = "",
                         const char* c = "") {
    reportErrorf(call.ws, fmt, call.name(), a, b, c);
    return call.failTrappable(err);
}

hid_t typeByName(const char* s) {
    if (!std::strncmp(s, "double", 6)) return h5.T_NATIVE_DOUBLE;
    if (!std::strncmp(s, "float", 5)) return h5.T_NATIVE_FLOAT;
    if (!std::strncmp(s, "int64", 5)) return h5.T_NATIVE_INT64;
    if (!std::strncmp(s, "int32", 5)) return h5.T_NATIVE_INT32; // signed: negative values must survive
    if (!std::strncmp(s, "uint64", 6)) return h5.T_NATIVE_UINT64;
    if (!std::strncmp(s, "uint32", 6)) return h5.T_NATIVE_UINT32;
    return -1;
}

int32_t finishScalar(const DfCall& call, double x) {
    ValueCell result{};
    valSetScalar(&result, x);
    valRelease(call.ws, call.arg(1));
    return call.finish(&result);
}

// The file and data-set arguments of a by-name call.
struct H5Names {
    char file[sizeof FileIoAtomic::tmpPath]; // made absolute; a writer's copy beside the file
    const char* shown;           // the name as the program gave it, for messages
    const char* name;            // the data set's path inside the file
};

// File, data set and space of a by-name call, closed when it goes, with the errors the library
// kept for this thread: a thread's errors left at the program's end keep the library from closing
// (its close at exit then loops and says so).
struct H5Open {
    hid_t file = -1, dset = -1, space = -1;
    ~H5Open() {
        if (space >= 0) h5.Sclose(space);
        if (dset >= 0) h5.Dclose(dset);
        if (file >= 0) h5.Fclose(file);
        h5.Eclear2(H5E_DEFAULT);
    }
};

// Closes what h holds, the file last, whose close writes what the library still holds: false when
// a close failed.
bool h5CloseChecked(H5Open* h) {
    bool ok = true;
    if (h->space >= 0 && h5.Sclose(h->space) < 0) ok = false;
    if (h->dset >= 0 && h5.Dclose(h->dset) < 0) ok = false;
    if (h->file >= 0 && h5.Fclose(h->file) < 0) ok = false;
    h->space = h->dset = h->file = -1;
    return ok;
}

// The exit of a writer that did not get the writers' lock: a stop request, or another program's
// write past the wait (a failed write); false.
bool h5LockFailed(const DfCall& call, const H5Names& n, int32_t e, int32_t* exit) {
    if (e == EINTR) {
        *exit = call.fail(nullptr, ERR_USER_INTERRUPT);
        return false;
    }
    fileIoNoteFailedWrite();
    *exit = failMsg(call, ERR_FILE_WRITE_ERROR, FILE_BUSY_TEXT, "write", n.shown);
    return false;
}

// The writers' lock of a by-name write, taken before it first reads the file: false after the
// exit. A folder that cannot be locked (a missing one) is left to h5BeginCopy's messages.
bool h5LockWriters(const DfCall& call, const H5Names& n, H5Replace* copy, int32_t* exit) {
    if (fileIoIsSpecial(n.file)) return true; // refused by h5BeginCopy
    const int32_t e = copy->lock(n.file);
    return (e != EINTR && e != EWOULDBLOCK) || h5LockFailed(call, n, e, exit);
}

// The copy that a by-name write works on, begun: false after the message and the exit. A missing
// file is an error unless create; the copy takes the file's name in h5Commit.
bool h5BeginCopy(const DfCall& call, const H5Names& n, bool create, H5Replace* copy, H5Names* work, int32_t* exit) {
    if (fileIoIsSpecial(n.file)) { // the library needs a file to seek in: a device or pipe stays as it is
        fileIoNoteFailedWrite();
        *exit = failMsg(call, ERR_FILE_WRITE_ERROR, "Error in '%s': could not write file '%s': %s\n", n.shown,
                        pathNotFileReason(n.file));
        return false;
    }
    const int32_t e = copy->begin(call.ws, n.file);
    if (e == EINTR || e == EWOULDBLOCK) return h5LockFailed(call, n, e, exit);
    if (e == ENAMETOOLONG) { // the copy's name beside the file passes the system's limit
        *exit = call.fail(call.arg(1), ERR_PATH_TOO_LONG);
        return false;
    }
    if (e == 0 && (copy->existed() || create)) {
        *work = n;
        static_assert(sizeof work->file >= sizeof FileIoAtomic::tmpPath, "the copy's name fits whole");
        std::memcpy(work->file, copy->path(), std::strlen(copy->path()) + 1);
        return true;
    }
    if (e == ENOENT && create) {
        *exit = failMsg(call, ERR_FILE_OPEN_ERROR, "Error in '%s': could not create or open file '%s': %s\n", n.shown,
                        std::strerror(e));
        return false;
    }
    if (e == 0 || e == ENOENT) {
        *exit = failMsg(call, ERR_FILE_WRITE_ERROR, "Error in '%s': Could not open file '%s': %s\n", n.shown,
                        std::strerror(e ? e : ENOENT)); // no file to write into
        return false;
    }
    *exit = failMsg(call, ERR_FILE_WRITE_ERROR, "Error in '%s': could not write file '%s': %s\n", n.shown, std::strerror(e));
    return false;
}

// The exit of a by-name write that failed inside the library (the copy keeps the file's old
// contents), naming the file and the reason (e, 0 when none is known).
int32_t h5WriteFailedExit(const DfCall& call, const H5Names& n, int e) {
    h5NoteFailedWrite();
    return failMsg(call, ERR_FILE_WRITE_ERROR, "Error in '%s': could not write file '%s': %s\n", n.shown,
                   e ? std::strerror(e) : "it could not be written whole");
}

// The end of a by-name write: the library's ids closed with their errors checked, then the copy
// renamed over the file. 0, or the exit after the message (the file keeps its old contents).
int32_t h5Commit(const DfCall& call, const H5Names& n, H5Open* h, H5Replace* copy) {
    errno = 0;
    if (h5CloseChecked(h) && copy->commit()) return 0;
    return h5WriteFailedExit(call, n, errno);
}

// Argument 1, the file's name; false after the exit with its error (set in *exit).
bool h5FileArg(const DfCall& call, H5Names* n, int32_t* exit) {
    if (const int32_t err = fileNameArg(call.arg(1), n->file, sizeof n->file)) {
        *exit = call.fail(call.arg(1), err);
        return false;
    }
    n->shown = stringArg(call.arg(1));
    return true;
}

// Argument 2, the data set's name; false after the exit with its error.
bool h5DatasetArg(const DfCall& call, H5Names* n, int32_t* exit) {
    n->name = stringArg(call.arg(2));
    if (!n->name) *exit = call.fail(call.arg(2), ERR_INPUT_2_WRONG_TYPE);
    return n->name != nullptr;
}

// Arguments 1 and 2, the file and the data set, in that order.
bool h5NameArgs(const DfCall& call, H5Names* n, int32_t* exit) {
    return h5FileArg(call, n, exit) && h5DatasetArg(call, n, exit);
}

// Why the library could not open or create a file: the system's reason, when it gave one.
const char* h5OpenFailure(int e) { return e ? std::strerror(e) : "the library could not open it"; }

// Opens the file of n with access, then its data set, into h: 0, or err after the message naming
// what could not be opened (h->file tells which).
int32_t h5OpenNamed(const DfCall& call, const H5Names& n, unsigned access, int32_t err, H5Open* h) {
    errno = 0;
    h->file = h5.Fopen(n.file, access, H5P_DEFAULT);
    if (h->file < 0) {
        const int e = errno;
        reportErrorf(call.ws, "Error in '%s': Could not open file '%s': %s\n", call.name(), n.shown, h5OpenFailure(e));
        return err;
    }
    h->dset = h5.Dopen2(h->file, n.name, H5P_DEFAULT);
    if (h->dset < 0) {
        reportErrorf(call.ws, "Error in '%s': Could not open dataset '%s' in file '%s'\n", call.name(), n.name, n.shown);
        return err;
    }
    return 0;
}

// The library, opened at the first HDF5 built-in; false after the message and error 432.
bool h5Ready(const DfCall& call, int32_t* exit) {
    std::string why;
    if (h5Load(&why)) return true;
    *exit = failMsg(call, ERR_ERROR_OPENING_DYNAMIC_LIBRARY, "Error in '%s': cannot load the HDF5 library: %s\n",
                    why.c_str());
    return false;
}

// The argument count (least..most, with a marker when some are optional), then for a writer the
// library; false after the exit.
bool h5BeginCall(DfCall* call, VmContext& ctx, int32_t top, uint32_t opcode, int32_t least, int32_t most,
                 int32_t* exit, bool writes = true) {
    return dfBeginCall(call, ctx.ws, ctx.state, ctx.stack, ctx.freed, ctx.frame, top, int32_t(opcode), least, most,
                       least != most, exit) &&
           (!writes || h5Ready(*call, exit));
}

// The message of a reader that died or broke its stream, or could not start; the error to give.
int32_t h5ReaderLost(Workspace* ws, const char* builtin, const char* file, const H5Reader& rd, H5Answer a) {
    if (a == H5Answer::STOPPED) return ERR_USER_INTERRUPT;
    if (a == H5Answer::NO_MEMORY) return ERR_NOMEM;
    if (a == H5Answer::NO_READER) {
        reportErrorf(ws, "Error in '%s': %s\n", builtin, rd.why().c_str());
        return ERR_ERROR_OPENING_DYNAMIC_LIBRARY;
    }
    if (a == H5Answer::ENDED) { // not the file's fault: never called damaged
        reportErrorf(ws, "Error in '%s': cannot read file '%s': %s\n", builtin, file, rd.why().c_str());
        return ERR_ERROR_READING_FILE;
    }
    reportErrorf(ws, "Error in '%s': cannot read file '%s': the file is damaged\n", builtin, file);
    return ERR_ERROR_READING_FILE;
}

// The exit of a built-in whose reader was lost: a damaged file is trappable.
int32_t h5LostExit(const DfCall& call, const char* file, const H5Reader& rd, H5Answer a) {
    const int32_t err = h5ReaderLost(call.ws, call.name(), file, rd, a);
    return a == H5Answer::DAMAGED ? call.failTrappable(err) : call.fail(nullptr, err);
}

// Flushes the handles of the workspace that hold the file open for writing, so that a reader sees
// what they wrote: whether there is one (the reader must then take no lock of its own).
bool h5FlushWriters(Workspace* ws, const char* file) {
    bool held = false;
    std::lock_guard<std::mutex> lock(ws->filesMutex);
    for (int32_t slot = 1; slot <= FILE_HANDLE_SLOTS; ++slot) {
        const FileHandleRecord& r = ws->files[slot];
        const H5Handle* h = r.state && r.kind == FILE_KIND_HDF5 ? handleOf(r) : nullptr;
        if (!h || h->ids.file < 0 || std::strcmp(r.name, file) != 0) continue;
        h5.Fflush(h->ids.file, H5F_SCOPE_GLOBAL);
        held = true;
    }
    return held;
}

// Starts the reader of a file, past the workspace's own writers of it.
H5Answer h5ReaderOpen(Workspace* ws, const char* file, H5Reader* rd) {
    return rd->open(file, h5FlushWriters(ws, file));
}

// The values of an integer set, or of its attribute attr (null for the set's own), wider than a
// double's significand that were read as their nearest doubles, in the words the loader tells
// such ids with: count of them, the first at index first (C order) of those read.
void h5WarnRounded(const DfCall& call, const H5Names& n, const char* attr, uint64_t count, uint64_t first) {
    reportMessagef(call.ws,
                   "Warning in '%s': %s%s%sdataset '%s' in file '%s': %llu values are whole numbers of more digits "
                   "than a number holds exactly (the first is value %llu of those read, in row order); they are "
                   "read rounded\n",
                   call.name(), attr ? "attribute '" : "", attr ? attr : "", attr ? "' of " : "", n.name, n.shown,
                   (unsigned long long)count, (unsigned long long)(first + 1));
}

// What a data set of each kind holds, in the refusal of a set that is not numbers.
constexpr const char* SET_KIND_TEXT[H5_KIND_COUNT] = {
    "numbers", "strings", "complex numbers", "compound records", "no data space (a null data set)",
    "elements of another type (bit fields, opaque data, references or sequences)"};

// Opens the file of n in a reader and its data set: true, or false after the exit. A file or
// set that cannot be opened is openErr, a damaged file and a set that holds no numbers are 82;
// each given as the result under trap 1.
// A name that is there but no regular file (a pipe, a device, a folder) refused before any reader
// opens it, as err (its code under trap 1): a pipe without a writer would hold the open. True
// after the message and the exit.
bool h5RefusedNotFile(const DfCall& call, const H5Names& n, int32_t err, int32_t* exit) {
    const char* why = pathNotFileReason(n.file);
    if (!why) return false;
    reportErrorf(call.ws, "Error in '%s': Could not open file '%s': %s\n", call.name(), n.shown, why);
    *exit = call.failTrappable(err);
    return true;
}

bool h5ReaderSet(const DfCall& call, const H5Names& n, int32_t openErr, H5Reader* rd, H5SetInfo* info,
                 int32_t* exit) {
    if (h5RefusedNotFile(call, n, openErr, exit)) return false;
    H5Answer a = h5ReaderOpen(call.ws, n.file, rd);
    if (a == H5Answer::OK) a = rd->openSet(n.name, info);
    if (a == H5Answer::FAILED) {
        if (rd->step() == H5_STEP_FILE_OPEN)
            reportErrorf(call.ws, "Error in '%s': Could not open file '%s'\n", call.name(), n.shown);
        else if (rd->step() == H5_STEP_SET_OPEN)
            reportErrorf(call.ws, "Error in '%s': Could not open dataset '%s' in file '%s'\n", call.name(), n.name, n.shown);
        else
            reportErrorf(call.ws, "Error in '%s': Could not open dataspace for dataset '%s' in file '%s'\n", call.name(),
                         n.name, n.shown);
        *exit = call.failTrappable(openErr);
        return false;
    }
    if (a != H5Answer::OK) {
        *exit = h5LostExit(call, n.shown, *rd, a);
        return false;
    }
    if (info->kind != H5_KIND_NUMBERS) {
        reportErrorf(call.ws, "Error in '%s': dataset '%s' in file '%s' holds %s and cannot be read as a matrix\n",
                     call.name(), n.name, n.shown, SET_KIND_TEXT[info->kind]);
        *exit = call.failTrappable(ERR_ERROR_READING_FILE);
        return false;
    }
    return true;
}

// What a writer does to the set of an existing file, for the reader to try first.
enum class H5Writes { SET, ATTRIBUTE, VALUES };

// Before a writer opens an existing file in-process: the file opens cleanly in a reader, with the
// data set and the attribute, or doubles converted to the set's type when the writer writes
// values. A file the reader cannot open or a missing set are left to the writer's own messages;
// false after the exit for a damaged file.
bool h5ProbeClean(const DfCall& call, const H5Names& n, H5Writes writes, const char* attr, int32_t err, int32_t* exit) {
    if (access(n.file, F_OK) != 0 || fileIoIsSpecial(n.file)) return true; // a new file; a device or pipe is refused after
    H5Reader rd;
    H5SetInfo info;
    H5AttrValue value;
    H5Answer a = h5ReaderOpen(call.ws, n.file, &rd);
    if (a == H5Answer::OK) a = rd.openSet(n.name, &info);
    if (a == H5Answer::OK && writes == H5Writes::ATTRIBUTE) a = rd.attribute(attr, &value);
    if (a == H5Answer::OK && writes == H5Writes::VALUES && info.kind == H5_KIND_NUMBERS) a = rd.convert();
    if (a == H5Answer::OK || a == H5Answer::FAILED || a == H5Answer::NO_MEMORY) return true;
    const int32_t lost = h5ReaderLost(call.ws, call.name(), n.shown, rd, a);
    *exit = call.fail(nullptr, lost == ERR_ERROR_READING_FILE ? err : lost);
    return false;
}

} // namespace

int32_t intr_h5create(VmContext& ctx, int32_t top) {
    DfCall call;
    int32_t exit;
    if (!h5BeginCall(&call, ctx, top, OPC_H5CREATE, 3, 5, &exit)) return exit;
    std::vector<double> chunkArg;
    if (call.args == 5 && !numbersArg(call.arg(5), &chunkArg))
        return failMsg(call, ERR_INCORRECT_INPUT, "Error in '%s': input 5 'chunksize' must be a numeric vector\n");
    hid_t type = h5.T_NATIVE_DOUBLE;
    if (call.args >= 4) {
        const char* t = stringArg(call.arg(4));
        if (!t) return failMsg(call, ERR_INPUT_4_WRONG_TYPE, "Error in '%s': input 4 'datatype' must be a string\n");
        type = typeByName(t);
        if (type < 0)
            return failMsg(call, ERR_INCORRECT_INPUT,
                           "Error in '%s': datatype '%s' is not a supported type for HDF5 data sets\n", t);
    }
    std::vector<double> dimArg;
    if (!numbersArg(call.arg(3), &dimArg)) return call.fail(call.arg(3), ERR_THIRD_INPUT_WRONG_TYPE);
    const auto rank = int32_t(dimArg.size());
    if (rank > H5_MAX_RANK)
        return failMsg(call, ERR_INCORRECT_INPUT, "Error in '%s': HDF5 data sets may not have more than 32 dimensions\n");
    if (rank == 0) return call.fail(call.arg(3), ERR_THIRD_INPUT_WRONG_TYPE);
    std::vector<hsize_t> cur(static_cast<size_t>(rank)), max(static_cast<size_t>(rank));
    bool unlimited = false;
    for (int32_t i = 0; i < rank; ++i) {
        const double d = dimArg[size_t(i)];
        if (std::isnan(d) || d < 0) return call.fail(call.arg(3), ERR_THIRD_INPUT_MUST_POSITIVE);
        if (std::isinf(d)) {
            cur[size_t(i)] = 0;
            max[size_t(i)] = H5S_UNLIMITED;
            unlimited = true;
        } else {
            cur[size_t(i)] = max[size_t(i)] = hsize_t(d);
        }
    }
    H5Names names;
    if (!h5NameArgs(call, &names, &exit)) return exit;
    if (call.args == 5 && int32_t(chunkArg.size()) != rank)
        return failMsg(call, ERR_INCORRECT_INPUT,
                       "Error in '%s': input 5 'chunksize' must have one element for each dataset dimension\n");
    std::vector<hsize_t> chunk;
    if (call.args == 5) {
        for (double c : chunkArg) chunk.push_back(hsize_t(c < 1 ? 1 : c));
    } else if (unlimited) {
        if (rank > 2)
            return failMsg(call, ERR_MISSING_ARGUMENT,
                           "Error in '%s': input 5 'chunksize' must be passed in for datasets with more than 2 "
                           "dimensions and one infinite dimension\n");
        const hsize_t c1 = cur[0], c2 = rank > 1 ? cur[1] : 0;
        if (rank == 2 && c2 != 0) {
            hsize_t v = 512 / c2;
            chunk = {v ? v : 1, c2};
        } else {
            hsize_t v = c1 == 0 ? 8 : hsize_t(std::sqrt(double(512 / c1)));
            if (v < 1) v = 1;
            chunk.assign(size_t(rank), v);
        }
    }
    H5Replace copy;
    if (!h5LockWriters(call, names, &copy, &exit)) return exit;
    if (!h5ProbeClean(call, names, H5Writes::SET, nullptr, ERR_FILE_OPEN_ERROR, &exit)) return exit;
    H5Names work;
    if (!h5BeginCopy(call, names, true, &copy, &work, &exit)) return exit;
    H5Open h;
    h.space = h5.Screate_simple(rank, cur.data(), max.data());
    if (h.space < 0)
        return failMsg(call, ERR_CANNOT_CREATE_FILE, "Error in '%s': failed to create dataspace in file '%s'\n", names.shown);
    errno = 0;
    h.file = copy.existed() ? h5.Fopen(work.file, h5.F_ACC_RDWR, H5P_DEFAULT)
                            : h5.Fcreate(work.file, h5.F_ACC_TRUNC, H5P_DEFAULT, H5P_DEFAULT);
    if (h.file < 0) {
        const int e = errno;
        return failMsg(call, ERR_FILE_OPEN_ERROR, "Error in '%s': could not create or open file '%s': %s\n",
                       names.shown, h5OpenFailure(e));
    }
    const hid_t dcpl = h5.Pcreate(h5.P_DATASET_CREATE);
    if (!chunk.empty()) h5.Pset_chunk(dcpl, rank, chunk.data());
    const hid_t lcpl = h5.Pcreate(h5.P_LINK_CREATE);
    h5.Pset_create_intermediate_group(lcpl, 1);
    h.dset = h5.Dcreate2(h.file, work.name, type, h.space, lcpl, dcpl, H5P_DEFAULT);
    h5.Pclose(lcpl);
    h5.Pclose(dcpl);
    if (h.dset < 0) {
        const hid_t old = h5.Dopen2(h.file, work.name, H5P_DEFAULT);
        if (old >= 0) {
            h5.Dclose(old);
            return failMsg(call, ERR_FILE_OPEN_ERROR, "Error in '%s': dataset '%s' in file '%s' already exists\n", names.name,
                           names.shown);
        }
        return call.fail(nullptr, ERR_FILE_OPEN_ERROR);
    }
    if (int32_t err = h5Commit(call, names, &h, &copy)) return err;
    return finishScalar(call, 0);
}

namespace {

// The column types the system's conventions store: "types", one per column, when "odat_version"
// is 1; *types stays null (every column a number) without them. An attribute the library cannot
// read is no convention; a lost reader is the answer.
H5Answer h5StoredColumnTypes(H5Reader& rd, int64_t cols, uint8_t** types) {
    H5AttrValue version, stored;
    H5Answer a = rd.attribute("odat_version", &version);
    if (a == H5Answer::OK && version.what == H5AttrValue::NUMBERS && !version.numbers.empty() &&
        version.numbers[0] == 1)
        a = rd.attribute("types", &stored);
    if (a != H5Answer::OK) return a == H5Answer::FAILED ? H5Answer::OK : a;
    if (stored.what != H5AttrValue::NUMBERS || cols < 1 || stored.numbers.size() < size_t(cols)) return a;
    *types = static_cast<uint8_t*>(std::malloc(size_t(cols)));
    if (!*types) return H5Answer::NO_MEMORY;
    for (int64_t j = 0; j < cols; ++j) { // a value no integer holds is no type: a number column
        const double t = stored.numbers[size_t(j)];
        (*types)[j] = t > double(INT32_MIN) - 1 && t < double(INT32_MAX) + 1 ? uint8_t(int32_t(t)) : 1;
    }
    return a;
}

// The in-process ids of a handle opened for writing, on a file that opened cleanly in a reader:
// 0, or 720 after the message.
int32_t h5OpenForWriting(const DfCall& call, const H5Names& n, H5Ids* ids) {
    H5Open h;
    if (int32_t err = h5OpenNamed(call, n, h5.F_ACC_RDWR, ERR_FILE_OPEN_ERROR, &h)) return err;
    h.space = h5.Dget_space(h.dset);
    const hid_t mem = h.space < 0 ? -1 : h5.Screate(H5S_SIMPLE);
    if (mem < 0) {
        reportErrorf(call.ws, "Error in '%s': Could not open dataspace for dataset '%s' in file '%s'\n", call.name(),
                     n.name, n.shown);
        return ERR_FILE_OPEN_ERROR;
    }
    *ids = H5Ids{h.dset, h.file, h.space, mem};
    h.dset = h.file = h.space = -1;
    return 0;
}

} // namespace

int32_t intr_h5open(VmContext& ctx, int32_t top) {
    DfCall call;
    int32_t exit;
    if (!h5BeginCall(&call, ctx, top, OPC_H5OPEN, 3, 3, &exit, false)) return exit;
    H5Names names;
    if (!h5FileArg(call, &names, &exit)) return exit;
    if (std::strlen(names.file) >= sizeof FileHandleRecord::name) // the handle names its file whole
        return failMsg(call, ERR_PATH_TOO_LONG, "Error in '%s': the path of file '%s' is too long for a handle\n", names.shown);
    const char* mode = stringArg(call.arg(3));
    if (!mode) return call.fail(call.arg(3), ERR_INPUT_3_WRONG_TYPE);
    const bool read = !std::strncmp(mode, "read", 4);
    const bool append = !std::strncmp(mode, "append", 6);
    if (!read && !append && std::strncmp(mode, "update", 6))
        return failMsg(call, ERR_INCORRECT_INPUT, "'%s': '%s' is not a valid open mode. Use 'read', 'update' or 'append'\n",
                       mode);
    if (!h5DatasetArg(call, &names, &exit)) return exit;
    if (!read && !h5Ready(call, &exit)) return exit;
    std::unique_ptr<H5Handle> body(new (std::nothrow) H5Handle());
    if (body) body->reader.reset(new (std::nothrow) H5Reader());
    if (!body || !body->reader) return call.fail(nullptr, ERR_NOMEM);
    H5Reader& rd = *body->reader;
    body->set = names.name + std::strspn(names.name, "/");
    // A writer waits for the by-name writers of the file, which replace it, until its own open
    // holds the library's lock of the file.
    // Another program's handle opened for writing holds the file as long as it is open: the open
    // waits for it as long.
    H5WriteLock writers;
    int32_t e = read ? 0 : writers.folder(names.file);
    if (e == 0 && !read) e = writers.awaitWritersInPlace(ctx.ws, names.file);
    if (e == EINTR) return call.fail(nullptr, ERR_USER_INTERRUPT);
    if (e == EWOULDBLOCK) return failMsg(call, ERR_FILE_OPEN_ERROR, FILE_BUSY_TEXT, "open", names.shown);
    H5SetInfo info;
    if (!h5ReaderSet(call, names, ERR_FILE_OPEN_ERROR, &rd, &info, &exit)) return exit;
    if (info.rank < 1 || info.rank > 2) {
        reportErrorf(ctx.ws, "'%s': is supported only for files with 1 or 2 dimensions.\n\tFile '%s' has %s dimensions\n",
                     call.name(), names.shown, std::to_string(info.rank).c_str());
        return call.failTrappable(ERR_FILE_OPEN_ERROR);
    }
    const uint64_t rows = info.dims[0], cols = info.rank == 2 ? info.dims[1] : 1;
    if (rows > uint64_t(INT64_MAX) || (cols && rows > uint64_t(INT64_MAX) / cols)) { // no data set has so many
        reportErrorf(ctx.ws, "Error in '%s': cannot read file '%s': the file is damaged\n", call.name(), names.shown);
        return call.failTrappable(ERR_ERROR_READING_FILE);
    }
    uint8_t* types = nullptr;
    H5Answer a = h5StoredColumnTypes(rd, int64_t(cols), &types);
    if (a == H5Answer::OK) {
        body->headersAnswer = rd.attribute("headers", &body->headers);
        body->headersStep = rd.step();
        if (body->headersAnswer != H5Answer::FAILED) a = body->headersAnswer;
    }
    if (a == H5Answer::OK && !read) { // writer converts doubles to the set's type in-process: here first
        a = rd.convert();
        if (a == H5Answer::FAILED) a = H5Answer::OK; // the library refuses it in-process the same way
    }
    if (a != H5Answer::OK) {
        std::free(types);
        return h5LostExit(call, names.shown, rd, a);
    }
    body->rank = info.rank;
    if (!read) { // rows are written in place by the library; the reader has done its part
        body->reader.reset();
        if (int32_t err = h5OpenForWriting(call, names, &body->ids)) {
            std::free(types);
            return call.fail(nullptr, err);
        }
    }
    int32_t slot, own = 0;
    bool ownAppends = false;
    {
        // A handle that would append to a set beside a writing handle of this program (a thread
        // task's too) is refused: each would write behind the rows of its own open. Checked as the
        // slot is taken, so that of two tasks opening at once one is refused.
        std::lock_guard<std::mutex> lock(ctx.ws->filesMutex);
        struct stat file{};
        if (!read && ::stat(names.file, &file) == 0)
            own = fileTableHandleOfLocked(ctx.ws, file, [&](const FileHandleRecord& o) {
                return o.kind == FILE_KIND_HDF5 && (o.flags & FILE_FLAG_WRITABLE) &&
                       (append || (o.flags & FILE_FLAG_APPEND)) && handleOf(o)->set == body->set;
            });
        ownAppends = own && (ctx.ws->files[own].flags & FILE_FLAG_APPEND);
        slot = own ? -1 : fileTableTakeSlotLocked(ctx.ws, FILE_STATE_OS);
        if (slot >= 0) {
            FileHandleRecord& r = ctx.ws->files[slot];
            r.kind = FILE_KIND_HDF5;
            r.fd = -1;
            H5Handle* h = body.release();
            std::memcpy(r.kindIds, &h, sizeof h);
            r.rows = int64_t(rows);
            r.cols = int64_t(cols);
            r.position = append ? r.rows : 0;
            r.columnTypes = types;
            r.flags = FILE_FLAG_READABLE | (read ? 0 : FILE_FLAG_WRITABLE) | (append ? FILE_FLAG_APPEND : 0);
            std::memcpy(r.name, names.file, std::strlen(names.file) + 1);
        }
    }
    if (slot < 0) {
        std::free(types);
        if (body) closeIds(body->ids);
        if (own)
            return failMsg(call, ERR_FILE_ALREADY_OPEN, FILE_OPEN_HERE_TEXT, names.shown, append ? "appending" : "updating",
                           ownAppends ? "appending" : "updating");
        return call.fail(nullptr, ERR_TOO_MANY_FILES_OPEN);
    }
    return finishScalar(call, slot);
}

namespace {

// The native integer type a set wider than a double's significand is read as in-process (its
// values made doubles by wholesToDoubles), or -1 for any other set.
hid_t wideType(hid_t dset) {
    const hid_t type = h5.Dget_type(dset);
    if (type < 0) return -1;
    hid_t wide = -1;
    if (h5.Tget_class(type) == H5T_INTEGER && h5.Tget_size(type) <= sizeof(int64_t) &&
        h5.Tget_precision(type) > size_t(H5_DOUBLE_SIGNIFICAND_BITS))
        wide = h5.Tget_sign(type) == H5T_SGN_NONE ? h5.T_NATIVE_UINT64 : h5.T_NATIVE_INT64;
    h5.Tclose(type);
    return wide;
}

// A block of rows x cols integers of the native type wide in d made doubles in place, the values
// that rounded counted as the reader counts them (h5stream.h).
void wholesToDoubles(double* d, uint64_t rows, uint64_t cols, hid_t wide, std::vector<H5Rounded>* rounded) {
    static_assert(sizeof(double) == sizeof(int64_t));
    const bool byColumn = cols <= H5_ROUNDED_COLUMNS_MAX;
    const bool unsignedWide = wide == h5.T_NATIVE_UINT64;
    rounded->clear();
    std::vector<H5Rounded> by(byColumn ? size_t(cols) : 1);
    for (uint64_t i = 0; i < rows * cols; ++i) {
        bool rounds = false;
        if (unsignedWide) d[i] = h5WideToDouble(std::bit_cast<uint64_t>(d[i]), &rounds);
        else d[i] = h5WideToDouble(std::bit_cast<int64_t>(d[i]), &rounds);
        if (rounds) [[unlikely]] {
            H5Rounded& c = by[byColumn ? size_t(i % cols) : 0];
            if (c.count++ == 0) c.first = i;
        }
    }
    for (size_t k = 0; k < by.size(); ++k)
        if (by[k].count) {
            by[k].column = byColumn ? uint64_t(k) : H5_ROUNDED_WHOLE_BLOCK;
            rounded->push_back(by[k]);
        }
}

} // namespace

int32_t h5ReadRows(Workspace* ws, int32_t slot, int64_t n, ValueCell* out) {
    FileHandleRecord& r = ws->files[slot];
    H5Handle* h = handleOf(r);
    const uint64_t left = uint64_t(r.rows - r.position);
    const uint64_t k = uint64_t(n) < left ? uint64_t(n) : left;
    if (k == 0) return ERR_READ_PAST_END_FILE;
    const auto cols = uint64_t(r.cols);
    if (cols && k > UINT64_MAX / cols) return ERR_NOMEM;
    double* d = datasetAllocDoubles(k * cols);
    if (!d) return ERR_NOMEM;
    const bool any = k * cols > 0; // a set without columns has rows of nothing to read
    if (any && h->reader) {
        std::vector<uint64_t> start{uint64_t(r.position)}, count{k};
        if (h->rank == 2) start.push_back(0), count.push_back(cols);
        const H5Answer a = h->reader->read(start, count, d, &h->rounded);
        h->roundedRow = uint64_t(r.position);
        h->lackedFilter = a == H5Answer::FAILED && h->reader->step() == H5_STEP_FILTER ? h->reader->lackedFilter() : "";
        if (a != H5Answer::OK) {
            std::free(d);
            return a == H5Answer::FAILED ? int32_t(ERR_ERROR_READING_FILE) : h5ReaderLost(ws, "readr", r.name, *h->reader, a);
        }
    } else if (any) {
        const H5Ids& ids = h->ids;
        hsize_t start[2] = {hsize_t(r.position), 0}, count[2] = {k, hsize_t(cols)};
        const hid_t wide = wideType(ids.dset);
        const bool ok = h5.Sselect_hyperslab(ids.fspace, H5S_SELECT_SET, start, nullptr, count, nullptr) >= 0 &&
                        h5.Sset_extent_simple(ids.mspace, h->rank, count, nullptr) >= 0 &&
                        h5.Dread(ids.dset, wide >= 0 ? wide : h5.T_NATIVE_DOUBLE, ids.mspace, ids.fspace,
                                 H5P_DEFAULT, d) >= 0;
        if (!ok) {
            std::free(d);
            return ERR_ERROR_READING_FILE;
        }
        h->rounded.clear();
        if (wide >= 0) wholesToDoubles(d, k, cols, wide, &h->rounded);
        h->roundedRow = uint64_t(r.position);
    }
    r.position += int64_t(k);
    valSetMatrix(out, d, int64_t(k), r.cols);
    return 0;
}

int32_t h5WriteRows(Workspace* ws, int32_t slot, const ValueCell* x) {
    FileHandleRecord& r = ws->files[slot];
    H5Ids& ids = handleOf(r)->ids;
    const auto rows = uint64_t(x->rows);
    const int rank = handleOf(r)->rank;
    errno = 0; // what the library's own write met, for the message
    if (uint64_t(r.rows - r.position) < rows) {
        hsize_t size[2] = {hsize_t(r.position) + rows, hsize_t(r.cols)};
        if (h5.Dset_extent(ids.dset, size) < 0) {
            reportErrorf(ws, "'writer' could not expand dataset in file '%s' to %lld rows\n", r.name,
                         (long long)(r.position + int64_t(rows)));
            return ERR_FILE_WRITE_ERROR;
        }
        h5.Sclose(ids.fspace);
        ids.fspace = h5.Dget_space(ids.dset);
        r.rows = r.position + int64_t(rows);
    }
    hsize_t start[2] = {hsize_t(r.position), 0}, count[2] = {rows, hsize_t(r.cols)};
    const bool ok = h5.Sselect_hyperslab(ids.fspace, H5S_SELECT_SET, start, nullptr, count, nullptr) >= 0 &&
                    h5.Sset_extent_simple(ids.mspace, rank, count, nullptr) >= 0 &&
                    h5.Dwrite(ids.dset, h5.T_NATIVE_DOUBLE, ids.mspace, ids.fspace, H5P_DEFAULT, x->data) >= 0;
    if (!ok) {
        // The library holds the file half written: its clean-up at the process's end would write
        // it once more and crash.
        const int e = errno;
        h5NoteFailedWrite();
        reportWriteFailure(ws, OPC_WRITER, r.name, e);
        return ERR_FILE_WRITE_ERROR;
    }
    r.position += int64_t(rows);
    return 0;
}

int32_t intr_h5read(VmContext& ctx, int32_t top) {
    DfCall call;
    int32_t exit;
    if (!h5BeginCall(&call, ctx, top, OPC_H5READ, 2, 4, &exit, false)) return exit;
    std::vector<double> offs, dimsArg;
    if (call.args == 4 && !numbersArg(call.arg(4), &offs)) return call.fail(call.arg(4), ERR_FOURTH_INPUT_WRONG_TYPE);
    if (call.args >= 3 && !numbersArg(call.arg(3), &dimsArg)) return call.fail(call.arg(3), ERR_INPUT_2_WRONG_TYPE);
    if (offs.size() > size_t(H5_MAX_RANK) || dimsArg.size() > size_t(H5_MAX_RANK))
        return failMsg(call, ERR_INCORRECT_INPUT, "Error in '%s': HDF5 data sets may not have more than 32 dimensions\n");
    for (double& d : dimsArg) {
        d = std::round(d);
        if (!(d > 0)) return call.fail(call.arg(3), ERR_THIRD_INPUT_MUST_POSITIVE);
    }
    H5Names names;
    if (!h5NameArgs(call, &names, &exit)) return exit;
    H5Reader rd;
    H5SetInfo info;
    if (!h5ReaderSet(call, names, ERR_FILE_OPEN_ERROR, &rd, &info, &exit)) return exit;
    const int rank = info.rank;
    std::vector<uint64_t> size(info.dims), start(size.size(), 0), count;
    if (rank == 0) size.assign(1, 1); // a scalar set: one element
    count = size;
    if (!dimsArg.empty()) {
        bool fits = size_t(rank) >= dimsArg.size();
        for (size_t i = 0; fits && i < dimsArg.size(); ++i) {
            const double o = i < offs.size() ? std::trunc(offs[i]) : 0;
            if (o < 0 || double(size[i]) < dimsArg[i] + o) fits = false;
        }
        if (!fits)
            return failMsgTrappable(call, ERR_FILE_OPEN_ERROR,
                           "Error in '%s': one or more of the requested dimensions plus the offset exceed the size of "
                           "dataset '%s' in file %s'\n",
                           names.name, names.shown);
        for (size_t i = 0; i < dimsArg.size(); ++i) {
            count[i] = hsize_t(dimsArg[i]);
            start[i] = hsize_t(i < offs.size() ? std::trunc(offs[i]) : 0);
        }
    }
    // Leading dimensions of size 1 are dropped; one dimension gives a column, three or more an array.
    std::vector<uint64_t> shape(count);
    while (shape.size() > 1 && shape.front() == 1) shape.erase(shape.begin());
    uint64_t total = 1;
    for (uint64_t c : count) total = c && total > UINT64_MAX / c ? UINT64_MAX : total * c;
    if (total == 0) { // a set without elements reads as the empty matrix
        ValueCell empty{};
        if (valSetEmptyMatrix(&empty)) return call.fail(nullptr, ERR_NOMEM);
        valRelease(ctx.ws, call.arg(1));
        return call.finish(&empty);
    }
    std::vector<double> orders(shape.begin(), shape.end());
    double* block = nullptr;
    double* d = nullptr;
    if (shape.size() > 2) {
        uint64_t words = 0;
        if (ndWordCount(int64_t(orders.size()), total, false, &words) == 0)
            block = ndAllocBlock(orders.data(), int64_t(orders.size()), total, false);
        d = block ? block + orders.size() : nullptr;
    } else {
        d = block = datasetAllocDoubles(total);
    }
    if (!d) return call.failTrappable(ERR_NOMEM);
    if (rank == 0) start.clear(), count.clear();
    std::vector<H5Rounded> rounded;
    const H5Answer a = rd.read(start, count, d, &rounded);
    if (a != H5Answer::OK) {
        std::free(block);
        if (a != H5Answer::FAILED) return h5LostExit(call, names.shown, rd, a);
        if (rd.step() == H5_STEP_FILTER)
            return failMsgTrappable(call, ERR_ERROR_READING_FILE,
                           "Error in '%s': 'H5Dread' failed: dataset '%s' in file '%s' is compressed by the filter %s, "
                           "which this build lacks\n",
                           names.name, names.shown, rd.lackedFilter().c_str());
        return failMsgTrappable(call, ERR_ERROR_READING_FILE,
                                rd.step() == H5_STEP_SELECT     ? "Error in '%s': dataset hyperslab selection failed\n"
                                : rd.step() == H5_STEP_MEMSPACE ? "Error in '%s': failed to create memory dataspace\n"
                                                                : "Error in '%s': 'H5Dread' failed\n");
    }
    if (!rounded.empty()) {
        uint64_t n = 0, first = UINT64_MAX;
        for (const H5Rounded& c : rounded) n += c.count, first = std::min(first, c.first);
        h5WarnRounded(call, names, nullptr, n, first);
    }
    ValueCell result{};
    if (shape.size() > 2) ndSetArray(&result, block, int64_t(orders.size()), total, false);
    else valSetMatrix(&result, d, int64_t(shape[0]), shape.size() == 2 ? int64_t(shape[1]) : 1);
    valRelease(ctx.ws, call.arg(1));
    return call.finish(&result);
}

int32_t intr_h5write(VmContext& ctx, int32_t top) {
    DfCall call;
    int32_t exit;
    if (!h5BeginCall(&call, ctx, top, OPC_H5WRITE, 3, 3, &exit)) return exit;
    H5Names names;
    if (!h5NameArgs(call, &names, &exit)) return exit;
    ValueCell* x = call.arg(3);
    if (valType(x) == VT_SCALAR && valScalarToMatrix(x)) return call.fail(nullptr, ERR_NOMEM);
    NdView v;
    if ((valType(x) != VT_MAT && valType(x) != VT_ARRAY) || valIsComplex(x) || valIsEmpty(x) ||
        ndViewOf(x, &v, NdMatrixView::Always2d) != 0)
        return failMsg(call, ERR_INPUT_3_WRONG_TYPE, "Error in '%s': data must be numeric matrix or array\n");
    H5Replace copy;
    if (!h5LockWriters(call, names, &copy, &exit)) return exit;
    if (!h5ProbeClean(call, names, H5Writes::VALUES, nullptr, ERR_FILE_WRITE_ERROR, &exit)) return exit;
    H5Names work;
    if (!h5BeginCopy(call, names, false, &copy, &work, &exit)) return exit;
    H5Open h;
    if (int32_t err = h5OpenNamed(call, work, h5.F_ACC_RDWR, ERR_FILE_WRITE_ERROR, &h)) return call.fail(nullptr, err);
    h.space = h5.Dget_space(h.dset);
    if (h.space < 0)
        return failMsg(call, ERR_FILE_WRITE_ERROR, "Error in '%s': Could not open dataset '%s' in file '%s'\n", names.name, names.shown);
    // The data's sizes; a data set of fewer dimensions takes a matrix of one row or column.
    std::vector<hsize_t> sizes;
    for (int64_t k = 0; k < v.n; ++k) sizes.push_back(hsize_t(v.order(k)));
    const int f = h5.Sget_simple_extent_ndims(h.space);
    while (sizes.size() > size_t(f > 0 ? f : 1) && sizes.front() == 1) sizes.erase(sizes.begin());
    if (f == 1 && sizes.size() == 2 && sizes[1] == 1) sizes.pop_back();
    if (f < 1 || sizes.size() > size_t(f))
        return failMsg(call, ERR_OUT_OF_RANGE, "Error in '%s': dataset has fewer dimensions than incoming data\n");
    std::vector<hsize_t> cur(static_cast<size_t>(f)), max(static_cast<size_t>(f)), want(static_cast<size_t>(f), 1);
    h5.Sget_simple_extent_dims(h.space, cur.data(), max.data());
    // Aligned to the last dimensions, the leading ones 1.
    std::copy(sizes.begin(), sizes.end(), want.end() - std::ptrdiff_t(sizes.size()));
    bool grow = false;
    std::vector<hsize_t> next(cur);
    for (size_t i = 0; i < size_t(f); ++i)
        if (cur[i] < want[i]) {
            if (max[i] != H5S_UNLIMITED && max[i] < want[i])
                return failMsg(call, ERR_OUT_OF_RANGE, "Error in '%s': dataset dimensions cannot be expanded\n");
            next[i] = want[i];
            grow = true;
        }
    if (grow) {
        if (h5.Dset_extent(h.dset, next.data()) < 0)
            return failMsg(call, ERR_OUT_OF_RANGE, "Error in '%s': dataset dimensions cannot be expanded\n");
        h5.Sclose(h.space);
        h.space = h5.Dget_space(h.dset);
    }
    std::vector<hsize_t> start(size_t(f), 0);
    if (h5.Sselect_hyperslab(h.space, H5S_SELECT_SET, start.data(), nullptr, want.data(), nullptr) < 0)
        return failMsg(call, ERR_FILE_WRITE_ERROR, "Error in '%s': dataset hyperslab selection failed\n");
    const hid_t mem = h5.Screate_simple(f, want.data(), nullptr);
    if (mem < 0) return failMsg(call, ERR_FILE_WRITE_ERROR, "Error in '%s': could not create memory dataspace\n");
    errno = 0;
    const bool ok = h5.Dwrite(h.dset, h5.T_NATIVE_DOUBLE, mem, h.space, H5P_DEFAULT, v.elems) >= 0;
    const int e = errno;
    h5.Sclose(mem);
    if (!ok) return h5WriteFailedExit(call, names, e);
    if (int32_t err = h5Commit(call, names, &h, &copy)) return err;
    return finishScalar(call, 0);
}

int32_t intr_h5writeAttribute(VmContext& ctx, int32_t top) {
    DfCall call;
    int32_t exit;
    if (!h5BeginCall(&call, ctx, top, OPC_H5WRITEATTRIBUTE, 4, 4, &exit)) return exit;
    H5Names names;
    if (!h5NameArgs(call, &names, &exit)) return exit;
    ValueCell* v = call.arg(4);
    const uint32_t t = valType(v);
    if (t == VT_SCALAR && valScalarToMatrix(v)) return call.fail(nullptr, ERR_NOMEM);
    NdView nd;
    const bool numeric = (valType(v) == VT_MAT || valType(v) == VT_ARRAY) && !valIsComplex(v) &&
                         ndViewOf(v, &nd, NdMatrixView::Always2d) == 0;
    if (!numeric && t != VT_STRING && t != VT_STRARRAY) return call.fail(v, ERR_FOURTH_INPUT_WRONG_TYPE);
    const char* attr = stringArg(call.arg(3));
    if (!attr) return call.fail(call.arg(3), ERR_INPUT_3_WRONG_TYPE);
    H5Replace copy;
    if (!h5LockWriters(call, names, &copy, &exit)) return exit;
    if (!h5ProbeClean(call, names, H5Writes::ATTRIBUTE, attr, ERR_FILE_WRITE_ERROR, &exit)) return exit;
    H5Names work;
    if (!h5BeginCopy(call, names, false, &copy, &work, &exit)) return exit;
    H5Open h;
    if (int32_t err = h5OpenNamed(call, work, h5.F_ACC_RDWR, ERR_FILE_WRITE_ERROR, &h)) return call.fail(nullptr, err);
    std::vector<hsize_t> dims = {1, 1};
    hid_t type = h5.T_NATIVE_DOUBLE;
    std::vector<char> text;
    const void* data = v->data;
    if (t == VT_STRING || t == VT_STRARRAY) {
        const int64_t n = t == VT_STRING ? 1 : v->rows * v->cols;
        if (t == VT_STRARRAY) dims[0] = hsize_t(v->rows), dims[1] = hsize_t(v->cols);
        size_t width = 1;
        std::vector<std::string> items;
        for (int64_t i = 0; i < n; ++i) {
            int32_t err = 0;
            const char* e = t == VT_STRING ? stringArg(v) : valElementToCStr(nullptr, v, uint64_t(i), &err);
            items.emplace_back(e && !err ? e : "");
            width = std::max(width, items.back().size() + 1);
        }
        text.assign(width * size_t(n), 0);
        for (int64_t i = 0; i < n; ++i) std::memcpy(text.data() + size_t(i) * width, items[size_t(i)].data(), items[size_t(i)].size());
        type = h5.Tcopy(h5.T_C_S1);
        if (h5.Tset_size(type, width) < 0 || h5.Tset_strpad(type, H5T_STR_NULLTERM) < 0) {
            h5.Tclose(type);
            return failMsg(call, ERR_FILE_WRITE_ERROR, "'%s' could not set string attribute to be null terminated in '%s'\n",
                           names.shown);
        }
        data = text.data();
    } else {
        dims.resize(size_t(nd.n));
        for (int64_t k = 0; k < nd.n; ++k) dims[size_t(k)] = hsize_t(nd.order(k));
        data = nd.elems;
    }
    const hid_t space = h5.Screate_simple(int(dims.size()), dims.data(), nullptr);
    errno = 0;
    if (h5.Aexists(h.dset, attr) > 0) h5.Adelete(h.dset, attr);
    const hid_t a = space < 0 ? -1 : h5.Acreate2(h.dset, attr, type, space, H5P_DEFAULT, H5P_DEFAULT);
    const bool ok = a >= 0 && h5.Awrite(a, type, data) >= 0;
    const int e = errno;
    if (a >= 0) h5.Aclose(a);
    if (space >= 0) h5.Sclose(space);
    if (type != h5.T_NATIVE_DOUBLE) h5.Tclose(type);
    if (!ok) {
        h5NoteFailedWrite();
        return failMsg(call, ERR_FILE_WRITE_ERROR, "'%s' failed to write attribute '%s' to '%s': %s\n", attr,
                       names.shown, e ? std::strerror(e) : "the library refused it");
    }
    if (int32_t err = h5Commit(call, names, &h, &copy)) return err;
    return finishScalar(call, 0);
}

namespace {

// Where an attribute's messages place it: the built-in, the attribute, the file as given and the
// data set (null for the three-part messages of getnamef).
struct AttrPlace {
    const char* builtin;
    const char* attr;
    const char* file;
    const char* dset;
};

void attrMessage(Workspace* ws, const AttrPlace& p, const char* what) {
    if (p.dset) reportErrorf(ws, "'%s' failed to %s attribute '%s' in '%s' '%s'\n", p.builtin, what, p.attr, p.file, p.dset);
    else reportErrorf(ws, "'%s' failed to %s attribute '%s' in '%s'\n", p.builtin, what, p.attr, p.file);
}

// What failed at each step of reading an attribute, from H5_STEP_ATTR_SPACE on.
constexpr const char* ATTR_STEP_TEXT[] = {"open file space for",     "find valid number of dimensions for",
                                          "find valid dimensions for", "determine type of data in",
                                          "get type class for",       "get length of string data in",
                                          "get native type of data in", "read data from"};
static_assert(sizeof ATTR_STEP_TEXT / sizeof *ATTR_STEP_TEXT == H5_STEP_ATTR_READ - H5_STEP_ATTR_SPACE + 1);

// The message of an attribute the reader could not read at step; 82.
int32_t attrStepFailed(Workspace* ws, const AttrPlace& p, H5Step step) {
    if (step == H5_STEP_ATTR_OPEN) {
        reportErrorf(ws, "Error in '%s': Could not open dataspace for dataset '%s' in file '%s'\n", p.builtin,
                     p.dset ? p.dset : "", p.file);
        return ERR_ERROR_READING_FILE;
    }
    // An attribute of a kind that reads as neither numbers nor texts: what it holds.
    const H5SetKind kind = step == H5_STEP_ATTR_COMPLEX    ? H5_KIND_COMPLEX
                           : step == H5_STEP_ATTR_COMPOUND ? H5_KIND_COMPOUND
                           : step == H5_STEP_ATTR_OTHER    ? H5_KIND_OTHER
                                                           : H5_KIND_NUMBERS;
    if (kind != H5_KIND_NUMBERS) {
        const char* kindText = SET_KIND_TEXT[kind];
        if (p.dset)
            reportErrorf(ws, "'%s' cannot read attribute '%s' in '%s' '%s': it holds %s, not numbers or strings\n",
                         p.builtin, p.attr, p.file, p.dset, kindText);
        else
            reportErrorf(ws, "'%s' cannot read attribute '%s' in '%s': it holds %s, not numbers or strings\n", p.builtin,
                         p.attr, p.file, kindText);
        return ERR_ERROR_READING_FILE;
    }
    const bool known = step >= H5_STEP_ATTR_SPACE && step <= H5_STEP_ATTR_READ;
    attrMessage(ws, p, ATTR_STEP_TEXT[known ? step - H5_STEP_ATTR_SPACE : H5_STEP_ATTR_READ - H5_STEP_ATTR_SPACE]);
    return ERR_ERROR_READING_FILE;
}

// The shape of an attribute's values: a scalar is 1 x 1, one dimension a column.
void attrShape(const H5AttrValue& v, int64_t* rows, int64_t* cols) {
    *rows = v.rank == 0 ? 1 : int64_t(v.dims[0]);
    *cols = v.rank == 2 ? int64_t(v.dims[1]) : 1;
}

// An attribute's values as a value: texts as a string array, numbers as a matrix (an
// N-dimensional array from three dimensions), no values as the empty matrix. 0, 82 after its
// message, or 30.
int32_t attrValueCell(Workspace* ws, const AttrPlace& p, const H5AttrValue& v, ValueCell* out) {
    const size_t count = v.what == H5AttrValue::TEXTS ? v.texts.size() : v.numbers.size();
    if (count == 0) return valSetEmptyMatrix(out) ? ERR_NOMEM : 0;
    int64_t rows, cols;
    attrShape(v, &rows, &cols);
    if (v.what == H5AttrValue::TEXTS) {
        if (v.rank > 2) return attrStepFailed(ws, p, H5_STEP_ATTR_RANK);
        std::vector<const char*> ptrs;
        for (const auto& t : v.texts) ptrs.push_back(t.c_str());
        return valSetStringArray(out, rows, cols, ptrs.data()) ? ERR_NOMEM : 0;
    }
    if (v.rank > 2) {
        std::vector<double> orders(v.dims.begin(), v.dims.end());
        uint64_t words = 0;
        double* block = ndWordCount(v.rank, count, false, &words) ? nullptr : ndAllocBlock(orders.data(), v.rank, count, false);
        if (!block) return ERR_NOMEM;
        std::memcpy(block + v.rank, v.numbers.data(), count * sizeof(double));
        ndSetArray(out, block, v.rank, count, false);
        return 0;
    }
    double* d = datasetAllocDoubles(count);
    if (!d) return ERR_NOMEM;
    std::memcpy(d, v.numbers.data(), count * sizeof(double));
    valSetMatrix(out, d, rows, cols);
    return 0;
}

} // namespace

int32_t h5ColumnNames(Workspace* ws, int32_t slot, ValueCell* out) {
    const FileHandleRecord& r = ws->files[slot];
    const H5Handle* h = handleOf(r);
    const AttrPlace place{"getnamef", "headers", r.name, nullptr};
    if (h->headersAnswer != H5Answer::OK) return attrStepFailed(ws, place, h->headersStep);
    const H5AttrValue& v = h->headers;
    if (v.what == H5AttrValue::NONE) {
        if (r.cols < 1) {
            reportErrorf(ws, "'%s' failed. Dataset in '%s' has no columns\n", "getnamef", r.name);
            return ERR_ERROR_READING_FILE;
        }
        return datasetDefaultColumnNames(r.cols, out);
    }
    // Names are texts of one or two dimensions (a list of strings, or a row or column of them).
    if (v.what != H5AttrValue::TEXTS || v.rank > 2 || v.texts.empty()) return ERR_ERROR_READING_FILE;
    std::vector<const char*> ptrs;
    for (const auto& t : v.texts) ptrs.push_back(t.c_str());
    return valSetStringArray(out, int64_t(ptrs.size()), 1, ptrs.data()) ? ERR_NOMEM : 0;
}

int32_t intr_h5readAttribute(VmContext& ctx, int32_t top) {
    DfCall call;
    int32_t exit;
    if (!h5BeginCall(&call, ctx, top, OPC_H5READATTRIBUTE, 3, 3, &exit, false)) return exit;
    H5Names names;
    if (!h5NameArgs(call, &names, &exit)) return exit;
    if (h5RefusedNotFile(call, names, ERR_FILE_OPEN_ERROR, &exit)) return exit;
    H5Reader rd;
    H5Answer a = h5ReaderOpen(ctx.ws, names.file, &rd);
    if (a == H5Answer::FAILED)
        return failMsg(call, ERR_FILE_OPEN_ERROR, "Error in '%s': Could not open file '%s'\n", names.shown);
    const bool trapped = ctx.state->trapFlags & TRAP_RETURN_CODES;
    // From here on a trapped failure gives its error code as the result.
    auto trapFail = [&](int32_t code) {
        if (!trapped || code == ERR_USER_INTERRUPT) return call.fail(nullptr, code);
        return call.failTrappable(code);
    };
    H5SetInfo info;
    if (a == H5Answer::OK) a = rd.openSet(names.name, &info);
    if (a == H5Answer::FAILED) {
        reportErrorf(ctx.ws, "Error in '%s': Could not open dataset '%s' in file '%s'\n", call.name(), names.name,
                     names.shown);
        return trapFail(ERR_FILE_OPEN_ERROR);
    }
    const char* attr = stringArg(call.arg(3));
    if (a == H5Answer::OK && !attr) return trapFail(ERR_INPUT_2_WRONG_TYPE);
    H5AttrValue value;
    if (a == H5Answer::OK) a = rd.attribute(attr, &value);
    const AttrPlace place{call.name(), attr, names.shown, names.name};
    if (a == H5Answer::FAILED) return trapFail(attrStepFailed(ctx.ws, place, rd.step()));
    if (a != H5Answer::OK) return trapFail(h5ReaderLost(ctx.ws, call.name(), names.shown, rd, a));
    if (value.what == H5AttrValue::NONE) {
        if (trapped) reportErrorf(ctx.ws, "Attribute '%s' does not exist in '%s' '%s'\n", attr, names.shown, names.name);
        return trapFail(ERR_ERROR_READING_FILE);
    }
    ValueCell result{};
    if (int32_t err = attrValueCell(ctx.ws, place, value, &result)) return trapFail(err);
    if (value.rounded > 0) h5WarnRounded(call, names, attr, value.rounded, value.firstRounded);
    valRelease(ctx.ws, call.arg(1));
    return call.finish(&result);
}

namespace {

// The loader's question about the handle of a private built-in's one argument: false after the
// exit; *h null where the handle is no open HDF5 handle.
bool h5HandleCall(DfCall* call, VmContext& ctx, int32_t top, uint32_t opcode, const FileHandleRecord** r,
                  const H5Handle** h, int32_t* exit) {
    if (!h5BeginCall(call, ctx, top, opcode, 1, 1, exit, false)) return false;
    int32_t slot = 0;
    if (int32_t e = datasetHandleArg(call->arg(1), &slot)) {
        *exit = call->fail(call->arg(1), e);
        return false;
    }
    *r = &ctx.ws->files[slot];
    *h = fileTableInUse(ctx.ws, slot) && (*r)->kind == FILE_KIND_HDF5 ? handleOf(**r) : nullptr;
    return true;
}

} // namespace

int32_t intr___h5lackedfilter(VmContext& ctx, int32_t top) {
    DfCall call;
    int32_t exit;
    const FileHandleRecord* r = nullptr;
    const H5Handle* h = nullptr;
    if (!h5HandleCall(&call, ctx, top, OPC_H5LACKEDFILTER_PRIV, &r, &h, &exit)) return exit;
    ValueCell result{};
    if (!valSetStringDup(&result, h ? h->lackedFilter.c_str() : "")) return call.fail(nullptr, ERR_NOMEM);
    valRelease(ctx.ws, call.arg(1));
    return call.finish(&result);
}

int32_t intr___h5rounded(VmContext& ctx, int32_t top) {
    DfCall call;
    int32_t exit;
    const FileHandleRecord* r = nullptr;
    const H5Handle* h = nullptr;
    if (!h5HandleCall(&call, ctx, top, OPC_H5ROUNDED_PRIV, &r, &h, &exit)) return exit;
    ValueCell result{};
    if (!h || h->rounded.empty()) {
        valSetScalar(&result, 0);
    } else {
        const auto k = int64_t(h->rounded.size());
        const auto cols = uint64_t(r->cols > 0 ? r->cols : 1);
        double* d = datasetAllocDoubles(uint64_t(k) * 3);
        if (!d) return call.fail(nullptr, ERR_NOMEM);
        for (int64_t i = 0; i < k; ++i) { // by rows: column, count, row, from 1
            const H5Rounded& c = h->rounded[size_t(i)];
            d[i * 3] = double(c.first % cols + 1);
            d[i * 3 + 1] = double(c.count);
            d[i * 3 + 2] = double(h->roundedRow + c.first / cols + 1);
        }
        valSetMatrix(&result, d, k, 3);
    }
    valRelease(ctx.ws, call.arg(1));
    return call.finish(&result);
}

void filesHdf5RegisterHandlers() {
    fileTableSetKindCloser(FILE_KIND_HDF5, closeHandle);
    vmRegisterHandler(OPC_H5CREATE, intr_h5create);
    vmRegisterHandler(OPC_H5OPEN, intr_h5open);
    vmRegisterHandler(OPC_H5READ, intr_h5read);
    vmRegisterHandler(OPC_H5WRITE, intr_h5write);
    vmRegisterHandler(OPC_H5WRITEATTRIBUTE, intr_h5writeAttribute);
    vmRegisterHandler(OPC_H5READATTRIBUTE, intr_h5readAttribute);
    vmRegisterHandler(OPC_H5LACKEDFILTER_PRIV, intr___h5lackedfilter);
    vmRegisterHandler(OPC_H5ROUNDED_PRIV, intr___h5rounded);
}
