// The HDF5 reader program: opens the file named by its one argument read-only through the HDF5
// library and answers the interpreter's requests about it (data sets, blocks of their values as
// doubles, attributes) over its standard input and output (h5stream.h). The interpreter runs it
// as a process of its own, so that a damaged file that crashes the library cannot harm the
// program that reads it. Every count the file claims is checked before it is allocated.
// Not the interpreter's side (kernel/files/hdf5/h5reader.cpp), nor any writing.
#include "h5read.h"

#include <hdf5.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "h5stream.h"
#include "h5wide.h"
#include "readerchild.h"
#include "readerproc.h"

namespace {

// Values of one block read at a time: 8 MB on their way out.
constexpr uint64_t SLAB_VALUES = uint64_t(1) << 20;
// CPU seconds the library may spend on one request about the file's structure (opening it, a
// set, an attribute: milliseconds on any real file) and on one block of values (decompressed
// chunks among them). A damaged file on which the library loops ends the reader at its budget.
constexpr time_t STRUCTURE_CPU_SECONDS = 2;
constexpr time_t SLAB_CPU_SECONDS = 30;
// The chunk cache holds a whole chunk up to this size, so that the slabs of a chunk larger than a
// slab decompress it once.
constexpr uint64_t CHUNK_CACHE_MAX = uint64_t(1) << 30;

// Arms the process's CPU clock for the next step (0 disarms it); SIGPROF ends the reader.
void budget(time_t seconds) {
    itimerval t{};
    t.it_value.tv_sec = seconds;
    setitimer(ITIMER_PROF, &t, nullptr);
}

// Closes an id of the library when it goes.
struct Id {
    hid_t id = -1;
    herr_t (*close)(hid_t) = nullptr;
    Id() = default;
    Id(hid_t i, herr_t (*c)(hid_t)) : id(i), close(c) {}
    Id(const Id&) = delete;
    Id& operator=(const Id&) = delete;
    Id& operator=(Id&& o) noexcept {
        reset();
        id = o.id;
        close = o.close;
        o.id = -1;
        return *this;
    }
    ~Id() { reset(); }
    void reset() {
        if (id >= 0 && close) close(id);
        id = -1;
    }
    bool ok() const { return id >= 0; }
};

struct Reader {
    StreamOut out;
    Id file;
    Id set, space, type;
    int rank = -1; // of the open set; -1 while none is open
    std::vector<hsize_t> dims;
    H5SetKind kind = H5_KIND_NUMBERS;
    hid_t wide = -1; // the native integer type a set wider than a double's significand is read as
    int64_t fileBytes = 0;
    // Of the read under way of a wide set: the values that rounded and the first's index in the
    // block (C order), by index of the block's last dimension when it has at most
    // H5_ROUNDED_COLUMNS_MAX, else (and for a rank below 2) one count for the block.
    std::vector<hsize_t> requested; // the block's count
    std::vector<uint64_t> rounded, firstRounded;
    std::vector<uint64_t> roundedSlab; // the slab each count last grew in
    uint64_t slab = 0;                  // of the read under way, from 1
    bool roundedWhole = false;          // one count for a block of rank 2 or more
};

void failed(Reader& r, H5Step step) {
    r.out.byte(H5_TAG_FAILED);
    r.out.byte(step);
}

void shape(Reader& r, char tag, int rank, const hsize_t* dims) {
    r.out.byte(uint8_t(tag));
    r.out.u32(uint32_t(rank));
    for (int k = 0; k < rank; ++k) r.out.u64(dims[k]);
}

// What a type holds; a compound of exactly two floating-point members is taken as complex.
H5SetKind kindOf(hid_t type) {
    switch (H5Tget_class(type)) {
    case H5T_INTEGER:
    case H5T_FLOAT:
    case H5T_ENUM: return H5_KIND_NUMBERS; // an enumeration reads as its integers (booleans as 0 and 1)
    case H5T_STRING: return H5_KIND_STRINGS;
    case H5T_COMPOUND: {
        if (H5Tget_nmembers(type) != 2) return H5_KIND_COMPOUND;
        for (unsigned m = 0; m < 2; ++m)
            if (H5Tget_member_class(type, m) != H5T_FLOAT) return H5_KIND_COMPOUND;
        return H5_KIND_COMPLEX;
    }
    default: return H5_KIND_OTHER;
    }
}

// The native integer type that an integer type wider than a double's significand is read as (its
// values then made doubles by h5WideToDouble), or -1 for any other type.
hid_t wideNative(hid_t type) {
    if (H5Tget_class(type) != H5T_INTEGER || H5Tget_size(type) > sizeof(int64_t) ||
        H5Tget_precision(type) <= size_t(H5_DOUBLE_SIGNIFICAND_BITS))
        return -1;
    return H5Tget_sign(type) == H5T_SGN_NONE ? H5T_NATIVE_UINT64 : H5T_NATIVE_INT64;
}

// The chunk cache a chunked set needs beyond the library's 1 MB default: a chunk and a margin,
// at most CHUNK_CACHE_MAX; 0 when the default holds it or the set is not chunked.
uint64_t chunkBytes(hid_t set) {
    Id create(H5Dget_create_plist(set), H5Pclose);
    Id type(H5Dget_type(set), H5Tclose);
    hsize_t chunk[H5_RANK_MAX];
    const int rank = create.ok() && type.ok() && H5Pget_layout(create.id) == H5D_CHUNKED
                         ? H5Pget_chunk(create.id, int(H5_RANK_MAX), chunk)
                         : -1;
    if (rank <= 0 || rank > int(H5_RANK_MAX)) return 0;
    uint64_t bytes = std::max<uint64_t>(sizeof(double), H5Tget_size(type.id));
    for (int k = 0; k < rank; ++k) bytes = chunk[k] && bytes > CHUNK_CACHE_MAX / chunk[k] ? CHUNK_CACHE_MAX : bytes * chunk[k];
    const uint64_t want = std::min(CHUNK_CACHE_MAX, bytes + (uint64_t(1) << 20));
    return want > (uint64_t(1) << 20) * 2 ? want : 0;
}

void openSet(Reader& r, const std::string& name) {
    r.type.reset();
    r.space.reset();
    r.set.reset();
    r.rank = -1;
    r.set = Id(H5Dopen2(r.file.id, name.c_str(), H5P_DEFAULT), H5Dclose);
    if (!r.set.ok()) return failed(r, H5_STEP_SET_OPEN);
    if (const uint64_t cache = chunkBytes(r.set.id); cache > 0) { // again, with room for a chunk
        Id access(H5Pcreate(H5P_DATASET_ACCESS), H5Pclose);
        if (access.ok() && H5Pset_chunk_cache(access.id, H5D_CHUNK_CACHE_NSLOTS_DEFAULT, size_t(cache),
                                              H5D_CHUNK_CACHE_W0_DEFAULT) >= 0) {
            r.set.reset();
            r.set = Id(H5Dopen2(r.file.id, name.c_str(), access.id), H5Dclose);
            if (!r.set.ok()) return failed(r, H5_STEP_SET_OPEN);
        }
    }
    r.space = Id(H5Dget_space(r.set.id), H5Sclose);
    r.type = Id(r.space.ok() ? H5Dget_type(r.set.id) : -1, H5Tclose);
    const int rank = r.type.ok() ? H5Sget_simple_extent_ndims(r.space.id) : -1;
    const H5S_class_t cls = rank >= 0 ? H5Sget_simple_extent_type(r.space.id) : H5S_NO_CLASS;
    if (rank < 0 || rank > int(H5_RANK_MAX) || cls == H5S_NO_CLASS) return failed(r, H5_STEP_SET_SPACE);
    r.dims.assign(size_t(rank), 0);
    if (rank > 0 && H5Sget_simple_extent_dims(r.space.id, r.dims.data(), nullptr) < 0)
        return failed(r, H5_STEP_SET_SPACE);
    r.kind = cls == H5S_NULL ? H5_KIND_NULL : kindOf(r.type.id);
    r.wide = wideNative(r.type.id);
    r.rank = rank;
    shape(r, H5_TAG_INFO, rank, r.dims.data());
    r.out.byte(r.kind);
}

// A read of the open set that the library refused: a filter of its pipeline that this build
// lacks is named (the set's creation properties tell it even then); with every filter at hand the
// stored values are damaged.
void readFailed(Reader& r) {
    Id create(H5Dget_create_plist(r.set.id), H5Pclose);
    const int filters = create.ok() ? H5Pget_nfilters(create.id) : 0;
    for (int k = 0; k < filters; ++k) {
        unsigned flags = 0, config = 0;
        size_t values = 0;
        char name[H5_FILTER_NAME_BYTES_MAX + 1] = "";
        const H5Z_filter_t id =
            H5Pget_filter2(create.id, unsigned(k), &flags, &values, nullptr, sizeof name, name, &config);
        if (id < 0 || H5Zfilter_avail(id) > 0) continue;
        name[H5_FILTER_NAME_BYTES_MAX] = '\0';
        failed(r, H5_STEP_FILTER);
        r.out.u32(uint32_t(id));
        r.out.text(name);
        return;
    }
    failed(r, H5_STEP_READ);
}

// The integers of a slab of a wide integer set (start, count, placed from origin) in buf made
// doubles in place, each that rounds counted in r.rounded. A slab runs in the block's C order, so
// only the first of each count in a slab can be its first: where it lies is worked out for those.
void wholesToDoubles(Reader& r, const std::vector<hsize_t>& origin, const std::vector<hsize_t>& start,
                     const std::vector<hsize_t>& count, std::vector<double>& buf) {
    const size_t rank = count.size();
    const uint64_t inner = rank ? count[rank - 1] : 1, base = rank ? start[rank - 1] - origin[rank - 1] : 0;
    const bool byColumn = r.rounded.size() > 1;
    ++r.slab;
    const auto told = [&](size_t i, uint64_t j) { // the value at i of the slab, j of its row
        const size_t k = byColumn ? size_t(base + j) : 0;
        if (r.rounded[k]++ > 0 && r.roundedSlab[k] == r.slab) return;
        r.roundedSlab[k] = r.slab;
        uint64_t at = 0, stride = 1, rest = i; // in the request's block
        for (size_t d = rank; d-- > 0;) {
            at += (start[d] - origin[d] + rest % count[d]) * stride;
            rest /= count[d];
            stride *= r.requested[d];
        }
        if (r.rounded[k] == 1 || at < r.firstRounded[k]) r.firstRounded[k] = at;
    };
    bool rounds = false;
    uint64_t j = 0;
    if (r.wide == H5T_NATIVE_UINT64) { // the macro calls into the library: once
        for (size_t i = 0; i < buf.size(); ++i, j = j + 1 == inner ? 0 : j + 1) {
            buf[i] = h5WideToDouble(std::bit_cast<uint64_t>(buf[i]), &rounds);
            if (rounds) [[unlikely]] told(i, j);
        }
    } else {
        for (size_t i = 0; i < buf.size(); ++i, j = j + 1 == inner ? 0 : j + 1) {
            buf[i] = h5WideToDouble(std::bit_cast<int64_t>(buf[i]), &rounds);
            if (rounds) [[unlikely]] told(i, j);
        }
    }
}

// The end of a read: the counts of values that rounded, as h5stream.h states them.
void sendEnd(Reader& r) {
    r.out.byte(H5_TAG_END);
    uint32_t told = 0;
    for (uint64_t n : r.rounded) told += n > 0;
    r.out.u32(told);
    for (size_t k = 0; k < r.rounded.size(); ++k) {
        if (!r.rounded[k]) continue;
        r.out.u64(r.roundedWhole ? H5_ROUNDED_WHOLE_BLOCK : uint64_t(k));
        r.out.u64(r.rounded[k]);
        r.out.u64(r.firstRounded[k]);
    }
}

// Reads one slab (start, count) of the open set and sends it as a piece placed from origin (the
// request's start); false after 'E'.
bool sendSlab(Reader& r, const std::vector<hsize_t>& origin, const std::vector<hsize_t>& start,
              const std::vector<hsize_t>& count, uint64_t n, std::vector<double>& buf) {
    buf.resize(size_t(n));
    Id mem(r.rank == 0 ? H5Screate(H5S_SCALAR) : H5Screate_simple(r.rank, count.data(), nullptr), H5Sclose);
    if (!mem.ok()) {
        failed(r, H5_STEP_MEMSPACE);
        return false;
    }
    budget(SLAB_CPU_SECONDS);
    if (r.rank > 0 &&
        H5Sselect_hyperslab(r.space.id, H5S_SELECT_SET, start.data(), nullptr, count.data(), nullptr) < 0) {
        failed(r, H5_STEP_SELECT);
        return false;
    }
    // A wide integer set is read as its integers, each made a double here and told where it rounds;
    // the buffer holds either, both 8 bytes.
    if (H5Dread(r.set.id, r.wide >= 0 ? r.wide : H5T_NATIVE_DOUBLE, mem.id, r.rank == 0 ? H5S_ALL : r.space.id,
                H5P_DEFAULT, buf.data()) < 0) {
        readFailed(r);
        return false;
    }
    if (r.wide >= 0) wholesToDoubles(r, origin, start, count, buf);
    r.out.byte(H5_TAG_PIECE);
    for (size_t k = 0; k < start.size(); ++k) r.out.u64(start[k] - origin[k]);
    for (hsize_t c : count) r.out.u64(c);
    r.out.put(buf.data(), size_t(n) * sizeof(double));
    return true;
}

// A part (start, count) of a block in slabs of at most SLAB_VALUES values: every index of the
// dimensions before the cut, and the cut dimension in runs, the dimensions after it whole.
bool sendPart(Reader& r, const std::vector<hsize_t>& origin, const std::vector<hsize_t>& start,
              const std::vector<hsize_t>& count, std::vector<double>& buf) {
    int cut = r.rank - 1;
    uint64_t inner = 1; // values of one index of the cut dimension
    while (cut > 0 && count[size_t(cut)] <= SLAB_VALUES / inner) inner *= count[size_t(cut--)];
    const uint64_t run = std::max<uint64_t>(1, SLAB_VALUES / inner);
    std::vector<hsize_t> at(start), part(count);
    for (int k = 0; k < cut; ++k) part[size_t(k)] = 1;
    for (;;) {
        for (hsize_t i = 0; i < count[size_t(cut)]; i += run) {
            at[size_t(cut)] = start[size_t(cut)] + i;
            part[size_t(cut)] = std::min<hsize_t>(run, count[size_t(cut)] - i);
            if (!sendSlab(r, origin, at, part, inner * part[size_t(cut)], buf)) return false;
        }
        int k = cut - 1; // the next index of the dimensions before the cut
        while (k >= 0 && ++at[size_t(k)] == start[size_t(k)] + count[size_t(k)]) at[size_t(k)] = start[size_t(k)], --k;
        if (k < 0) return true;
    }
}

// The tile of a set's storage: its chunk, or the whole block of a contiguous set.
std::vector<hsize_t> tileOf(Reader& r, const std::vector<hsize_t>& count) {
    std::vector<hsize_t> tile(count);
    Id create(H5Dget_create_plist(r.set.id), H5Pclose);
    if (create.ok() && H5Pget_layout(create.id) == H5D_CHUNKED &&
        H5Pget_chunk(create.id, r.rank, tile.data()) == r.rank &&
        std::all_of(tile.begin(), tile.end(), [](hsize_t t) { return t > 0; }))
        return tile;
    return count;
}

// A block (start, count) of the open set, tile by tile, so that each chunk of the file is
// decompressed once whatever its shape (a chunk per column among them).
void readBlock(Reader& r, const std::vector<hsize_t>& start, const std::vector<hsize_t>& count) {
    if (r.rank < 0 || r.kind != H5_KIND_NUMBERS || count.size() != size_t(r.rank)) return failed(r, H5_STEP_REQUEST);
    for (size_t k = 0; k < count.size(); ++k)
        if (count[k] == 0 || start[k] > r.dims[k] || count[k] > r.dims[k] - start[k]) return failed(r, H5_STEP_SELECT);
    std::vector<double> buf;
    r.requested = count;
    const bool byColumn = r.rank >= 2 && count.back() <= H5_ROUNDED_COLUMNS_MAX;
    r.rounded.assign(r.wide < 0 ? 0 : byColumn ? size_t(count.back()) : 1, 0);
    r.firstRounded.assign(r.rounded.size(), 0);
    r.roundedSlab.assign(r.rounded.size(), 0);
    r.slab = 0;
    r.roundedWhole = r.rank >= 2 && !byColumn;
    if (r.rank == 0) {
        if (sendSlab(r, start, start, count, 1, buf)) sendEnd(r);
        return;
    }
    const std::vector<hsize_t> tile = tileOf(r, count);
    const size_t rank = count.size();
    std::vector<hsize_t> first(rank), t(rank), lo(rank), n(rank);
    for (size_t k = 0; k < rank; ++k) first[k] = t[k] = start[k] / tile[k];
    for (;;) {
        for (size_t k = 0; k < rank; ++k) {
            lo[k] = std::max(start[k], t[k] * tile[k]);
            n[k] = std::min(start[k] + count[k], (t[k] + 1) * tile[k]) - lo[k];
        }
        if (!sendPart(r, start, lo, n, buf)) return;
        size_t k = rank; // the next tile in C order
        while (k > 0 && (t[k - 1] + 1) * tile[k - 1] >= start[k - 1] + count[k - 1]) t[k - 1] = first[k - 1], --k;
        if (k == 0) break;
        ++t[k - 1];
    }
    sendEnd(r);
}

// The texts of a string attribute, variable-length or fixed.
void sendTexts(Reader& r, hid_t a, hid_t type, hid_t space, int rank, const hsize_t* dims, uint64_t count) {
    std::vector<std::string> texts;
    if (H5Tis_variable_str(type) > 0) {
        Id mem(H5Tcopy(H5T_C_S1), H5Tclose);
        if (!mem.ok() || H5Tset_size(mem.id, H5T_VARIABLE) < 0 || H5Tset_cset(mem.id, H5Tget_cset(type)) < 0)
            return failed(r, H5_STEP_ATTR_NATIVE);
        std::vector<char*> ptrs(size_t(count), nullptr);
        if (H5Aread(a, mem.id, ptrs.data()) < 0) return failed(r, H5_STEP_ATTR_READ);
        bool fits = true;
        for (char* p : ptrs) {
            const size_t n = p ? strnlen(p, size_t(H5_TEXT_BYTES_MAX) + 1) : 0;
            fits = fits && n <= H5_TEXT_BYTES_MAX;
            texts.emplace_back(p ? p : "", std::min<size_t>(n, H5_TEXT_BYTES_MAX));
        }
        H5Dvlen_reclaim(mem.id, space, H5P_DEFAULT, ptrs.data());
        if (!fits) return failed(r, H5_STEP_DAMAGED);
    } else {
        const size_t width = H5Tget_size(type);
        if (width == 0) return failed(r, H5_STEP_ATTR_STRLEN);
        Id native(H5Tget_native_type(type, H5T_DIR_ASCEND), H5Tclose);
        if (!native.ok()) return failed(r, H5_STEP_ATTR_NATIVE);
        std::vector<char> buf(width * size_t(count) + 1, 0);
        if (H5Aread(a, native.id, buf.data()) < 0) return failed(r, H5_STEP_ATTR_READ);
        for (uint64_t i = 0; i < count; ++i) {
            const char* p = buf.data() + size_t(i) * width;
            texts.emplace_back(p, strnlen(p, std::min<size_t>(width, H5_TEXT_BYTES_MAX)));
        }
    }
    shape(r, H5_TAG_TEXTS, rank, dims);
    for (const std::string& t : texts) r.out.text(t);
}

void readAttribute(Reader& r, const std::string& name) {
    if (r.rank < 0) return failed(r, H5_STEP_REQUEST);
    const htri_t there = H5Aexists(r.set.id, name.c_str());
    if (there == 0) {
        r.out.byte(H5_TAG_NONE);
        return;
    }
    Id a(there > 0 ? H5Aopen(r.set.id, name.c_str(), H5P_DEFAULT) : -1, H5Aclose);
    if (!a.ok()) return failed(r, H5_STEP_ATTR_OPEN);
    Id space(H5Aget_space(a.id), H5Sclose);
    if (!space.ok()) return failed(r, H5_STEP_ATTR_SPACE);
    const int rank = H5Sget_simple_extent_ndims(space.id);
    if (rank < 0 || rank > int(H5_RANK_MAX)) return failed(r, H5_STEP_ATTR_RANK);
    hsize_t dims[H5_RANK_MAX] = {};
    if (rank > 0 && H5Sget_simple_extent_dims(space.id, dims, nullptr) < 0) return failed(r, H5_STEP_ATTR_DIMS);
    Id type(H5Aget_type(a.id), H5Tclose);
    if (!type.ok()) return failed(r, H5_STEP_ATTR_TYPE);
    const H5T_class_t cls = H5Tget_class(type.id);
    if (cls == H5T_NO_CLASS) return failed(r, H5_STEP_ATTR_CLASS);
    const hssize_t points = H5Sget_simple_extent_npoints(space.id);
    if (points < 0) return failed(r, H5_STEP_ATTR_DIMS);
    // An attribute's values are stored whole in the file: a claim larger than it is damage.
    const auto count = uint64_t(points);
    const uint64_t width = H5Tis_variable_str(type.id) > 0 ? 1 : std::max<uint64_t>(1, H5Tget_size(type.id));
    if (count > H5_ATTR_ELEMENTS_MAX || count * width > uint64_t(r.fileBytes)) return failed(r, H5_STEP_DAMAGED);
    if (H5Sget_simple_extent_type(space.id) == H5S_NULL) { // no values: an empty vector
        const hsize_t none = 0;
        shape(r, cls == H5T_STRING ? H5_TAG_TEXTS : H5_TAG_NUMBERS, 1, &none);
        if (cls != H5T_STRING) r.out.u64(0), r.out.u64(0); // none read rounded
        return;
    }
    if (cls == H5T_STRING) return sendTexts(r, a.id, type.id, space.id, rank, dims, count);
    switch (kindOf(type.id)) {
    case H5_KIND_COMPLEX: return failed(r, H5_STEP_ATTR_COMPLEX);
    case H5_KIND_COMPOUND: return failed(r, H5_STEP_ATTR_COMPOUND);
    case H5_KIND_NUMBERS: break;
    default: return failed(r, H5_STEP_ATTR_OTHER);
    }
    // A wide integer attribute is read as its integers, each made a double here and counted where
    // it rounds, as a set's values are.
    const hid_t wide = wideNative(type.id);
    std::vector<double> values(static_cast<size_t>(count));
    if (H5Aread(a.id, wide >= 0 ? wide : H5T_NATIVE_DOUBLE, values.data()) < 0) return failed(r, H5_STEP_ATTR_READ);
    const bool unsignedWide = wide == H5T_NATIVE_UINT64; // the macro calls into the library: once
    uint64_t rounded = 0, first = 0;
    for (size_t i = 0; wide >= 0 && i < values.size(); ++i) {
        bool rounds = false;
        if (unsignedWide) values[i] = h5WideToDouble(std::bit_cast<uint64_t>(values[i]), &rounds);
        else values[i] = h5WideToDouble(std::bit_cast<int64_t>(values[i]), &rounds);
        if (rounds && rounded++ == 0) first = i;
    }
    shape(r, H5_TAG_NUMBERS, rank, dims);
    r.out.put(values.data(), values.size() * sizeof(double));
    r.out.u64(rounded);
    r.out.u64(first);
}

// Converts a few doubles to the set's type in place, as the library does when a write of doubles
// reaches the set: a type the file forged may crash the conversion here rather than the writer.
void convertProbe(Reader& r) {
    if (r.rank < 0 || r.kind != H5_KIND_NUMBERS) return failed(r, H5_STEP_REQUEST);
    const double values[] = {0.0, 1.0, -1.5, 1e300, -1e-300, 65535.0};
    constexpr size_t n = sizeof values / sizeof *values;
    const size_t width = std::max<size_t>(sizeof(double), H5Tget_size(r.type.id));
    if (width > (size_t(1) << 20)) return failed(r, H5_STEP_CONVERT); // no number is that wide
    std::vector<unsigned char> buf(width * n);
    for (size_t i = 0; i < n; ++i) std::memcpy(buf.data() + i * sizeof(double), &values[i], sizeof(double));
    if (H5Tconvert(H5T_NATIVE_DOUBLE, r.type.id, n, buf.data(), nullptr, H5P_DEFAULT) < 0)
        return failed(r, H5_STEP_CONVERT);
    r.out.byte(H5_TAG_END);
}

// Answers requests until the interpreter closes its end: true then, false on a malformed one.
bool serve(Reader& r) {
    StreamIn in(STDIN_FILENO);
    for (;;) {
        budget(0);
        if (!r.out.flush()) return false;
        uint8_t tag = 0;
        if (!in.byte(&tag)) return true;
        budget(STRUCTURE_CPU_SECONDS);
        std::string name;
        switch (tag) {
        case H5_TAG_SET:
            if (!in.text(&name, H5_NAME_BYTES_MAX)) return false;
            openSet(r, name);
            break;
        case H5_TAG_ATTRIBUTE:
            if (!in.text(&name, H5_NAME_BYTES_MAX)) return false;
            readAttribute(r, name);
            break;
        case H5_TAG_CONVERT:
            convertProbe(r);
            break;
        case H5_TAG_READ: {
            uint32_t rank = 0;
            if (!in.u32(&rank) || rank > H5_RANK_MAX) return false;
            std::vector<hsize_t> start(rank), count(rank);
            for (auto* v : {&start, &count})
                for (auto& x : *v) {
                    uint64_t n = 0;
                    if (!in.u64(&n)) return false;
                    x = hsize_t(n);
                }
            readBlock(r, start, count);
            break;
        }
        default:
            failed(r, H5_STEP_REQUEST);
            r.out.flush();
            return false;
        }
    }
}

} // namespace

int h5readMain(int argc, char** argv) {
    const bool unlocked = argc == 3 && std::strcmp(argv[1], H5_UNLOCKED_OPTION) == 0;
    if (argc != 2 && !unlocked) {
        std::fprintf(stderr, "usage: %s [%s] FILE.h5\n", argv[0], H5_UNLOCKED_OPTION);
        return 2;
    }
    const char* name = argv[argc - 1];
    readerEndWithParent();
    readerLimitMemory();
    H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr); // failures are answered as steps
    Reader r;
    struct stat st{};
    r.fileBytes = stat(name, &st) == 0 ? int64_t(st.st_size) : 0;
    budget(STRUCTURE_CPU_SECONDS);
    Id access(H5Pcreate(H5P_FILE_ACCESS), H5Pclose);
    if (unlocked && access.ok()) H5Pset_file_locking(access.id, false, true);
    r.file = Id(H5Fopen(name, H5F_ACC_RDONLY, access.ok() ? access.id : H5P_DEFAULT), H5Fclose);
    if (!r.file.ok()) {
        failed(r, H5_STEP_FILE_OPEN);
        return r.out.flush() ? 0 : 1;
    }
    r.out.byte(H5_TAG_FILE);
    const bool ok = serve(r);
    r.type.reset();
    r.space.reset();
    r.set.reset();
    r.file.reset();
    return ok && r.out.flush() ? 0 : 1;
}
