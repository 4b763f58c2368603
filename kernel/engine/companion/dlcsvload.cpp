// The companion library's CSV loader entry point. This build answers "not available" so that
// the importer's resolution works end to end; it reads and writes nothing else.
#include <cstdint>

namespace {
constexpr int DLCSV_NOT_AVAILABLE = 11; // importers treat a status of 11 or more as failed
}

extern "C" __attribute__((visibility("default"))) int dlcsvload(
    void* a1, void* a2, void* a3, void* a4, void* a5, void* a6, void* a7, void* a8, void* a9, void* a10,
    void* a11, void* a12, void* a13, void* a14, void* a15, void* a16, void* a17, void* a18, void* a19,
    void* a20, void* a21, void* a22, void* a23, void* a24, void* a25, void* a26, void* a27, void* a28,
    void* a29) {
    // Empty outputs: no error-code block, no message block, no error rows.
    if (a2) *static_cast<void**>(a2) = nullptr;
    if (a3) *static_cast<void**>(a3) = nullptr;
    if (a4) *static_cast<double*>(a4) = 0.0;
    return DLCSV_NOT_AVAILABLE;
}
