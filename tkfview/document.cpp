// The viewer's document: opening, the background colour of the file, temporary copies, Save As.
// Not the window: repainting after an open is the view's.
#include "document.h"

#include <cstdlib>
#include <cstring>

#include <unistd.h>

#include "atomicfile.h"
#include "palette.h"

namespace {

constexpr long BACKGROUND_SCAN_FIRST = 100; // file positions where an "RA1" command is looked for
constexpr long BACKGROUND_SCAN_LAST = 299;
constexpr size_t COPY_CHUNK = 65536;

// realpath allocates the result when given a null buffer, so it is freed here. A path that does
// not exist gives an empty string.
std::string canonical(const std::string& path) {
    char* real = ::realpath(path.c_str(), nullptr);
    std::string out = real ? real : "";
    std::free(real);
    return out;
}

} // namespace

std::string tkfTemporaryFolder() {
    for (const char* name : {"TEMP", "TMPDIR"})
        if (const char* v = std::getenv(name); v && *v) return v;
    return "/tmp";
}

bool tkfRemoveTemporary(const std::string& path) {
    std::string file = canonical(path), folder = canonical(tkfTemporaryFolder());
    if (file.empty() || folder.empty()) return false;
    // Without the closing slash the folder /tmp would also match a file such as /tmpother/a.tkf.
    // Both paths are resolved first, so links and ".." cannot disguise where the file really lies.
    if (folder.back() != '/') folder += '/';
    if (file.compare(0, folder.size(), folder) != 0) return false;
    return ::unlink(file.c_str()) == 0;
}

CTkfviewDoc::~CTkfviewDoc() {
    if (temporary_ && !path_.empty()) tkfRemoveTemporary(path_);
}

// Reads 204 bytes from position 100, so a command starting at the last position, 299, still has
// its colour byte inside. The last valid match wins. The file position is left moved.
int32_t CTkfviewDoc::FindFileBackground(FILE* f) {
    unsigned char window[BACKGROUND_SCAN_LAST - BACKGROUND_SCAN_FIRST + 5];
    if (std::fseek(f, BACKGROUND_SCAN_FIRST, SEEK_SET) != 0) return 0;
    size_t n = std::fread(window, 1, sizeof window, f);
    int32_t result = 0;
    for (size_t p = 0; p + 4 <= n && p <= BACKGROUND_SCAN_LAST - BACKGROUND_SCAN_FIRST; ++p) {
        if (std::memcmp(window + p, "RA1", 3) != 0) continue;
        int32_t index = tkfPaletteOfDeviceByte(window[p + 3]);
        if (index >= 0) result = index; // a byte of no palette index is ignored
    }
    return result;
}

bool CTkfviewDoc::OnOpenDocument(const std::string& path, bool& pendingTemporary) {
    previousPath_ = path_;
    previousTemporary_ = temporary_;
    path_ = path;
    temporary_ = pendingTemporary;
    // Cleared before the open is tried, so the flag counts for one attempt only.
    pendingTemporary = false;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    struct stat st = {};
    ::fstat(::fileno(f), &st);
    status_ = st;
    fileSize_ = static_cast<uint32_t>(st.st_size);
    background_ = FindFileBackground(f);
    std::fclose(f);
    newDocument_ = true;
    if (previousTemporary_ && !previousPath_.empty()) {
        // Canonical paths are compared because the same temporary file may be reopened under
        // another spelling.
        if (canonical(previousPath_) != canonical(path_)) tkfRemoveTemporary(previousPath_); // not the file now shown
        previousPath_.clear();
    }
    return true;
}

// The target is replaced only by commit(), after the whole copy has been written.
bool CTkfviewDoc::saveCopyAs(const std::string& target) const {
    FILE* in = std::fopen(path_.c_str(), "rb");
    if (!in) return false;
    AtomicFile file(target);
    FILE* out = file.create();
    bool ok = out != nullptr;
    char buf[COPY_CHUNK];
    size_t n;
    while (ok && (n = std::fread(buf, 1, sizeof buf, in)) > 0) ok = std::fwrite(buf, 1, n, out) == n;
    // fread returns 0 both at the end and on an error; only ferror tells a complete copy from a
    // broken one.
    ok = ok && !std::ferror(in);
    std::fclose(in);
    return ok && file.commit();
}
