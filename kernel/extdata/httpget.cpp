// __httpget (one HTTP GET into a string or a file) and urlencode, over libcurl's easy interface.
// Not a session: every call owns its easy handle, its buffer and its file.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "state/callframe.h"
#include "core/intrinsicerror.h"
#include "base/kcharbuf.h"
#include "values/kbufvalue.h"
#include "core/opcodes.h"
#include "base/paths.h"
#include "base/tempfiles.h"
#include "core/stackwhack.h"
#include "values/valuecell.h"
#include "core/argmarker.h"
#include "extdata/curllib.h"
#include "extdata/exthandlers.h"
#include "extdata/exttext.h"
#include "state/interrupts.h"
#include "state/workspace.h"

constexpr long HTTP_MAX_REDIRECTS = 100;
// Environment setting that turns libcurl's trace (headers, cookies, credentials) on; off by default.
constexpr const char* HTTP_DEBUG_VARIABLE = "ORVEX_HTTP_DEBUG";

namespace {

bool httpDebugOn() {
    const char* v = std::getenv(HTTP_DEBUG_VARIABLE);
    return v && *v && std::strcmp(v, "0") != 0;
}

size_t httpWriteCallback(char* data, size_t size, size_t count, void* target) {
    auto* buf = static_cast<KCharBuf*>(target);
    const size_t n = size * count;
    if (n && kbufAppendN(buf, data, n)) return 0; // out of memory: libcurl ends the transfer
    return n;
}

// Ends a transfer when the run is asked to stop.
int httpProgressCallback(void* state, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return engInterruptPending(static_cast<const ExecState*>(state)) ? 1 : 0;
}

// The download file: written under a temporary name beside the target, renamed over it when complete.
struct DownloadFile {
    std::string target;
    std::string temp;
    FILE* fp = nullptr;

    bool open(const std::string& name, int32_t permissions) {
        target = name;
        temp = name + ".XXXXXX";
        const int fd = mkstemp(temp.data());
        if (fd < 0) return false;
        fchmod(fd, mode_t(replacementFileMode(target.c_str(), uint32_t(permissions)))); // mkstemp's 0600 is for temporary files only
        fp = fdopen(fd, "wb");
        if (!fp) {
            close(fd);
            std::remove(temp.c_str());
        }
        return fp != nullptr;
    }
    // Closes the file; keeps it under the target name only when it is whole.
    bool finish(bool keep) {
        bool ok = std::fclose(fp) == 0;
        fp = nullptr;
        if (keep && ok && std::rename(temp.c_str(), target.c_str()) == 0) return true;
        std::remove(temp.c_str());
        return false;
    }
};

} // namespace

int32_t intr___httpget(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                       int32_t top) {
    const int32_t d = valFindArgMarker(1, 3, int32_t(OPC_HTTPGET_PRIV), frame, stack, top);
    if (d < 0) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    for (int32_t k = top - d + 1; k <= top; ++k)
        if (stack[k].flags & VF_REFERENCE) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    ValueCell* args = &stack[top - d + 1];
    int32_t e;
    const char* urlText = valToCStr(ws, &args[0], &e);
    if (e || !urlText) return StackWhackError(ws, stack, freed, top, ERR_TYPE_MISMATCH);
    std::string url(urlText), fileName;
    if (d >= 2) {
        const char* f = valToCStr(ws, &args[1], &e);
        if (e || !f) return StackWhackError(ws, stack, freed, top, ERR_TYPE_MISMATCH);
        fileName = f;
    }
    long verify = 1;
    if (d == 3) {
        const double v = valAsDouble(&args[2], &e);
        if (e || std::isnan(v)) return StackWhackError(ws, stack, freed, top, ERR_TYPE_MISMATCH);
        verify = std::round(v) > 0 ? 1 : 0;
    }
    std::string why;
    if (!curlLoad(&why))
        return vmIntrinsicErrorf(st, int32_t(OPC_HTTPGET_PRIV), nullptr, d, stack, freed, top,
                                 ERR_ERROR_OPENING_DYNAMIC_LIBRARY, "cannot load libcurl: %s", why.c_str());
    const bool toFile = !fileName.empty();
    DownloadFile file;
    if (toFile) {
        std::string native = fileName;
        pathToNative(native.data());
        if (!file.open(native, ws->filePermissions)) return StackWhackError(ws, stack, freed, top, ERR_CANNOT_CREATE_FILE);
    }
    KCharBuf buf{};
    if (!toFile && kbufInitDefault(&buf)) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    CURL* h = curl.easy_init();
    if (!h) {
        if (toFile) file.finish(false);
        else std::free(buf.data);
        return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    }
    curl.easy_setopt(h, CURLOPT_URL, url.c_str());
    curl.easy_setopt(h, CURLOPT_VERBOSE, httpDebugOn() ? 1L : 0L);
    curl.easy_setopt(h, CURLOPT_NOSIGNAL, 1L); // interpreter threads: no signals for name resolution
    curl.easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl.easy_setopt(h, CURLOPT_MAXREDIRS, HTTP_MAX_REDIRECTS);
    curl.easy_setopt(h, CURLOPT_SSL_VERIFYPEER, verify);
    if (verify && ws->caBundle[0]) curl.easy_setopt(h, CURLOPT_CAINFO, ws->caBundle);
    curl.easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl.easy_setopt(h, CURLOPT_XFERINFOFUNCTION, httpProgressCallback);
    curl.easy_setopt(h, CURLOPT_XFERINFODATA, static_cast<void*>(st));
    if (toFile) {
        curl.easy_setopt(h, CURLOPT_WRITEDATA, static_cast<void*>(file.fp));
    } else {
        curl.easy_setopt(h, CURLOPT_WRITEFUNCTION, httpWriteCallback);
        curl.easy_setopt(h, CURLOPT_WRITEDATA, static_cast<void*>(&buf));
    }
    const CURLcode rc = curl.easy_perform(h);
    long code = 0;
    curl.easy_getinfo(h, CURLINFO_RESPONSE_CODE, &code);
    curl.easy_cleanup(h);

    ValueCell content{};
    int32_t made;
    if (toFile) {
        const bool whole = file.finish(rc == CURLE_OK);
        if (rc != CURLE_OK) made = extSetStringBytes(&content, curl.easy_strerror(rc), std::strlen(curl.easy_strerror(rc)));
        else if (!whole) return StackWhackError(ws, stack, freed, top, ERR_CANNOT_CREATE_FILE);
        else made = extSetStringBytes(&content, fileName.data(), fileName.size());
    } else if (rc != CURLE_OK) {
        std::free(buf.data);
        made = extSetStringBytes(&content, curl.easy_strerror(rc), std::strlen(curl.easy_strerror(rc)));
    } else {
        made = kbufToStringValue(&buf, &content);
    }
    if (made) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    for (int32_t k = top; k > top - d; --k) valRelease(ws, &stack[k]);
    stack[top - d] = content;
    valSetScalar(&stack[top - d + 1], double(code));
    return top - d + 1;
}

int32_t intr_urlencode(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                       int32_t top) {
    if (top - frame->top < 1) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    ValueCell* arg = &stack[top];
    if (arg->flags & VF_REFERENCE) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    int32_t e;
    const char* text = valToCStr(ws, arg, &e);
    if (e || !text) return StackWhackError(ws, stack, freed, top, ERR_TYPE_MISMATCH);
    std::string why;
    if (!curlLoad(&why))
        return vmIntrinsicErrorf(st, int32_t(OPC_URLENCODE), nullptr, 1, stack, freed, top,
                                 ERR_ERROR_OPENING_DYNAMIC_LIBRARY, "cannot load libcurl: %s", why.c_str());
    CURL* h = curl.easy_init();
    char* escaped = h ? curl.easy_escape(h, text, int(std::strlen(text))) : nullptr;
    if (h) curl.easy_cleanup(h);
    if (!escaped)
        return vmIntrinsicErrorf(st, int32_t(OPC_URLENCODE), arg, 1, stack, freed, top, ERR_CURL_ERROR,
                                 "unable to urlencode contents");
    ValueCell result{};
    const uint64_t n = valSetStringDup(&result, escaped);
    curl.free(escaped);
    if (!n) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    valRelease(ws, arg);
    *arg = result;
    return top;
}
