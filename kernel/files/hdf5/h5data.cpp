// HDF5 data sets through the library's C interface: h5create, h5open, h5read, h5write, and the
// rows and names of handles of kind 3.
#include "files/hdf5/h5data.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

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
#include "files/hdf5/h5replace.h"
#include "values/ndlayout.h"
#include "state/execstate.h"
#include "state/workspace.h"

namespace {

constexpr int32_t H5_MAX_RANK = 32;

// The column types a data set of the system's conventions stores: "types" when "odat_version" is 1.
void h5StoredColumnTypes(hid_t dset, uint8_t* types, int64_t cols);

// The four ids of a handle: data set, file, file space, memory space.
struct H5Ids {
    hid_t dset, file, fspace, mspace;
};
static_assert(sizeof(H5Ids) <= sizeof(FileHandleRecord::kindIds));

H5Ids idsOf(const FileHandleRecord& r) {
    H5Ids ids;
    std::memcpy(&ids, r.kindIds, sizeof ids);
    return ids;
}

void setIds(FileHandleRecord* r, const H5Ids& ids) { std::memcpy(r->kindIds, &ids, sizeof ids); }

int32_t closeHandle(FileHandleRecord* r) {
    const H5Ids ids = idsOf(*r);
    int32_t rc = 0;
    if (ids.mspace >= 0 && h5.Sclose(ids.mspace) < 0) rc = 1;
    if (ids.fspace >= 0 && h5.Sclose(ids.fspace) < 0) rc = 1;
    if (ids.dset >= 0 && h5.Dclose(ids.dset) < 0) rc = 1;
    if (ids.file >= 0 && h5.Fclose(ids.file) < 0) rc = 1;
    return rc;
}

// A string argument's text, or null.
const char* stringArg(const ValueCell* c) {
    if (valType(c) != VT_STRING || !c->data) return nullptr;
    return static_cast<const char*>(c->data);
}

bool fileNameArg(const ValueCell* c, char* out, size_t size) {
    const char* s = stringArg(c);
    if (!s || std::strlen(s) > 1031 || std::strlen(s) >= size) return false;
    std::snprintf(out, size, "%s", s);
    pathMakeAbsolute(out);
    return true;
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
    char file[PATH_ABS_MAX + 8]; // made absolute
    const char* shown;           // the name as the program gave it, for messages
    const char* name;            // the data set's path inside the file
};

// File, data set and space of a by-name call, closed when it goes.
struct H5Open {
    hid_t file = -1, dset = -1, space = -1;
    ~H5Open() {
        if (space >= 0) h5.Sclose(space);
        if (dset >= 0) h5.Dclose(dset);
        if (file >= 0) h5.Fclose(file);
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
    if (e == 0 && (copy->existed() || create)) {
        *work = n;
        std::snprintf(work->file, sizeof work->file, "%s", copy->path());
        return true;
    }
    if (e == ENOENT && create) {
        *exit = failMsg(call, ERR_FILE_OPEN_ERROR, "Error in '%s': could not create or open file '%s'\n", n.shown);
        return false;
    }
    if (e == 0 || e == ENOENT) {
        *exit = failMsg(call, ERR_FILE_WRITE_ERROR, "Error in '%s': Could not open file '%s'\n", n.shown);
        return false;
    }
    *exit = failMsg(call, ERR_FILE_WRITE_ERROR, "Error in '%s': could not write file '%s': %s\n", n.shown, std::strerror(e));
    return false;
}

// The end of a by-name write: the library's ids closed with their errors checked, then the copy
// renamed over the file. 0, or the exit after the message (the file keeps its old contents).
int32_t h5Commit(const DfCall& call, const H5Names& n, H5Open* h, H5Replace* copy) {
    if (h5CloseChecked(h) && copy->commit()) return 0;
    h5NoteFailedWrite();
    return failMsg(call, ERR_FILE_WRITE_ERROR, "Error in '%s': could not write file '%s'\n", n.shown);
}

// Argument 1, the file's name; false after the exit with its error (set in *exit).
bool h5FileArg(const DfCall& call, H5Names* n, int32_t* exit) {
    if (!fileNameArg(call.arg(1), n->file, sizeof n->file)) {
        *exit = call.fail(call.arg(1), ERR_INPUT_1_MUST_STRING);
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

// Opens the file of n with access, then its data set, into h: 0, or err after the message naming
// what could not be opened (h->file tells which).
int32_t h5OpenNamed(const DfCall& call, const H5Names& n, unsigned access, int32_t err, H5Open* h) {
    h->file = h5.Fopen(n.file, access, H5P_DEFAULT);
    if (h->file < 0) {
        reportErrorf(call.ws, "Error in '%s': Could not open file '%s'\n", call.name(), n.shown);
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

// The argument count (least..most, with a marker when some are optional), then the library; false
// after the exit.
bool h5BeginCall(DfCall* call, VmContext& ctx, int32_t top, uint32_t opcode, int32_t least, int32_t most,
                 int32_t* exit) {
    return dfBeginCall(call, ctx.ws, ctx.state, ctx.stack, ctx.freed, ctx.frame, top, int32_t(opcode), least, most,
                       least != most, exit) &&
           h5Ready(*call, exit);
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
    H5Names work;
    if (!h5BeginCopy(call, names, true, &copy, &work, &exit)) return exit;
    H5Open h;
    h.space = h5.Screate_simple(rank, cur.data(), max.data());
    if (h.space < 0)
        return failMsg(call, ERR_CANNOT_CREATE_FILE, "Error in '%s': failed to create dataspace in file '%s'\n", names.shown);
    h.file = copy.existed() ? h5.Fopen(work.file, h5.F_ACC_RDWR, H5P_DEFAULT)
                            : h5.Fcreate(work.file, h5.F_ACC_TRUNC, H5P_DEFAULT, H5P_DEFAULT);
    if (h.file < 0)
        return failMsg(call, ERR_FILE_OPEN_ERROR, "Error in '%s': could not create or open file '%s'\n", names.shown);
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

int32_t intr_h5open(VmContext& ctx, int32_t top) {
    DfCall call;
    int32_t exit;
    if (!h5BeginCall(&call, ctx, top, OPC_H5OPEN, 3, 3, &exit)) return exit;
    H5Names names;
    if (!h5FileArg(call, &names, &exit)) return exit;
    const char* mode = stringArg(call.arg(3));
    if (!mode) return call.fail(call.arg(3), ERR_INPUT_3_WRONG_TYPE);
    const bool read = !std::strncmp(mode, "read", 4);
    const bool append = !std::strncmp(mode, "append", 6);
    if (!read && !append && std::strncmp(mode, "update", 6))
        return failMsg(call, ERR_INCORRECT_INPUT, "'%s': '%s' is not a valid open mode. Use 'read', 'update' or 'append'\n",
                       mode);
    if (!h5DatasetArg(call, &names, &exit)) return exit;
    H5Open h;
    const int32_t opened = h5OpenNamed(call, names, read ? h5.F_ACC_RDONLY : h5.F_ACC_RDWR, ERR_FILE_OPEN_ERROR, &h);
    if (opened) return call.fail(nullptr, opened);
    H5Ids ids{h.dset, h.file, -1, -1}; // the handle's ids from here on
    h.dset = h.file = -1;
    FileHandleRecord tmp{};
    auto fail = [&](const char* fmt, const char* a, const char* b) {
        setIds(&tmp, ids);
        closeHandle(&tmp);
        return failMsg(call, ERR_FILE_OPEN_ERROR, fmt, a, b);
    };
    ids.fspace = h5.Dget_space(ids.dset);
    if (ids.fspace < 0) return fail("Error in '%s': Could not open dataspace for dataset '%s' in file '%s'\n", names.name, names.shown);
    const int rank = h5.Sget_simple_extent_ndims(ids.fspace);
    if (rank < 1 || rank > 2) {
        char n[16];
        std::snprintf(n, sizeof n, "%d", rank);
        setIds(&tmp, ids);
        closeHandle(&tmp);
        reportErrorf(ctx.ws, "'%s': is supported only for files with 1 or 2 dimensions.\n\tFile '%s' has %s dimensions\n",
                     call.name(), names.shown, n);
        return call.fail(nullptr, ERR_FILE_OPEN_ERROR);
    }
    hsize_t dims[2] = {0, 1};
    h5.Sget_simple_extent_dims(ids.fspace, dims, nullptr);
    ids.mspace = h5.Screate(H5S_SIMPLE);
    const auto cols = int64_t(rank == 2 ? dims[1] : 1);
    auto* types = static_cast<uint8_t*>(std::malloc(size_t(cols ? cols : 1)));
    if (!types) return fail("%s%s", "", "");
    std::memset(types, 1, size_t(cols ? cols : 1));
    h5StoredColumnTypes(ids.dset, types, cols);
    int32_t slot;
    {
        std::lock_guard<std::mutex> lock(ctx.ws->filesMutex);
        slot = fileTableTakeSlotLocked(ctx.ws, FILE_STATE_OS);
        if (slot >= 0) {
            FileHandleRecord& r = ctx.ws->files[slot];
            r.kind = FILE_KIND_HDF5;
            r.fd = -1;
            setIds(&r, ids);
            r.rows = int64_t(dims[0]);
            r.cols = cols;
            r.position = append ? r.rows : 0;
            r.columnTypes = types;
            r.flags = FILE_FLAG_READABLE | (read ? 0 : FILE_FLAG_WRITABLE);
            std::snprintf(r.name, sizeof r.name, "%.1023s", names.file);
        }
    }
    if (slot < 0) {
        std::free(types);
        setIds(&tmp, ids);
        closeHandle(&tmp);
        return call.fail(nullptr, ERR_TOO_MANY_FILES_OPEN);
    }
    return finishScalar(call, slot);
}

int32_t h5ReadRows(Workspace* ws, int32_t slot, int64_t n, ValueCell* out) {
    FileHandleRecord& r = ws->files[slot];
    const uint64_t left = uint64_t(r.rows - r.position);
    const uint64_t k = uint64_t(n) < left ? uint64_t(n) : left;
    if (k == 0) return ERR_READ_PAST_END_FILE;
    double* d = datasetAllocDoubles(k * uint64_t(r.cols));
    if (!d) return ERR_NOMEM;
    H5Ids ids = idsOf(r);
    const int rank = h5.Sget_simple_extent_ndims(ids.fspace);
    hsize_t start[2] = {hsize_t(r.position), 0}, count[2] = {k, hsize_t(r.cols)};
    bool ok = h5.Sselect_hyperslab(ids.fspace, H5S_SELECT_SET, start, nullptr, count, nullptr) >= 0 &&
              h5.Sset_extent_simple(ids.mspace, rank, count, nullptr) >= 0 &&
              h5.Dread(ids.dset, h5.T_NATIVE_DOUBLE, ids.mspace, ids.fspace, H5P_DEFAULT, d) >= 0;
    if (!ok) {
        std::free(d);
        return ERR_ERROR_READING_FILE;
    }
    r.position += int64_t(k);
    valSetMatrix(out, d, int64_t(k), r.cols);
    return 0;
}

int32_t h5WriteRows(Workspace* ws, int32_t slot, const ValueCell* x) {
    FileHandleRecord& r = ws->files[slot];
    H5Ids ids = idsOf(r);
    const auto rows = uint64_t(x->rows);
    const int rank = h5.Sget_simple_extent_ndims(ids.fspace);
    if (uint64_t(r.rows - r.position) < rows) {
        hsize_t size[2] = {hsize_t(r.position) + rows, hsize_t(r.cols)};
        if (h5.Dset_extent(ids.dset, size) < 0) {
            reportErrorf(ws, "'writer' could not expand dataset in file '%s' to %lld rows\n", r.name,
                         (long long)(r.position + int64_t(rows)));
            return ERR_FILE_WRITE_ERROR;
        }
        h5.Sclose(ids.fspace);
        ids.fspace = h5.Dget_space(ids.dset);
        setIds(&r, ids);
        r.rows = r.position + int64_t(rows);
    }
    hsize_t start[2] = {hsize_t(r.position), 0}, count[2] = {rows, hsize_t(r.cols)};
    const bool ok = h5.Sselect_hyperslab(ids.fspace, H5S_SELECT_SET, start, nullptr, count, nullptr) >= 0 &&
                    h5.Sset_extent_simple(ids.mspace, rank, count, nullptr) >= 0 &&
                    h5.Dwrite(ids.dset, h5.T_NATIVE_DOUBLE, ids.mspace, ids.fspace, H5P_DEFAULT, x->data) >= 0;
    if (!ok) return ERR_FILE_WRITE_ERROR;
    r.position += int64_t(rows);
    return 0;
}

int32_t intr_h5read(VmContext& ctx, int32_t top) {
    DfCall call;
    int32_t exit;
    if (!h5BeginCall(&call, ctx, top, OPC_H5READ, 2, 4, &exit)) return exit;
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
    H5Open h;
    if (int32_t err = h5OpenNamed(call, names, h5.F_ACC_RDONLY, ERR_FILE_OPEN_ERROR, &h)) return call.fail(nullptr, err);
    h.space = h5.Dget_space(h.dset);
    const int rank = h.space < 0 ? -1 : h5.Sget_simple_extent_ndims(h.space);
    if (rank < 0)
        return failMsg(call, ERR_FILE_OPEN_ERROR,
                       "Error in '%s': Could not open dataspace for dataset '%s' in file '%s'\n", names.name, names.shown);
    std::vector<hsize_t> size(size_t(rank ? rank : 1), 1), start(size.size(), 0), count;
    h5.Sget_simple_extent_dims(h.space, size.data(), nullptr);
    count = size;
    if (!dimsArg.empty()) {
        bool fits = size_t(rank) >= dimsArg.size();
        for (size_t i = 0; fits && i < dimsArg.size(); ++i) {
            const double o = i < offs.size() ? std::trunc(offs[i]) : 0;
            if (o < 0 || double(size[i]) < dimsArg[i] + o) fits = false;
        }
        if (!fits)
            return failMsg(call, ERR_FILE_OPEN_ERROR,
                           "Error in '%s': one or more of the requested dimensions plus the offset exceed the size of "
                           "dataset '%s' in file %s'\n",
                           names.name, names.shown);
        for (size_t i = 0; i < dimsArg.size(); ++i) {
            count[i] = hsize_t(dimsArg[i]);
            start[i] = hsize_t(i < offs.size() ? std::trunc(offs[i]) : 0);
        }
    }
    // Leading dimensions of size 1 are dropped; one dimension gives a column, three or more an array.
    std::vector<hsize_t> shape(count);
    while (shape.size() > 1 && shape.front() == 1) shape.erase(shape.begin());
    uint64_t total = 1;
    for (hsize_t c : count) total = c && total > UINT64_MAX / c ? UINT64_MAX : total * c;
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
    if (!d) return call.fail(nullptr, ERR_NOMEM);
    const hid_t mem = h5.Screate_simple(int(count.size()), count.data(), nullptr);
    // A scalar data space has no hyperslabs: its one element is read whole.
    const bool selected =
        rank == 0 || h5.Sselect_hyperslab(h.space, H5S_SELECT_SET, start.data(), nullptr, count.data(), nullptr) >= 0;
    const bool ok = selected && mem >= 0 &&
                    h5.Dread(h.dset, h5.T_NATIVE_DOUBLE, mem, rank == 0 ? H5S_ALL : h.space, H5P_DEFAULT, d) >= 0;
    if (mem >= 0) h5.Sclose(mem);
    if (!ok) {
        std::free(block);
        return failMsg(call, ERR_ERROR_READING_FILE,
                       !selected ? "Error in '%s': dataset hyperslab selection failed\n"
                       : mem < 0 ? "Error in '%s': failed to create memory dataspace\n"
                                 : "Error in '%s': 'H5Dread' failed\n");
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
    const bool ok = h5.Dwrite(h.dset, h5.T_NATIVE_DOUBLE, mem, h.space, H5P_DEFAULT, v.elems) >= 0;
    h5.Sclose(mem);
    if (!ok) {
        h5NoteFailedWrite();
        return failMsg(call, ERR_FILE_WRITE_ERROR, "Error in '%s': data write failed\n");
    }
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
    const bool numeric = (valType(v) == VT_MAT || valType(v) == VT_ARRAY) && !valIsComplex(v) && !valIsDataframe(v) &&
                         ndViewOf(v, &nd, NdMatrixView::Always2d) == 0;
    if (!numeric && t != VT_STRING && t != VT_STRARRAY) return call.fail(v, ERR_FOURTH_INPUT_WRONG_TYPE);
    const char* attr = stringArg(call.arg(3));
    if (!attr) return call.fail(call.arg(3), ERR_INPUT_3_WRONG_TYPE);
    H5Replace copy;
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
    if (h5.Aexists(h.dset, attr) > 0) h5.Adelete(h.dset, attr);
    const hid_t a = space < 0 ? -1 : h5.Acreate2(h.dset, attr, type, space, H5P_DEFAULT, H5P_DEFAULT);
    const bool ok = a >= 0 && h5.Awrite(a, type, data) >= 0;
    if (a >= 0) h5.Aclose(a);
    if (space >= 0) h5.Sclose(space);
    if (type != h5.T_NATIVE_DOUBLE) h5.Tclose(type);
    if (!ok) {
        h5NoteFailedWrite();
        return failMsg(call, ERR_FILE_WRITE_ERROR, "'%s' failed to write attribute '%s' to '%s'\n", attr, names.shown);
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

// Reads attribute p.attr of obj into out: strings as a string array (rows x cols), other classes as
// doubles (a matrix, or an N-dimensional array from three dimensions). With stringMatrix only a
// two-dimensional string attribute is taken (another rank is 82 without a message). 0, 82 after
// its message, or 30.
int32_t h5ReadAttributeValue(Workspace* ws, hid_t obj, const AttrPlace& p, bool stringMatrix, ValueCell* out) {
    struct Ids {
        hid_t a = -1, space = -1, type = -1, native = -1;
        ~Ids() {
            if (native >= 0) h5.Tclose(native);
            if (type >= 0) h5.Tclose(type);
            if (space >= 0) h5.Sclose(space);
            if (a >= 0) h5.Aclose(a);
        }
    } ids;
    const auto fail = [&](const char* what) {
        attrMessage(ws, p, what);
        return int32_t(ERR_ERROR_READING_FILE);
    };
    ids.a = h5.Aopen(obj, p.attr, H5P_DEFAULT);
    if (ids.a < 0) {
        reportErrorf(ws, "Error in '%s': Could not open dataspace for dataset '%s' in file '%s'\n", p.builtin,
                     p.dset ? p.dset : "", p.file);
        return ERR_ERROR_READING_FILE;
    }
    ids.space = h5.Aget_space(ids.a);
    if (ids.space < 0) return fail("open file space for");
    const int rank = h5.Sget_simple_extent_ndims(ids.space);
    if (stringMatrix && rank != 2) return ERR_ERROR_READING_FILE;
    if (rank <= 0 || rank > H5_MAX_RANK) return fail("find valid number of dimensions for");
    hsize_t dims[H5_MAX_RANK];
    if (h5.Sget_simple_extent_dims(ids.space, dims, nullptr) < 0) return fail("find valid dimensions for");
    ids.type = h5.Aget_type(ids.a);
    if (ids.type < 0) return fail("determine type of data in");
    const H5T_class_t cls = h5.Tget_class(ids.type);
    if (cls == H5T_NO_CLASS) return fail("get type class for");
    uint64_t count = 1;
    for (int k = 0; k < rank; ++k) count = dims[k] && count > (uint64_t(1) << 60) / dims[k] ? uint64_t(1) << 61 : count * dims[k];
    if (count > (uint64_t(1) << 60)) return ERR_NOMEM;
    if (cls == H5T_STRING) {
        if (rank > 2) return fail("find valid number of dimensions for");
        const int64_t rows = int64_t(dims[0]), cols = rank == 2 ? int64_t(dims[1]) : 1;
        const size_t width = h5.Tget_size(ids.type);
        if (width == 0) return fail("get length of string data in");
        ids.native = h5.Tget_native_type(ids.type, H5T_DIR_ASCEND);
        if (ids.native < 0) return fail("get native type of data in");
        std::vector<char> buf(width * size_t(count) + 1, 0);
        if (h5.Aread(ids.a, ids.native, buf.data()) < 0) return fail("read data from");
        std::vector<std::string> items;
        std::vector<const char*> ptrs;
        for (uint64_t i = 0; i < count; ++i)
            items.emplace_back(buf.data() + size_t(i) * width, strnlen(buf.data() + size_t(i) * width, width));
        for (const auto& it : items) ptrs.push_back(it.c_str());
        return valSetStringArray(out, rows, cols, ptrs.data()) ? ERR_NOMEM : 0;
    }
    if (stringMatrix) return ERR_ERROR_READING_FILE;
    if (rank > 2) {
        std::vector<double> orders(dims, dims + rank);
        uint64_t words = 0;
        double* block = ndWordCount(rank, count, false, &words) ? nullptr : ndAllocBlock(orders.data(), rank, count, false);
        if (!block) return ERR_NOMEM;
        if (h5.Aread(ids.a, h5.T_NATIVE_DOUBLE, block + rank) < 0) {
            std::free(block);
            return fail("read data from");
        }
        ndSetArray(out, block, rank, count, false);
        return 0;
    }
    double* d = datasetAllocDoubles(count);
    if (!d) return ERR_NOMEM;
    if (h5.Aread(ids.a, h5.T_NATIVE_DOUBLE, d) < 0) {
        std::free(d);
        return fail("read data from");
    }
    valSetMatrix(out, d, int64_t(dims[0]), rank == 2 ? int64_t(dims[1]) : 1);
    return 0;
}

} // namespace

int32_t h5ColumnNames(Workspace* ws, int32_t slot, ValueCell* out) {
    const FileHandleRecord& r = ws->files[slot];
    const hid_t dset = idsOf(r).dset;
    if (h5.Aexists(dset, "headers") <= 0) {
        if (r.cols < 1) {
            reportErrorf(ws, "'%s' failed. Dataset in '%s' has no columns\n", "getnamef", r.name);
            return ERR_ERROR_READING_FILE;
        }
        return datasetDefaultColumnNames(r.cols, out);
    }
    const AttrPlace place{"getnamef", "headers", r.name, nullptr};
    if (int32_t err = h5ReadAttributeValue(ws, dset, place, true, out)) return err;
    out->rows *= out->cols; // one column of names
    out->cols = 1;
    return 0;
}

namespace {

void h5StoredColumnTypes(hid_t dset, uint8_t* types, int64_t cols) {
    if (h5.Aexists(dset, "odat_version") <= 0 || h5.Aexists(dset, "types") <= 0) return;
    const auto readDoubles = [&](const char* name, std::vector<double>* v) {
        const hid_t a = h5.Aopen(dset, name, H5P_DEFAULT);
        if (a < 0) return false;
        const hid_t space = h5.Aget_space(a);
        const hssize_t n = space < 0 ? -1 : h5.Sget_simple_extent_npoints(space);
        bool ok = n > 0 && n <= (hssize_t(1) << 32);
        if (ok) {
            v->assign(size_t(n), 0);
            ok = h5.Aread(a, h5.T_NATIVE_DOUBLE, v->data()) >= 0;
        }
        if (space >= 0) h5.Sclose(space);
        h5.Aclose(a);
        return ok;
    };
    std::vector<double> version, stored;
    if (!readDoubles("odat_version", &version) || version[0] != 1 || !readDoubles("types", &stored)) return;
    for (int64_t j = 0; j < cols && size_t(j) < stored.size(); ++j)
        types[j] = std::isfinite(stored[size_t(j)]) ? uint8_t(int32_t(stored[size_t(j)])) : 1;
}

} // namespace

int32_t intr_h5readAttribute(VmContext& ctx, int32_t top) {
    DfCall call;
    int32_t exit;
    if (!h5BeginCall(&call, ctx, top, OPC_H5READATTRIBUTE, 3, 3, &exit)) return exit;
    H5Names names;
    if (!h5NameArgs(call, &names, &exit)) return exit;
    H5Open h;
    const int32_t opened = h5OpenNamed(call, names, h5.F_ACC_RDONLY, ERR_FILE_OPEN_ERROR, &h);
    if (opened && h.file < 0) return call.fail(nullptr, opened);
    const bool trapped = ctx.state->trapFlags & TRAP_RETURN_CODES;
    // From here on a trapped failure gives its error code as the result.
    auto trapFail = [&](int32_t code) {
        if (!trapped) return call.fail(nullptr, code);
        ValueCell res{};
        double d;
        makeErrorCode(&d, code);
        valSetScalar(&res, d);
        valRelease(ctx.ws, call.arg(1));
        return call.finish(&res);
    };
    if (opened) return trapFail(opened); // the data set, past its message
    const char* attr = stringArg(call.arg(3));
    if (!attr) return trapFail(ERR_INPUT_2_WRONG_TYPE);
    if (h5.Aexists(h.dset, attr) <= 0) {
        if (trapped) reportErrorf(ctx.ws, "Attribute '%s' does not exist in '%s' '%s'\n", attr, names.shown, names.name);
        return trapFail(ERR_ERROR_READING_FILE);
    }
    ValueCell result{};
    const AttrPlace place{call.name(), attr, names.shown, names.name};
    if (int32_t err = h5ReadAttributeValue(ctx.ws, h.dset, place, false, &result)) return trapFail(err);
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
}
