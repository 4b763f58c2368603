// Whole-or-nothing output files for the viewer's exports and copies.
// Not locking: two writers of one target each rename their own complete file.
#include "atomicfile.h"

#include <cstdlib>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The mode a plain fopen would give, read once before any thread starts.
const mode_t newFileMode = [] {
    mode_t mask = ::umask(0);
    ::umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
}();

} // namespace

FILE* AtomicFile::create() {
    std::vector<char> name(target_.begin(), target_.end());
    for (char ch : std::string(".XXXXXX")) name.push_back(ch);
    name.push_back('\0');
    int fd = ::mkstemp(name.data());
    if (fd < 0) return nullptr;
    temp_ = name.data();
    ::fchmod(fd, newFileMode);
    f_ = ::fdopen(fd, "wb");
    if (!f_) {
        ::close(fd);
        ::unlink(temp_.c_str());
        temp_.clear();
    }
    return f_;
}

bool AtomicFile::commit() {
    if (!f_) return false;
    bool ok = !std::ferror(f_);
    ok = std::fclose(f_) == 0 && ok;
    f_ = nullptr;
    if (ok) ok = std::rename(temp_.c_str(), target_.c_str()) == 0;
    if (!ok) ::unlink(temp_.c_str());
    temp_.clear();
    return ok;
}

void AtomicFile::abandon() {
    if (f_) std::fclose(f_);
    f_ = nullptr;
    if (!temp_.empty()) ::unlink(temp_.c_str());
    temp_.clear();
}
