// Opening a shared library at its first use and resolving its symbols.
#include "dynlib/dynlib.h"

#include <climits>
#include <utility>

#include <dlfcn.h>
#include <unistd.h>

namespace {

std::string loaderMessage() {
    const char* e = dlerror();
    return e ? e : "unknown error";
}

// Every symbol from the handle into out; false with *why naming the first one missing.
bool resolveAll(void* handle, const char* const* symbols, size_t count, std::vector<void*>* out,
                std::string* why) {
    out->assign(count, nullptr);
    for (size_t i = 0; i < count; ++i) {
        dlerror();
        void* a = dlsym(handle, symbols[i]);
        if (!a) {
            *why = std::string("symbol ") + symbols[i] + " not found: " + loaderMessage();
            return false;
        }
        (*out)[i] = a;
    }
    return true;
}

} // namespace

DynLibrary::DynLibrary(std::vector<std::string> files, const char* const* symbols, size_t count, Fill fill,
                       bool globalFirst)
    : files_(std::move(files)), symbols_(symbols), count_(count), fill_(fill), globalFirst_(globalFirst) {}

bool DynLibrary::load(std::string* why) {
    std::call_once(once_, [this] { open(); });
    if (!ok_ && why) *why = why_;
    return ok_;
}

void DynLibrary::open() {
    std::vector<void*> addresses;
    if (globalFirst_ && count_ > 0 && dlsym(RTLD_DEFAULT, symbols_[0])) {
        if (!resolveAll(RTLD_DEFAULT, symbols_, count_, &addresses, &why_)) return;
        ok_ = fill_(addresses.data(), &why_);
        return;
    }
    void* handle = nullptr;
    std::string tried;
    for (const std::string& f : files_) {
        handle = dlopen(f.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle) break;
        tried += (tried.empty() ? "" : "; ") + loaderMessage();
    }
    if (!handle) {
        why_ = files_.empty() ? "no library file to open" : tried;
        return;
    }
    if (!resolveAll(handle, symbols_, count_, &addresses, &why_)) {
        dlclose(handle); // nothing of it was called
        return;
    }
    // From here the library stays loaded for the life of the process: its functions may be in use anywhere.
    ok_ = fill_(addresses.data(), &why_);
}

std::string dynlibProgramFolder() {
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return "";
    std::string s(path, size_t(n));
    const size_t slash = s.rfind('/');
    return slash == std::string::npos ? "" : s.substr(0, slash + 1);
}
