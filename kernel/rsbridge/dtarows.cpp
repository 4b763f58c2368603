// Stata rows read straight from the file's layout. The long strings of releases 117-119:
//   <strls> entries "GSO" v:u32 o:u32 (117) or u64 (118, 119) t:u8 len:u32, then len bytes </strls>
//   t 130 a text whose len counts its terminator, 129 binary data (no text)
// and a row's reference to one: an 8-byte number in the file's byte order, v in its low 4 (117),
// 2 (118) or 3 (119) bytes and o above them.
#include "rsbridge/dtarows.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <new>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The largest value of each type; larger codes are the missing values . and .a to .z.
constexpr int32_t MAX_INT8 = 100, MAX_INT16 = 32740, MAX_INT32 = 2147483620;
constexpr int32_t MAX_FLOAT_BITS = 0x7effffff;
constexpr int64_t MAX_DOUBLE_BITS = 0x7fdfffffffffffff;

constexpr unsigned char GSO_TEXT = 130;
constexpr uint64_t GSO_HEAD_117 = 3 + 4 + 4 + 1 + 4, GSO_HEAD = 3 + 4 + 8 + 1 + 4;

// Bits of v in a row's reference to a long string; o takes the rest of 64.
int refVBits(int release) { return release == 117 ? 32 : release == 118 ? 16 : 24; }

bool ascii(const char* s, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (static_cast<unsigned char>(s[i]) >= 0x80) return false;
    return true;
}

} // namespace

DtaRows::~DtaRows() {
    if (fd_ >= 0) ::close(fd_);
    if (converter_ != iconv_t(-1)) iconv_close(converter_);
}

bool DtaRows::open(const std::string& path, const std::string& encoding) {
    if (!dtaLayout(path, &layout_)) return false;
    const char* from = !encoding.empty() ? encoding.c_str() : layout_.release < 118 ? "WINDOWS-1252" : nullptr;
    if (from) {
        converter_ = iconv_open("UTF-8", from);
        if (converter_ == iconv_t(-1)) return false;
        std::string upper;
        for (const char* c = from; *c; ++c) upper += char(*c >= 'a' && *c <= 'z' ? *c - 'a' + 'A' : *c);
        asciiKept_ = upper == "WINDOWS-1252" || upper == "CP1252" || upper == "UTF-8" || upper == "UTF8" ||
                     upper.rfind("ISO-8859-", 0) == 0 || upper.rfind("ISO8859-", 0) == 0 || upper == "LATIN1" ||
                     upper == "ASCII" || upper == "US-ASCII";
    }
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    return fd_ >= 0;
}

bool DtaRows::readPiece(uint64_t row, uint64_t n) {
    const uint64_t bytes = n * layout_.rowBytes;
    try {
        buffer_.resize(size_t(bytes));
    } catch (const std::bad_alloc&) {
        failure_ = Failure::NO_MEMORY;
        return false;
    }
    uint64_t done = 0;
    const uint64_t at = layout_.dataAt + row * layout_.rowBytes;
    while (done < bytes) {
        const ssize_t r = pread(fd_, buffer_.data() + done, size_t(bytes - done), off_t(at + done));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) {
            failure_ = Failure::READ;
            return false;
        }
        done += uint64_t(r);
    }
    return true;
}

uint64_t DtaRows::field(const unsigned char* p, int bytes) const {
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v = (v << 8) | p[layout_.msf ? i : bytes - 1 - i];
    return v;
}

namespace {

// A number of the row's bytes in the file's byte order (this machine's is least significant first).
static_assert(std::endian::native == std::endian::little);

template <class T>
T stored(const unsigned char* p, bool msf) {
    T v;
    std::memcpy(&v, p, sizeof v);
    if constexpr (sizeof(T) == 2) return msf ? T(__builtin_bswap16(v)) : v;
    if constexpr (sizeof(T) == 4) return msf ? T(__builtin_bswap32(v)) : v;
    if constexpr (sizeof(T) == 8) return msf ? T(__builtin_bswap64(v)) : v;
    return v;
}

} // namespace

bool DtaRows::number(const DtaLayout::Field& f, const unsigned char* row, double* out) const {
    const unsigned char* p = row + f.offset;
    switch (f.kind) {
    case DtaLayout::INT8: {
        const auto v = int8_t(p[0]);
        *out = v;
        return v <= MAX_INT8;
    }
    case DtaLayout::INT16: {
        const auto v = int16_t(stored<uint16_t>(p, layout_.msf));
        *out = v;
        return v <= MAX_INT16;
    }
    case DtaLayout::INT32: {
        const auto v = int32_t(stored<uint32_t>(p, layout_.msf));
        *out = v;
        return v <= MAX_INT32;
    }
    case DtaLayout::FLOAT: {
        const auto bits = stored<uint32_t>(p, layout_.msf);
        if (int32_t(bits) > MAX_FLOAT_BITS) return false;
        float v;
        std::memcpy(&v, &bits, sizeof v);
        *out = v;
        return true;
    }
    case DtaLayout::DOUBLE: {
        const uint64_t bits = stored<uint64_t>(p, layout_.msf);
        if (int64_t(bits) > MAX_DOUBLE_BITS) return false;
        std::memcpy(out, &bits, sizeof *out);
        return true;
    }
    case DtaLayout::STRING:
    case DtaLayout::STRL: break;
    }
    return false;
}

bool DtaRows::convert(const char* s, size_t n, std::string* out) {
    if (converter_ == iconv_t(-1) || (asciiKept_ && ascii(s, n))) {
        out->assign(s, n);
        return true;
    }
    out->clear();
    iconv(converter_, nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(s);
    size_t left = n;
    char buf[1024];
    while (left > 0) {
        char* to = buf;
        size_t room = sizeof buf;
        const size_t r = iconv(converter_, &in, &left, &to, &room);
        out->append(buf, size_t(to - buf));
        if (r != size_t(-1)) continue;
        if (errno == E2BIG) continue;
        if (errno == EINVAL) break; // a sequence cut at the field's end: what came before it
        failure_ = Failure::BAD_STRING;
        return false;
    }
    return true;
}

bool DtaRows::loadLongStrings() {
    longStringsRead_ = true;
    const uint64_t size = layout_.strlsEnd - layout_.strlsAt;
    std::vector<unsigned char> all;
    try {
        all.resize(size_t(size));
    } catch (const std::bad_alloc&) {
        failure_ = Failure::NO_MEMORY;
        return false;
    }
    for (uint64_t done = 0; done < size;) {
        const ssize_t r = pread(fd_, all.data() + done, size_t(size - done), off_t(layout_.strlsAt + done));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) {
            failure_ = Failure::READ;
            return false;
        }
        done += uint64_t(r);
    }
    const bool r117 = layout_.release == 117;
    const uint64_t head = r117 ? GSO_HEAD_117 : GSO_HEAD;
    const int vBits = refVBits(layout_.release);
    for (uint64_t at = 0; at < size;) {
        if (size - at < head || std::memcmp(all.data() + at, "GSO", 3) != 0) {
            failure_ = Failure::PARSE;
            return false;
        }
        const unsigned char* p = all.data() + at + 3;
        const uint64_t v = field(p, 4), o = field(p + 4, r117 ? 4 : 8);
        const unsigned char t = p[r117 ? 8 : 12];
        const uint64_t len = field(p + (r117 ? 9 : 13), 4);
        at += head;
        if (len > size - at) {
            failure_ = Failure::PARSE;
            return false;
        }
        // Only what a row can refer to is kept: v and o inside their parts of the reference.
        if (t == GSO_TEXT && v < (uint64_t(1) << vBits) && o < (uint64_t(1) << (64 - vBits))) {
            const char* s = reinterpret_cast<const char*>(all.data() + at);
            try {
                longStrings_[v | (o << vBits)].assign(s, strnlen(s, size_t(len)));
            } catch (const std::bad_alloc&) {
                failure_ = Failure::NO_MEMORY;
                return false;
            }
        }
        at += len;
    }
    return true;
}

bool DtaRows::text(const DtaLayout::Field& f, const unsigned char* row, std::string* out) {
    const unsigned char* p = row + f.offset;
    if (f.kind == DtaLayout::STRING) {
        const char* s = reinterpret_cast<const char*>(p);
        return convert(s, strnlen(s, f.bytes), out);
    }
    out->clear();
    if (f.kind != DtaLayout::STRL) return true;
    if (!longStringsRead_ && !loadLongStrings()) return false;
    const auto it = longStrings_.find(field(p, 8)); // v in the low bits, o above them
    if (it != longStrings_.end()) *out = it->second;
    return true;
}
