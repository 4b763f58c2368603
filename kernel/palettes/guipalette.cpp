// The colour-palette folder of the graph library: the first existing folder set in the process
// wins; later calls are accepted and ignored.
#include "palettes/guipalette.h"

#include <mutex>

#include <sys/stat.h>

namespace {
std::mutex paletteMutex;
std::string paletteFolder; // guarded by paletteMutex
bool paletteSet = false;
} // namespace

extern "C" int32_t GUI_SetColorPalettePath(const char* folder) {
    std::lock_guard<std::mutex> g(paletteMutex);
    if (paletteSet) return 0;
    struct stat st{};
    if (!folder || stat(folder, &st) != 0 || !S_ISDIR(st.st_mode)) return GUI_ERR_NO_FOLDER;
    paletteFolder = folder;
    paletteSet = true;
    return 0;
}

std::string guiColorPalettePath() {
    std::lock_guard<std::mutex> g(paletteMutex);
    return paletteFolder;
}
