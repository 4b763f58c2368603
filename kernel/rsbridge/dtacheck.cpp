// The extent checks of Stata files: the layout of each release that is checked, and whether the
// declared rows and value-label tables lie inside the file. Not the reading (rsbridge.cpp).
//
// Releases 117-119 (tagged sections; numbers in the order <byteorder> names, MSF or LSF):
//   <stata_dta><header><release>1NN</release><byteorder>LSF</byteorder>
//   <K> variables: u16 (117, 118), u32 (119) </K>   <N> rows: u32 (117), u64 (118, 119) </N>
//   ... </header><map> 14 x u64 offsets </map>; the offsets are those of, in order:
//    0 <stata_dta>   1 <map>   2 <variable_types>   3 <varnames>   4 <sortlist>   5 <formats>
//    6 <value_label_names>   7 <variable_labels>   8 <characteristics>   9 <data>   10 <strls>
//   11 <value_labels>   12 </stata_dta>   13 the end of the file
//   <variable_types> K x u16 </variable_types>: 1-2045 a string of that many bytes, 32768 a long
//     string reference (8 bytes), 65526 double (8), 65527 float (4), 65528 long (4), 65529 int (2),
//     65530 byte (1)
//   <data> N rows of the K widths </data>
//   <value_labels> tables <lbl> u32 length, name (33 bytes in 117, 129 after), 3 bytes, the table
//     of that length </lbl> </value_labels>
// Releases 113-115 (one byte order byte: 1 MSF, 2 LSF):
//   header 109 bytes: release u8, byte order u8, file type u8, unused u8, K u16, N u32, label 81,
//     time stamp 18
//   K type bytes (1-244 a string of that width, 251 byte, 252 int, 253 long, 254 float,
//   255 double), names 33 x K, sort list 2 x (K + 1), formats (12 in 113, 49 after) x K, value
//   label names 33 x K, variable labels 81 x K
//   expansion fields: u8 type, u32 length, that many bytes; a type 0 of length 0 ends them
//   data: N rows of the K widths
//   value labels to the end of the file: u32 length, name 33, 3 bytes, the table of that length
#include "rsbridge/dtacheck.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr size_t MAP_ENTRIES = 14;
constexpr size_t MAP_DATA = 9, MAP_STRLS = 10, MAP_LABELS = 11, MAP_CLOSE = 12, MAP_END = 13;
constexpr size_t MAP_TYPES = 2;
constexpr uint64_t HEADER_SEARCH = 1024;  // the header of 117-119 with the longest label ends before
constexpr uint64_t TAGGED_STRING_MAX = 2045;
constexpr uint64_t OLD_HEADER = 109;
constexpr unsigned OLD_STRING_MAX = 244;
constexpr uint64_t OLD_LABEL_HEAD = 4 + 33 + 3;
constexpr const char* TAGGED_START = "<stata_dta><header><release>";

// The numeric types past the string widths and their bytes: the tagged releases' codes, then the
// old releases' codes.
struct TypeWidth {
    unsigned code;
    uint64_t bytes;
    DtaLayout::Kind kind;
};
constexpr TypeWidth TAGGED_TYPES[] = {{32768, 8, DtaLayout::STRL},  {65526, 8, DtaLayout::DOUBLE},
                                      {65527, 4, DtaLayout::FLOAT}, {65528, 4, DtaLayout::INT32},
                                      {65529, 2, DtaLayout::INT16}, {65530, 1, DtaLayout::INT8}};
constexpr TypeWidth OLD_TYPES[] = {{251, 1, DtaLayout::INT8},  {252, 2, DtaLayout::INT16}, {253, 4, DtaLayout::INT32},
                                   {254, 4, DtaLayout::FLOAT}, {255, 8, DtaLayout::DOUBLE}};

template <size_t N>
uint64_t typeBytes(unsigned code, uint64_t stringMax, const TypeWidth (&table)[N], DtaLayout::Kind* kind = nullptr) {
    if (code >= 1 && code <= stringMax) {
        if (kind) *kind = DtaLayout::STRING;
        return code;
    }
    for (const TypeWidth& t : table)
        if (t.code == code) {
            if (kind) *kind = t.kind;
            return t.bytes;
        }
    return 0;
}

// The file mapped read-only, read through with bounds checks.
struct Bytes {
    const unsigned char* data = nullptr;
    uint64_t size = 0;
    bool msf = false;

    ~Bytes() {
        if (data) munmap(const_cast<unsigned char*>(data), size_t(size));
    }
    bool has(uint64_t at, uint64_t n) const { return at <= size && n <= size - at; }
    bool tag(uint64_t at, const char* text) const {
        const size_t n = std::strlen(text);
        return has(at, n) && std::memcmp(data + at, text, n) == 0;
    }
    uint64_t number(uint64_t at, int width) const {
        uint64_t v = 0;
        for (int i = 0; i < width; ++i) v = (v << 8) | data[size_t(at) + size_t(msf ? i : width - 1 - i)];
        return v;
    }
};

// false when the file cannot be mapped (it is then left to the reader); an empty file maps to size 0.
bool mapFile(const std::string& path, Bytes* b) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st{};
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (ok && st.st_size > 0) {
        void* p = mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
        ok = p != MAP_FAILED;
        if (ok) {
            b->data = static_cast<const unsigned char*>(p);
            b->size = uint64_t(st.st_size);
        }
    }
    ::close(fd);
    return ok;
}

// Adds a field of this kind and width at the row's end (when there is a layout to fill).
void addField(DtaLayout* out, DtaLayout::Kind kind, uint64_t bytes, uint64_t offset) {
    if (out) out->fields.push_back({kind, uint32_t(bytes), offset});
}

// Bytes of one row of the tagged releases; 0 for a type no release has.
uint64_t taggedWidth(const Bytes& b, uint64_t types, uint64_t k, DtaLayout* out) {
    uint64_t width = 0;
    for (uint64_t j = 0; j < k; ++j) {
        DtaLayout::Kind kind = DtaLayout::STRING;
        const uint64_t w = typeBytes(unsigned(b.number(types + 2 * j, 2)), TAGGED_STRING_MAX, TAGGED_TYPES, &kind);
        if (w == 0) return 0;
        addField(out, kind, w, width);
        width += w;
    }
    return width;
}

bool taggedLabels(const Bytes& b, uint64_t at, uint64_t end, uint64_t nameBytes) {
    if (!b.tag(at, "<value_labels>")) return false;
    at += std::strlen("<value_labels>");
    while (b.tag(at, "<lbl>")) {
        at += std::strlen("<lbl>");
        if (!b.has(at, 4 + nameBytes + 3)) return false;
        const uint64_t len = b.number(at, 4);
        at += 4 + nameBytes + 3;
        if (!b.has(at, len) || !b.tag(at + len, "</lbl>")) return false;
        at += len + std::strlen("</lbl>");
    }
    return at <= end && b.tag(at, "</value_labels>") && at + std::strlen("</value_labels>") == end;
}

bool taggedWhole(Bytes& b, int release, DtaLayout* out) {
    b.msf = b.tag(std::strlen(TAGGED_START) + 3 + std::strlen("</release><byteorder>"), "MSF");
    const char* mapTag = "</header><map>";
    uint64_t map = 0;
    for (uint64_t at = 0; at + std::strlen(mapTag) <= b.size && at < HEADER_SEARCH; ++at)
        if (b.tag(at, mapTag)) {
            map = at + std::strlen(mapTag);
            break;
        }
    if (map == 0 || !b.has(map, MAP_ENTRIES * 8)) return false;
    uint64_t off[MAP_ENTRIES];
    for (size_t i = 0; i < MAP_ENTRIES; ++i) {
        off[i] = b.number(map + 8 * i, 8);
        if ((i > 0 && off[i] < off[i - 1]) || off[i] > b.size) return false;
    }
    if (off[MAP_END] != b.size || !b.tag(off[MAP_CLOSE], "</stata_dta>")) return false;
    // K and N follow <K> and <N> in the header.
    const uint64_t kAt = std::strlen(TAGGED_START) + std::strlen("117</release><byteorder>LSF</byteorder><K>");
    const int kWidth = release == 119 ? 4 : 2, nWidth = release == 117 ? 4 : 8;
    const uint64_t nAt = kAt + uint64_t(kWidth) + std::strlen("</K><N>");
    if (!b.tag(kAt - 3, "<K>") || !b.tag(nAt - 3, "<N>") || !b.has(nAt, uint64_t(nWidth))) return false;
    const uint64_t k = b.number(kAt, kWidth), n = b.number(nAt, nWidth);
    const uint64_t types = off[MAP_TYPES] + std::strlen("<variable_types>");
    if (!b.tag(off[MAP_TYPES], "<variable_types>") || !b.has(types, 2 * k)) return false;
    const uint64_t width = taggedWidth(b, types, k, out);
    const uint64_t dataStart = off[MAP_DATA] + std::strlen("<data>");
    const uint64_t dataEnd = off[MAP_STRLS] - std::strlen("</data>");
    if (!b.tag(off[MAP_DATA], "<data>") || dataEnd < dataStart || !b.tag(dataEnd, "</data>")) return false;
    if (k && (width == 0 || n > (dataEnd - dataStart) / width || n * width != dataEnd - dataStart)) return false;
    if (out) {
        out->rows = n;
        out->rowBytes = width;
        out->dataAt = dataStart;
        out->strlsAt = off[MAP_STRLS] + std::strlen("<strls>");
        out->strlsEnd = off[MAP_LABELS] - std::strlen("</strls>");
        if (!b.tag(off[MAP_STRLS], "<strls>") || out->strlsEnd < out->strlsAt || !b.tag(out->strlsEnd, "</strls>"))
            return false;
    }
    return taggedLabels(b, off[MAP_LABELS], off[MAP_CLOSE], release == 117 ? 33 : 129);
}

// Bytes of one row of releases 113-115; 0 for a type they do not have.
uint64_t oldWidth(const Bytes& b, uint64_t k, DtaLayout* out) {
    uint64_t width = 0;
    for (uint64_t j = 0; j < k; ++j) {
        DtaLayout::Kind kind = DtaLayout::STRING;
        const uint64_t w = typeBytes(b.data[size_t(OLD_HEADER + j)], OLD_STRING_MAX, OLD_TYPES, &kind);
        if (w == 0) return 0;
        addField(out, kind, w, width);
        width += w;
    }
    return width;
}

bool oldWhole(Bytes& b, int release, DtaLayout* out) {
    if (!b.has(0, OLD_HEADER)) return false;
    b.msf = b.data[1] == 1;
    const uint64_t k = b.number(4, 2), n = b.number(6, 4);
    const uint64_t formatBytes = release == 113 ? 12 : 49;
    uint64_t at = OLD_HEADER + k + 33 * k + 2 * (k + 1) + formatBytes * k + 33 * k + 81 * k;
    if (!b.has(OLD_HEADER, k) || !b.has(at, 0)) return false;
    const uint64_t width = oldWidth(b, k, out);
    if (k && width == 0) return false;
    for (;;) { // expansion fields
        if (!b.has(at, 5)) return false;
        const uint64_t type = b.data[size_t(at)], len = b.number(at + 1, 4);
        at += 5;
        if (type == 0 && len == 0) break;
        if (!b.has(at, len)) return false;
        at += len;
    }
    if (width && n > (b.size - at) / width) return false;
    if (out) {
        out->rows = n;
        out->rowBytes = width;
        out->dataAt = at;
    }
    at += n * width;
    while (at < b.size) { // value-label tables to the end
        if (!b.has(at, OLD_LABEL_HEAD)) return false;
        const uint64_t len = b.number(at, 4);
        at += OLD_LABEL_HEAD;
        if (!b.has(at, len)) return false;
        at += len;
    }
    return true;
}

// The release of a tagged file (from its <release> text) or of an older one (its first byte); 0
// when the file holds none.
int releaseOf(const Bytes& b, bool* tagged) {
    *tagged = b.tag(0, TAGGED_START);
    if (*tagged) {
        const uint64_t at = std::strlen(TAGGED_START);
        if (!b.has(at, 3)) return 0;
        return std::atoi(std::string(reinterpret_cast<const char*>(b.data + at), 3).c_str());
    }
    return b.size == 0 ? 0 : b.data[0];
}

} // namespace

namespace {

// Whether the file is whole (releases without checks are), with the layout of a checked one
// filled when out is given; *checked tells whether its release is one that is checked.
bool checkFile(const std::string& path, DtaLayout* out, bool* checked) {
    *checked = false;
    Bytes b;
    if (!mapFile(path, &b)) return true;
    bool tagged = false;
    const int release = releaseOf(b, &tagged);
    if (tagged && !b.has(std::strlen(TAGGED_START), 3)) return false;
    *checked = tagged ? release >= 117 && release <= 119 : release >= 113 && release <= 115;
    if (!*checked) return true;
    if (out) out->release = release;
    const bool whole = tagged ? taggedWhole(b, release, out) : oldWhole(b, release, out);
    if (out) out->msf = b.msf;
    return whole;
}

} // namespace

bool dtaWhole(const std::string& path) {
    bool checked = false;
    return checkFile(path, nullptr, &checked);
}

bool dtaLayout(const std::string& path, DtaLayout* out) {
    *out = DtaLayout{};
    bool checked = false;
    return checkFile(path, out, &checked) && checked;
}

size_t dtaLabelNameBytes(const std::string& path) {
    Bytes b;
    bool tagged = false;
    const int release = mapFile(path, &b) ? releaseOf(b, &tagged) : 0;
    return release < 110 ? 9 : release < 118 ? 33 : 129;
}
