// Builds TKF byte streams by hand for the viewer's tests: 4100 integers, 4014 addresses, commands,
// and the small files the tests draw. Not a TKF writer of the system.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace tkf {

inline const std::string ESC = "\x1b", GS = "\x1d", BEL = "\x07";

// Tektronix 4100 integer: high bytes of 6 bits, then a low byte of 4 bits (0x30 positive, 0x20 negative).
inline std::string tekInt(int32_t v) {
    uint32_t m = static_cast<uint32_t>(v < 0 ? -v : v);
    std::string out(1, static_cast<char>((v < 0 ? 0x20 : 0x30) | (m & 15)));
    for (m >>= 4; m; m >>= 6) out.insert(out.begin(), static_cast<char>(0x40 | (m & 63)));
    return out;
}

// The full five-byte 4014 address: high Y, extra, low Y, high X, low X.
inline std::string address(int x, int y) {
    std::string a;
    a += static_cast<char>(0x20 | ((y >> 7) & 31));
    a += static_cast<char>(0x60 | ((y & 3) << 2) | (x & 3));
    a += static_cast<char>(0x60 | ((y >> 2) & 31));
    a += static_cast<char>(0x20 | ((x >> 7) & 31));
    a += static_cast<char>(0x40 | ((x >> 2) & 31));
    return a;
}

inline std::string line(int x1, int y1, int x2, int y2) { return GS + address(x1, y1) + address(x2, y2); }
inline std::string colourEntry(int index, int h, int l, int s) {
    return ESC + "TG" + tekInt(1) + tekInt(4) + tekInt(index) + tekInt(h) + tekInt(l) + tekInt(s);
}
inline std::string lineColour(int index) { return ESC + "ML" + tekInt(index); }
inline std::string lineWidth(int w) { return ESC + "GT" + tekInt(w); }

// A new scratch folder under TMPDIR (or /tmp), with its path ending in '/'.
inline std::string scratchFolder(const char* prefix) {
    const char* tmp = std::getenv("TMPDIR");
    std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + prefix + "-XXXXXX";
    return mkdtemp(tmpl.data()) ? tmpl + "/" : "";
}

// A scratch folder removed with everything in it when the object goes, also after a failed assertion.
class Folder {
public:
    explicit Folder(const char* prefix) : path_(scratchFolder(prefix)) {}
    ~Folder() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    const std::string& path() const { return path_; } // ends in '/'

private:
    std::string path_;
};

// A scratch file removed with the object.
class File {
public:
    explicit File(const std::string& bytes, const std::string& folder = "") {
        const char* tmp = std::getenv("TMPDIR");
        std::string base = folder.empty() ? std::string(tmp && *tmp ? tmp : "/tmp") : folder;
        std::string tmpl = base + "/tkf-test-XXXXXX";
        int fd = mkstemp(tmpl.data());
        if (fd >= 0) close(fd);
        path_ = tmpl;
        std::ofstream(path_, std::ios::binary) << bytes;
    }
    ~File() { unlink(path_.c_str()); }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

} // namespace tkf
