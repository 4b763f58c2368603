// Fuzz target: an arbitrary TKF file drawn on a window-kind device and through the EPS and HP-GL
// line writers, and its background looked up, as the viewer does for every file it opens.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "document.h"
#include "tkfmeta.h"
#include "vectorexport.h"

namespace {

// Every call a painter would get, checked against the palette the painter indexes.
class CheckingDevice : public TkfDevice {
public:
    int outputKind() const override { return TKF_OUT_WINDOW; }
    void selectSharedPen(int32_t c) override { check(c); }
    void selectWidePen(int32_t c, int32_t) override { check(c); }
    TkfTextExtent text(const std::string& s, const TkfFont&, int32_t c, int32_t, int32_t) override {
        check(c);
        if (s.size() > 259) std::abort();
        return {static_cast<int32_t>(s.size()), 12};
    }

private:
    static void check(int32_t c) {
        if (c < 0 || c > 15) std::abort();
    }
};

const std::string& inputPath() {
    static const std::string path = [] {
        const char* tmp = std::getenv("TMPDIR");
        return std::string(tmp && *tmp ? tmp : "/tmp") + "/orvex-fuzz-" + std::to_string(getpid()) + ".tkf";
    }();
    return path;
}

void drawAll(const std::string& path) {
    TkfSettings s;
    s.vectorColorConversion = 2;
    SizedRect page = SizedRect::fromEdges(0, 0, TKF_FILE_WIDTH, TKF_FILE_HEIGHT);
    CheckingDevice window;
    tkfDrawingFlag = true;
    CTkfMeta(window, s, TkfZoom{}).DrawFullPage(path, SizedRect::fromEdges(0, 0, 800, 600));
    tkfDrawingFlag = false;
    FILE* sink = std::fopen("/dev/null", "w");
    if (!sink) return;
    EpsStreamDevice eps(sink, s);
    CTkfMeta(eps, s, TkfZoom{}).DrawFullPage(path, page);
    HpglStreamDevice hpgl(sink, s);
    CTkfMeta(hpgl, s, TkfZoom{2.0, 2.0, 0.5, 0.5}).DrawFullPage(path, page);
    std::fclose(sink);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& path = inputPath();
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    bool written = std::fwrite(data, 1, size, f) == size;
    if (std::fclose(f) != 0 || !written) return 0;
    drawAll(path);
    if (FILE* in = std::fopen(path.c_str(), "rb")) {
        int32_t bg = CTkfviewDoc::FindFileBackground(in);
        std::fclose(in);
        if (bg < 0 || bg > 15) std::abort();
    }
    unlink(path.c_str());
    return 0;
}
